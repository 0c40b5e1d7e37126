// Agent fetching a list of students' answer files and writing each into a new time-stamped folder.
#pragma once

#include "data/TDO_UploadedFile.h"
#include "net/TAgent_Client_Base.h"

#include <QSet>

#include <atomic>
#include <vector>

// Why one entry was not saved.
struct TDownloadFailure {
    int Index = -1;     // position in Entries()
    QString Identifier; // the entry's "1234 (xyz-2)" form
    int StatusCode = 0; // HTTP status or an agent status 1-4; 0 when the file could not be written
    QString StatusText;
};

// One file written by the run, as the manifest lists it.
struct TDownloadSaved {
    int Index = -1;    // position in Entries()
    QString SavedName; // the name inside Folder()
    qint64 Size = 0;   // bytes written
    QByteArray Sha256; // of the bytes written, lower-case hex
};

// Created through Create (which checks the folder and the list), then started like every agent. Progress is
// announced on the UI thread without stopping the worker; the completion handler may read Folder(),
// Success(), Saved() and Failures(). Asking the thread to stop (requestInterruption, or Abandon) ends the run
// after the entries under way. Every run leaves "manifest.csv" in its folder, one row per file saved, and
// gives each file its received time as modification time. Two entries that map to one name are both kept:
// the later one is saved as "name (2).ext".
// The next answer is fetched over the kept connection while the one before is decrypted, decoded, hashed and
// written on a second thread, straight from the reply into its file: at most two replies are in memory. A
// request that got no reply (or a 503) is asked again, up to the tries set; the service's refusal is not.
class TAgent_Client_DownloadUploadedFiles : public TAgent_Client_Base {
    Q_OBJECT
    Q_PROPERTY(QString Folder READ Folder)
    Q_PROPERTY(int Position READ Position)
    Q_PROPERTY(int Total READ Total CONSTANT)

public:
    // Null with AError set to "Folder is required (must already exist)" or "No entries specified.".
    // The agent keeps its own copies of the entries.
    static TAgent_Client_DownloadUploadedFiles *Create(const QString &ABaseURL, const QString &AFolder,
                                                       const QString &APassword,
                                                       const std::vector<const TDO_UploadedFile *> &AEntries,
                                                       QString &AError);
    static TAgent_Client_DownloadUploadedFiles *Create(const QString &ABaseURL, const QString &AFolder,
                                                       const QString &APassword,
                                                       const TDO_UploadedFiles &AEntries, QString &AError);
    ~TAgent_Client_DownloadUploadedFiles() override;

    // Before the run: the chosen folder. From the start of the run: the folder made for it, ending with "/".
    QString Folder() const;
    const TDO_UploadedFiles &Entries() const { return FEntries; }
    // Tries per entry when no reply came back (a download changes nothing, so asking again is safe) and the
    // pause between them; set before start. One try, no pause, by default.
    void SetRetry(int ATries, int APauseMsec) {
        FTries = qMax(1, ATries);
        FPauseMsec = qMax(0, APauseMsec);
    }
    int Position() const { return FPosition.load(); }
    int Total() const { return FTotal; }
    // Read in the completion handler.
    const std::vector<TDownloadFailure> &Failures() const { return FFailures; }
    const std::vector<TDownloadSaved> &Saved() const { return FSaved; }

    static constexpr auto ManifestFilename = "manifest.csv";
    // The manifest's title row and one row for a saved entry (CSV, values quoted when they need it).
    static QString ManifestHeader();
    static QString ManifestRow(const TDO_UploadedFile &AEntry, const TDownloadSaved &ASaved);

    // The encrypted request that asks the service for AEntry's file; false when it could not be written.
    static bool DownloadRequest(const TDO_UploadedFile &AEntry, const QString &APassword, QByteArray &ABody);
    // One entry's request; AEntry takes the reply's fields only when the reply was read. AClient may be null.
    static bool Download(TNetHTTPClient *AClient, const QString &ABaseURL, const QString &APassword,
                         TDO_UploadedFile &AEntry, int &AStatusCode, QString &AStatusText);
    // StudentID_ProtectedInfo_Copy_Filename, every part reduced so that it stays one name inside the folder.
    static QString TargetFilename(const TDO_UploadedFile &AEntry);
    // A name that cannot leave its folder: last path part only, no characters file systems refuse, never
    // empty, "." or "..". AFallback stands in for an empty result.
    static QString SafeFilename(const QString &AName, const QString &AFallback);

signals:
    // After every entry below ten entries, after every fifth from ten on; emitted on the UI thread while the
    // worker goes on. Nothing is announced once the agent has been abandoned.
    void Progress(TAgent_Client_DownloadUploadedFiles *ASender, int APosition, int ATotal);
    // After every entry, saved or not: entries handled, their number, and the bytes saved so far; emitted on
    // the UI thread like Progress.
    void EntryHandled(int APosition, int ATotal, qint64 ABytesSaved);

protected:
    void Execute() override;
    void DisconnectReceivers() override;

private:
    TAgent_Client_DownloadUploadedFiles(const QString &ABaseURL, const QString &AFolder,
                                        const QString &APassword);
    bool MakeFolder(QString &AError);
    // One entry's reply body, asked again within the tries while no reply comes back; false with the status.
    bool Fetch(TNetBulkHTTPClient &AClient, const TDO_UploadedFile &AEntry, QByteArray &ABody,
               TDownloadFailure &AFailure);
    // Decrypts the reply where it lies and decodes it straight into a file under a name not yet used in this
    // run, and reads the rest of the record into AEntry; fills ASaved on success.
    // AFailure gets status 4 for a reply that cannot be read, 0 for a file that cannot be written.
    bool WriteFile(QByteArray &ABody, TDO_UploadedFile &AEntry, TDownloadSaved &ASaved,
                   TDownloadFailure &AFailure);
    // Writes one fetched reply, or records why there is none, then announces the entry.
    void Settle(int AIndex, QByteArray &ABody, TDownloadFailure AFailure, bool AFetched);
    // Puts the files written in this run on the disk.
    void FlushToDisk() const;
    QString UnusedName(const QString &AName);
    bool WriteManifest(QString &AError) const;

    QString FFolder;
    QString FPassword;
    TDO_UploadedFiles FEntries;
    std::atomic<int> FPosition{0};
    int FTotal = 0;
    int FTries = 1;
    int FPauseMsec = 0;
    qint64 FBytesSaved = 0;
    std::vector<TDownloadFailure> FFailures;
    std::vector<TDownloadSaved> FSaved;
    QSet<QString> FUsedNames; // folded to lower case: one name on case-insensitive file systems too
};
