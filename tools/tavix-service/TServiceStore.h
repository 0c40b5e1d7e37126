// The service's files: events, their uploads and coupons under the data folder, named by the records' own
// storage names and written atomically; one lock per event so simultaneous requests do not lose changes.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

class TDO_Event;
class TDO_UploadedFile;

class TServiceStore {
public:
    explicit TServiceStore(const QString &ADataFolder);

    bool Prepare(QString &AError);
    // Every stored record is encrypted under the network start code, as the bodies are.
    static QString StartCode();

    QString DataFolder() const { return FDataFolder; }
    // "<data>/events/": one folder per event code (the event's RecommendedStorageFolder).
    QString EventsFolder() const;
    // "<data>/coupons/": coupon entries by their RecommendedStorageFilename, transactions below.
    QString CouponsFolder() const;
    QString TransactionsFolder() const;
    // "<data>/payment_config.xml": the fee configuration handed to clients.
    QString PaymentConfigPath() const;

    // Holds one event's lock for as long as it lives; the table entry goes when no request holds or awaits
    // it, so codes that were only asked for leave nothing behind.
    class TEventGuard {
    public:
        TEventGuard() = default;
        TEventGuard(TEventGuard &&AOther) noexcept;
        TEventGuard &operator=(TEventGuard &&AOther) noexcept;
        TEventGuard(const TEventGuard &) = delete;
        TEventGuard &operator=(const TEventGuard &) = delete;
        ~TEventGuard() { Release(); }
        void Release();

    private:
        friend class TServiceStore;
        TServiceStore *FStore = nullptr;
        QString FID;
    };
    // AEventID in its normalised form; blocks until no other request holds the event.
    TEventGuard LockEvent(const QString &AEventID);
    // How many events have a lock entry now (held or awaited).
    size_t EventLockCount();
    std::mutex &CouponLock() { return FCouponLock; }

    // AID as normalised by the event record; false when the event is not stored or cannot be read. An event
    // is read from its file once and then copied from memory for as long as the file stays the same (the
    // same file, size and modification time), so a question document is not decrypted for every request;
    // a save puts the saved event in its place.
    bool LoadEvent(const QString &AID, TDO_Event &AEvent);
    bool SaveEvent(const TDO_Event &AEvent);
    // A new, unused event code whose folder now exists; empty when none could be made.
    QString ReserveEventCode();
    void ReleaseEventCode(const QString &AID);

    // Where an upload is stored: "<student>_<protected>_<copy>.v2.xml" with "%", "_" and the characters a
    // file name cannot hold escaped in each part, so two students never share a name. Empty when the name
    // would not fit in a file name.
    QString UploadPath(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload) const;
    static QString UploadFileName(const QString &AStudentID, const QString &AProtectedInfo, int ACopyNumber);
    // Finds the stored upload with exactly these parts, under today's name or the ambiguous one older
    // versions gave it (read only when the record inside names the same student); false when there is none.
    bool LoadUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AKey, TDO_UploadedFile &AStored) const;
    // The stored container of an upload under today's name, as it lies on disk (its name alone says whose
    // it is, so it needs no decryption to be handed out); false when there is none, also for older names.
    bool ReadUploadBytes(const TDO_Event &AEvent, const TDO_UploadedFile &AKey, QByteArray &ABytes) const;
    // A student's stored uploads (IDs compared as the event compares them, without regard to case): how many,
    // and the highest copy number among them.
    void CountUploads(const TDO_Event &AEvent, const QString &AStudentID, int &ACount,
                      int &AHighestCopy) const;
    // AWritten, when given, receives the stored bytes (the record encrypted once, for the reply as well).
    bool SaveUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload,
                    QByteArray *AWritten = nullptr) const;

private:
    QString FDataFolder;
    struct TEventLock {
        std::mutex Mutex;
        int Users = 0;
    };
    void Unlock(const QString &AEventID);

    // What identifies one version of a file: a save writes a new file under the name.
    struct TFileStamp {
        qint64 Device = -1, Inode = -1, Size = -1, ModifiedNs = -1;
        bool operator==(const TFileStamp &) const = default;
    };
    static bool Stamp(const QString &APath, TFileStamp &AStamp);
    struct TCachedEvent {
        TFileStamp Stamp;
        std::shared_ptr<const TDO_Event> Event;
    };
    // Events are few on one service; past this many the cache starts again rather than grow without end.
    static constexpr size_t MaxCachedEvents = 64;
    void RememberEvent(const QString &AID, const TFileStamp &AStamp, const TDO_Event &AEvent);
    std::mutex FCacheLock;
    std::map<QString, TCachedEvent> FEventCache;

    std::mutex FRegistryLock;
    std::map<QString, std::unique_ptr<TEventLock>> FEventLocks;
    std::mutex FCouponLock;
};
