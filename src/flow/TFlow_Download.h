// The instructor's bulk download as one action: the ticked answers fetched into a new folder, a lost reply
// asked again, every file that could not be saved named with its reason, the manifest written.
#pragma once

#include "data/TDO_UploadedFile.h"
#include "net/TAgent_Client_DownloadUploadedFiles.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

// No widgets: the download dialog drives it and shows what it reports; tests run it against the service.
// Start checks the folder and the list and starts the work on its own threads; Progress follows every
// entry, and Finished comes once, after which Folder(), Saved(), Failures() and Entries() tell the outcome.
// A download changes nothing at the service, so a request whose reply was lost is simply asked again
// (within the bounds); one entry's failure never costs the others.
class TFlow_Download : public QObject {
    Q_OBJECT

public:
    // Tries per entry while no reply comes back (or the service is busy), with PauseMsec between them; a try
    // gives up after TryMsec without data (0: the client's default).
    struct TBounds {
        int Tries = 3;
        int PauseMsec = 1000;
        int TryMsec = 0;
    };

    explicit TFlow_Download(QObject *AParent = nullptr);
    ~TFlow_Download() override;

    void SetBounds(const TBounds &ABounds) { FBounds = ABounds; }
    const TBounds &Bounds() const { return FBounds; }

    // Starts the download of AEntries (the flow keeps its own copies) into a new folder inside AFolder.
    // False, with AError set and nothing started, when the folder does not exist or the list is empty.
    bool Start(const QString &ABaseURL, const QString &AFolder, const QString &APassword,
               const std::vector<const TDO_UploadedFile *> &AEntries, QString *AError = nullptr);
    // Forgets the running download; it ends by itself after the entries under way, and no signal follows.
    void Abandon();
    bool IsRunning() const { return !FAgent.isNull(); }

    // The outcome, once Finished has come: the folder made for the run (ending with "/"), every file saved
    // (in list order, as the manifest lists them), every entry not saved with its reason, and the entries
    // as the replies left them (with the received file names). Success is true when nothing failed.
    QString Folder() const { return FFolder; }
    const std::vector<TDownloadSaved> &Saved() const { return FSaved; }
    const std::vector<TDownloadFailure> &Failures() const { return FFailures; }
    const TDO_UploadedFiles &Entries() const { return FEntries; }
    bool Success() const { return FSuccess; }

signals:
    // As the answers arrive and after every entry, saved or not: the bytes received over the run so far and
    // the entries handled. The byte total is known only once every entry has been handled; until then it is
    // -1.
    void Progress(qint64 ABytesDone, qint64 ABytesTotal, int AFilesDone, int AFilesTotal);
    // Once per run, after the last entry (or the stop) and the manifest.
    void Finished();

private:
    void Completed(TAgent_Client_DownloadUploadedFiles &AAgent);

    TBounds FBounds;
    QPointer<TAgent_Client_DownloadUploadedFiles> FAgent;
    QString FFolder;
    std::vector<TDownloadSaved> FSaved;
    std::vector<TDownloadFailure> FFailures;
    TDO_UploadedFiles FEntries;
    bool FSuccess = false;
    qint64 FBytesReceived = 0;
};
