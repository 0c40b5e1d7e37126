// The service's store: events, students, uploads, coupons and their transactions as rows of one SQL database
// (SQLite in the data folder, or PostgreSQL shared by several instances), and the question documents and
// answer files as files named by their SHA-256. What belongs together changes in one transaction.
#pragma once

#include "TServiceDatabase.h"

#include "data/TDO_UploadedFile.h"
#include "util/TDateTime.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TDO_Event;
class TDO_Coupon_Entry;
class TDO_Coupon_Transaction;

class TServiceStore {
public:
    // ADatabase empty: the SQLite file in the data folder.
    TServiceStore(const QString &ADataFolder, const QString &ADatabase);
    ~TServiceStore();

    // Opens the database, brings its schema to this version, and imports a data folder of the older layout
    // once. False with the reason.
    bool Prepare(QString &AError);
    // "SQLite" or "PostgreSQL".
    QString Kind() const;
    // Appended to a SELECT that locks its rows for the transaction.
    const char *ForUpdate() const { return FDatabase ? FDatabase->ForUpdate() : ""; }
    // What Prepare did that the log should say (the import of older files); empty when nothing.
    QString StartupNote() const { return FStartupNote; }

    // Every stored record is encrypted under the network start code, as the bodies are.
    static QString StartCode();
    QString DataFolder() const { return FDataFolder; }
    // "<data>/payment_config.xml": the fee configuration handed to clients.
    QString PaymentConfigPath() const;
    // "<data>/files/": question documents and answer files by SHA-256.
    QString FilesFolder() const;
    static QString SQLiteFileName() { return QStringLiteral("tavix.db"); }

    // One unit of work in one transaction. AWork returns false to roll back (having said why itself); a
    // transaction the database could not serialise, or whose unique key another took first, runs again from
    // the start. Committed: AWork returned true and the commit held.
    enum class TOutcome { Committed, RolledBack, Failed };
    TOutcome Transact(bool AWrite, const std::function<bool(TServiceSqlSession &)> &AWork, QString &AError);

    // ---- Events
    // AID normalised; false when no such event is stored. AWithQuestion false leaves the question's bytes
    // out. AVersion, when given, receives the event's version: it grows with every change of the event.
    bool LoadEvent(const QString &AID, TDO_Event &AEvent, bool AWithQuestion, qint64 *AVersion = nullptr);
    bool LoadEvent(TServiceSqlSession &ASession, const QString &AID, TDO_Event &AEvent, bool AWithQuestion,
                   bool AForUpdate, qint64 *AVersion = nullptr, const QString *AStudentID = nullptr);
    // The event as one student's request needs it: its student list holds that student alone when they are
    // on it (so a class of thousands is not read for each upload), or every student when they are not (for
    // the refusal to be what the whole list gives).
    bool LoadEventForStudent(const QString &AID, const QString &AStudentID, TDO_Event &AEvent);
    // Stores a new event under a fresh code (set on AEvent), its question's file first. AAlso runs in the
    // same transaction once the code is chosen, before the event's rows (a coupon's use), and may refuse.
    // With ACardToken the event is stored as pending (invisible to every fetch) until CompletePendingEvent:
    // its card is charged between the two, and a start-up finds what a crash left there by the token and
    // ARequestKey (the Idempotency-Key of the create).
    TOutcome CreateEvent(TDO_Event &AEvent, const std::function<bool(TServiceSqlSession &)> &AAlso,
                         QString &AError, const QString &ACardToken = QString(),
                         const QString &ARequestKey = QString());
    // Makes a pending event ready in one transaction: AFinish changes its stored record (not its students or
    // question) first, AAlso runs in the same transaction after it and may refuse.
    TOutcome CompletePendingEvent(const QString &AID, const std::function<void(TDO_Event &)> &AFinish,
                                  const std::function<bool(TServiceSqlSession &)> &AAlso, QString &AError);
    // Removes an event that is still pending (an event already ready stays); false when the database failed.
    bool DeletePendingEvent(const QString &AID);
    // Pending events last changed more than AOlderThanMs ago (with ARequestKey: those that request made, of
    // any age), each with its card's charge when one was made and not refunded.
    struct TPendingEvent {
        QString Code;
        QString RequestKey;
        bool Charged = false;
        QByteArray ChargeReply;
    };
    std::vector<TPendingEvent> PendingEvents(qint64 AOlderThanMs, const QString &ARequestKey = QString());
    // A new event under its code (which must be free) with its students; the question's file must be stored
    // first (PutFile). False with the session's error (seConflict when the code was taken).
    bool InsertEvent(TServiceSqlSession &ASession, const TDO_Event &AEvent, const QString &AQuestionSha256);
    // The event's record and students replaced as given (check-outs included).
    bool ReplaceEvent(TServiceSqlSession &ASession, const TDO_Event &AEvent, const QString &AQuestionSha256);
    // Stamps a student's check-out once: a stamp already there stays. AStamp: the stamp stored now. False
    // when it could not be stored.
    bool CheckOutStudent(const QString &AEventID, const QString &AStudentID, TDateTime ANow,
                         TDateTime &AStamp);
    // A new, random event code (not yet checked against the stored ones).
    static QString NewEventCode();

    // ---- Files named by their SHA-256 (lower-case hex)
    // Written and flushed to disk before it returns; an existing file of that name is kept (and touched, so a
    // sweep running at the same moment leaves it).
    bool PutFile(const QByteArray &ABytes, QString &ASha256, QString &AError);
    // The same for a file given as Base64 text, decoded, hashed and written piece by piece in one pass, so
    // the decoded file is never held whole. NotBase64 (nothing kept) when the text is not Base64 in whole
    // groups of four per line piece; ABytes: the file's size.
    enum class TPutResult { Stored, NotBase64, Failed };
    TPutResult PutBase64File(QByteArrayView AText, QString &ASha256, qint64 &ABytes, QString &AError);
    bool ReadFile(const QString &ASha256, QByteArray &ABytes) const;
    // Removes files no row names that are older than AMinAgeSeconds (a writer between its file and its
    // commit is younger than that).
    int SweepFiles(qint64 AMinAgeSeconds = 3600);
    // Forgets the outcomes of requests older than AHours.
    void DeleteOldRequestKeys(qint64 AHours);
    // Sweeps every AIntervalSeconds on a thread of its own until the store goes.
    // AAlso runs with each sweep.
    void StartSweeping(qint64 AKeepRequestKeysHours, int AIntervalSeconds = 900,
                       std::function<void()> AAlso = nullptr);

    // ---- Uploads
    // The event's uploads without their bytes, from rows alone.
    bool ListUploads(const QString &AEventID, TDO_UploadedFiles &AUploads);
    // One upload with its bytes; false when there is none.
    bool LoadUpload(const QString &AEventID, const QString &AStudentID, const QString &AProtectedInfo,
                    int ACopyNumber, TDO_UploadedFile &AStored);
    // The IDs of the students with at least one upload, as they uploaded them, inside a transaction.
    bool StudentsWithUploads(TServiceSqlSession &ASession, const QString &AEventID, QStringList &AStudentIDs);
    // How many uploads a student has now (a first check before the file is written; AddUpload decides).
    int UploadCount(const QString &AEventID, const QString &AStudentID);
    // Stores an upload whose file is already stored under ASha256: counts the student's uploads and takes the
    // next copy number in the same transaction (set on AUpload). LimitReached when the student has
    // ACountLimit already.
    enum class TUploadResult { Stored, LimitReached, Failed };
    // AAlso runs in the same transaction once the row is in (the copy number set).
    TUploadResult AddUpload(TDO_UploadedFile &AUpload, const QString &ASha256, qint64 AFileSize,
                            int ACountLimit, const std::function<bool(TServiceSqlSession &)> &AAlso,
                            QString &AError);

    // ---- Coupons and their transactions
    bool LoadCoupon(TServiceSqlSession &ASession, const QString &ACode, TDO_Coupon_Entry &AEntry,
                    bool AForUpdate);
    bool SaveCoupon(TServiceSqlSession &ASession, const TDO_Coupon_Entry &AEntry);
    bool LoadTransaction(TServiceSqlSession &ASession, const QString &AToken, TDO_Coupon_Transaction &AStored,
                         bool AForUpdate);
    bool SaveTransaction(TServiceSqlSession &ASession, const TDO_Coupon_Transaction &ATransaction);
    // Deletes transactions granted before ACutoff and never redeemed.
    void DeleteUnredeemedTransactions(TDateTime ACutoff);

    // ---- The older layout: "events/<code>/<code>.xml" with "UploadedDocs/", "coupons/*.xml" and
    // "coupons/transactions/*.xml", every record encrypted. Each record is written as it is there (an event
    // or coupon already stored is replaced), each answer file is checked against its digest once stored.
    // AReport: one line of counts.
    bool ImportFolder(const QString &AFolder, QString &AReport, QString &AError);

    // Records as the database keeps them: encrypted like the files were.
    static QByteArray RecordBytes(const TDOX_BaseQuenmark &ARecord);
    static bool ReadRecord(const QByteArray &ABytes, TDOX_BaseQuenmark &ARecord);

private:
    // A new file under a name of its own in the files folder, open for writing: its descriptor, -1 with
    // AError.
    int OpenNewFile(QByteArray &ATemporary, QString &AError);
    // Puts a new file, written and flushed, in place under its digest, renamed once on disk so a reader never
    // sees half a file; a file already there is kept (and touched) and the new one removed. False with
    // AError.
    bool PlaceNewFile(const QByteArray &ATemporary, const QString &ASha256, QString &AError);
    bool MigrateSchema(QString &AError);
    QString FilePath(const QString &ASha256) const;

    QString FDataFolder;
    QString FDatabaseAddress;
    QString FStartupNote;
    std::unique_ptr<TServiceDatabase> FDatabase;
    std::mutex FSweepLock;
    std::condition_variable FSweepWake;
    bool FStopping = false;
    std::function<void()> FSweepAlso;
    std::thread FSweeper;
};
