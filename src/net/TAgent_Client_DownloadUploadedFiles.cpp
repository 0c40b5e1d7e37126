#include "TAgent_Client_DownloadUploadedFiles.h"

#include "TDownloadReplyWriter.h"

#include "util/TDateTime.h"
#include "util/TSpreadsheetText.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace {
// Characters that one of the common file systems refuses in a name.
bool IsRefused(QChar AChar) {
    return AChar.unicode() < 0x20 || AChar.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*").contains(AChar);
}

// One part of a name: refused characters become "_", trailing blanks and dots go (some systems drop them).
QString CleanPart(const QString &AValue) {
    QString clean;
    clean.reserve(AValue.size());
    for (const QChar c : AValue)
        clean += IsRefused(c) ? QLatin1Char('_') : c;
    clean = clean.trimmed();
    while (clean.endsWith(QLatin1Char('.')) || clean.endsWith(QLatin1Char(' ')))
        clean.chop(1);
    return clean;
}

// Most file systems take 255 bytes per name; keep the extension when shortening.
QString LimitLength(const QString &AName) {
    constexpr int maxBytes = 240;
    if (AName.toUtf8().size() <= maxBytes)
        return AName;
    const int dot = AName.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot > 0 && AName.size() - dot <= 16) ? AName.mid(dot) : QString();
    QString base = AName.left(AName.size() - ext.size());
    while (!base.isEmpty() && (base + ext).toUtf8().size() > maxBytes)
        base.chop(1);
    return base + ext;
}
} // namespace

TAgent_Client_DownloadUploadedFiles::TAgent_Client_DownloadUploadedFiles(const QString &ABaseURL,
                                                                         const QString &AFolder,
                                                                         const QString &APassword)
    : TAgent_Client_Base(ABaseURL), FFolder(AFolder.trimmed()), FPassword(APassword) {}

TAgent_Client_DownloadUploadedFiles::~TAgent_Client_DownloadUploadedFiles() = default;

TAgent_Client_DownloadUploadedFiles *TAgent_Client_DownloadUploadedFiles::Create(
    const QString &ABaseURL, const QString &AFolder, const QString &APassword,
    const std::vector<const TDO_UploadedFile *> &AEntries, QString &AError) {
    AError.clear();
    const QString folder = AFolder.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        AError = tr("Folder is required (must already exist)");
        return nullptr;
    }
    if (AEntries.empty()) {
        AError = tr("No entries specified.");
        return nullptr;
    }
    auto *agent = new TAgent_Client_DownloadUploadedFiles(ABaseURL, folder, APassword);
    for (const TDO_UploadedFile *entry : AEntries)
        if (entry)
            agent->FEntries.push_back(entry->Clone());
    agent->FTotal = int(agent->FEntries.size());
    return agent;
}

TAgent_Client_DownloadUploadedFiles *
TAgent_Client_DownloadUploadedFiles::Create(const QString &ABaseURL, const QString &AFolder,
                                            const QString &APassword, const TDO_UploadedFiles &AEntries,
                                            QString &AError) {
    std::vector<const TDO_UploadedFile *> entries;
    for (const auto &entry : AEntries)
        entries.push_back(entry.get());
    return Create(ABaseURL, AFolder, APassword, entries, AError);
}

QString TAgent_Client_DownloadUploadedFiles::Folder() const { return FFolder; }

void TAgent_Client_DownloadUploadedFiles::DisconnectReceivers() {
    TAgent_Client_Base::DisconnectReceivers();
    disconnect(this, &TAgent_Client_DownloadUploadedFiles::Progress, nullptr, nullptr);
    disconnect(this, &TAgent_Client_DownloadUploadedFiles::EntryHandled, nullptr, nullptr);
}

QString TAgent_Client_DownloadUploadedFiles::SafeFilename(const QString &AName, const QString &AFallback) {
    QString name = AName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = CleanPart(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = CleanPart(AFallback);
    return LimitLength(name);
}

QString TAgent_Client_DownloadUploadedFiles::TargetFilename(const TDO_UploadedFile &AEntry) {
    const QString name = CleanPart(AEntry.StudentID()) + QLatin1Char('_') +
                         CleanPart(AEntry.ProtectedInfo()) + QLatin1Char('_') +
                         QString::number(AEntry.CopyNumber()) + QLatin1Char('_') +
                         SafeFilename(AEntry.Filename(), tr("answer"));
    return LimitLength(name);
}

bool TAgent_Client_DownloadUploadedFiles::DownloadRequest(const TDO_UploadedFile &AEntry,
                                                          const QString &APassword, QByteArray &ABody) {
    TDO_UploadedFile_Request request(AEntry);
    request.SetFileData(QByteArray()); // the service needs the identifiers only
    request.SetAction(TDO_UploadedFile_Request::ufaDownload);
    request.SetPassword(APassword);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    return SaveRequest(request, ABody);
}

bool TAgent_Client_DownloadUploadedFiles::Download(TNetHTTPClient *AClient, const QString &ABaseURL,
                                                   const QString &APassword, TDO_UploadedFile &AEntry,
                                                   int &AStatusCode, QString &AStatusText) {
    AStatusCode = 0;
    AStatusText = tr("Unknown failure");
    std::unique_ptr<TNetHTTPClient> ownClient;
    if (!AClient) {
        ownClient = NewClient();
        AClient = ownClient.get();
    }
    QByteArray body;
    if (!DownloadRequest(AEntry, APassword, body)) {
        AStatusCode = asFailed;
        AStatusText = Text_CannotReachServer(tr("the request could not be written"));
        return false;
    }
    TNetHTTPResponse response = AClient->Post(ABaseURL + QLatin1String("/v1/event/upload"), body);
    if (!ApplyResponse(response, AStatusCode, AStatusText) || AStatusCode != 200)
        return false;
    // Read into a fresh record, so an unreadable reply leaves the entry as it was.
    TDO_UploadedFile reply;
    const bool read = LoadReply(reply, response.Body);
    response.Body.clear();
    if (!read) {
        AStatusCode = asUnreadable;
        AStatusText = Text_UnableToRead(Text_NotARecord(reply.NodeName_OnCreate()));
        return false;
    }
    AEntry.Duplicate(reply);
    return true;
}

bool TAgent_Client_DownloadUploadedFiles::MakeFolder(QString &AError) {
    QString base = QDir::fromNativeSeparators(FFolder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString eventID = FEntries.empty() ? QString() : CleanPart(FEntries.front()->EventID());
    // The person's own clock time, as they will look for the folder.
    const TDateTime now = TClock::NowLocal();
    const QString stamp = QDateTime(now.Date(), now.Time()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString name = QStringLiteral("Tavix Event ") + eventID + QLatin1Char(' ') + stamp;
    // A second run within the same second gets its own folder too.
    QString folder = base + name;
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + name + QStringLiteral(" (%1)").arg(n);
    FFolder = folder + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        AError = tr("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

QString TAgent_Client_DownloadUploadedFiles::UnusedName(const QString &AName) {
    const int dot = AName.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot > 0 && AName.size() - dot <= 16) ? AName.mid(dot) : QString();
    const QString base = AName.left(AName.size() - ext.size());
    QString name = AName;
    for (int n = 2; FUsedNames.contains(name.toLower()) || QFileInfo::exists(FFolder + name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString shortened = base;
        while (!shortened.isEmpty() && (shortened + suffix + ext).toUtf8().size() > 240)
            shortened.chop(1);
        name = shortened + suffix + ext;
    }
    FUsedNames.insert(name.toLower());
    return name;
}

void TAgent_Client_DownloadUploadedFiles::FlushToDisk() const {
#ifdef Q_OS_LINUX
    // One flush of the file system that holds the folder puts every file of the run on the disk.
    const int fd = ::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
#else
    for (const TDownloadSaved &saved : FSaved) {
        QFile file(FFolder + saved.SavedName);
        if (file.open(QIODevice::ReadWrite | QIODevice::Append))
            ::fsync(file.handle());
    }
#endif
}

bool TAgent_Client_DownloadUploadedFiles::WriteFile(QByteArray &ABody, TDO_UploadedFile &AEntry,
                                                    TDownloadSaved &ASaved, TDownloadFailure &AFailure) {
    auto cannotWrite = [&AFailure](const QString &AName, const QString &AReason) {
        AFailure.StatusCode = 0;
        AFailure.StatusText =
            tr("The file %1 could not be written (%2)").arg(QDir::toNativeSeparators(AName), AReason);
        return false;
    };
    // Written under a temporary name beside the target and renamed only once complete, so an interrupted run
    // or a reply that turns out unreadable never leaves a file under a final name. The files reach the disk
    // together at the end of the run (FlushToDisk) rather than one flush per file, which cost more than the
    // download itself.
    QFile file(FFolder + QStringLiteral(".download-%1.part").arg(ASaved.Index));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return cannotWrite(file.fileName(), file.errorString());
    TDO_UploadedFile reply;
    QString replyError;
    const bool read = TDownloadReplyWriter::Write(ABody, &file, reply, ASaved.Sha256, replyError);
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.remove();
        return cannotWrite(file.fileName(), reason);
    }
    if (!read) {
        file.remove();
        AFailure.StatusCode = asUnreadable;
        AFailure.StatusText = Text_UnableToRead(replyError);
        return false;
    }
    // The reply's fields replace the entry's (its name above all); the content stays on the disk only.
    AEntry.Duplicate(reply);
    AEntry.SetFileData(QByteArray());
    // Two entries may reduce to one name (refused characters, "_" inside an ID); neither may replace the
    // other.
    const QString name = UnusedName(TargetFilename(AEntry));
    const QString target = FFolder + name;
    if (!file.rename(target)) {
        const QString reason = file.errorString();
        file.remove();
        return cannotWrite(target, reason);
    }
    // The received time as modification time, so a file manager lists the answers in order of submission.
    if (AEntry.CreatedUTC().IsSet()) {
        QFile written(target);
        if (written.open(QIODevice::ReadOnly))
            written.setFileTime(AEntry.CreatedUTC().ToQDateTimeUTC(), QFileDevice::FileModificationTime);
    }
    ASaved.SavedName = name;
    ASaved.Size = file.size();
    return true;
}

namespace {
// Names and texts typed by students: a spreadsheet opening the manifest must not run them.
QString CsvValue(const QString &AValue) {
    const QString value = TSpreadsheetText::Neutralised(AValue);
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString UtcText(TDateTime AValue) {
    return AValue.IsSet() ? AValue.ToQDateTimeUTC().toUTC().toString(Qt::ISODateWithMs) : QString();
}
} // namespace

QString TAgent_Client_DownloadUploadedFiles::ManifestHeader() {
    // Column names are part of the file format (scripts read them), so they are not translated.
    return QStringLiteral(
        "student_id,protected_info,copy_number,received_name,saved_name,received_utc,due_utc,"
        "minutes_late,size_bytes,sha256");
}

QString TAgent_Client_DownloadUploadedFiles::ManifestRow(const TDO_UploadedFile &AEntry,
                                                         const TDownloadSaved &ASaved) {
    const QStringList values{CsvValue(AEntry.StudentID()),         CsvValue(AEntry.ProtectedInfo()),
                             QString::number(AEntry.CopyNumber()), CsvValue(AEntry.Filename()),
                             CsvValue(ASaved.SavedName),           UtcText(AEntry.CreatedUTC()),
                             UtcText(AEntry.SubmitDueUTC()),       QString::number(AEntry.MinutesLate()),
                             QString::number(ASaved.Size),         QString::fromLatin1(ASaved.Sha256)};
    return values.join(QLatin1Char(','));
}

bool TAgent_Client_DownloadUploadedFiles::WriteManifest(QString &AError) const {
    QString text = ManifestHeader() + QStringLiteral("\r\n");
    for (const TDownloadSaved &saved : FSaved)
        text += ManifestRow(*FEntries[size_t(saved.Index)], saved) + QStringLiteral("\r\n");
    QSaveFile file(FFolder + QLatin1String(ManifestFilename));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        AError = tr("The file %1 could not be written (%2)")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool TAgent_Client_DownloadUploadedFiles::Fetch(TNetBulkHTTPClient &AClient, const TDO_UploadedFile &AEntry,
                                                QByteArray &ABody, TDownloadFailure &AFailure) {
    QByteArray request;
    if (!DownloadRequest(AEntry, FPassword, request)) {
        AFailure.StatusCode = asFailed;
        AFailure.StatusText = Text_CannotReachServer(tr("the request could not be written"));
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        TNetHTTPResponse response = AClient.Post(FBaseURL + QLatin1String("/v1/event/upload"), request);
        const bool replied = ApplyResponse(response, AFailure.StatusCode, AFailure.StatusText);
        if (replied && AFailure.StatusCode == 200) {
            ABody = std::move(response.Body);
            return true;
        }
        // Only a lost reply or a busy service is worth asking again; a refusal stays a refusal.
        const bool lost =
            AFailure.StatusCode == asNoReply || AFailure.StatusCode == asFailed || AFailure.StatusCode == 503;
        if (!lost || attempt >= FTries || isInterruptionRequested() || ShutdownFlag()->load())
            return false;
        const int pause = AFailure.StatusCode == 503 && response.RetryAfterSeconds() >= 0
                              ? qMin(response.RetryAfterSeconds() * 1000, 30000)
                              : FPauseMsec;
        QElapsedTimer waited;
        waited.start();
        for (qint64 left = pause; left > 0; left = pause - waited.elapsed()) {
            if (isInterruptionRequested() || ShutdownFlag()->load())
                return false;
            QThread::msleep(quint32(qMin<qint64>(left, 50)));
        }
    }
}

void TAgent_Client_DownloadUploadedFiles::Settle(int AIndex, QByteArray &ABody, TDownloadFailure AFailure,
                                                 bool AFetched) {
    TDO_UploadedFile &entry = *FEntries[size_t(AIndex)];
    bool ok = false;
    if (AFetched) {
        TDownloadSaved saved;
        saved.Index = AIndex;
        try {
            ok = WriteFile(ABody, entry, saved, AFailure);
        } catch (...) {
            // On its own thread nothing would catch it; the entry is simply not saved.
            AFailure.StatusCode = 0;
            AFailure.StatusText = tr("unexpected failure");
        }
        if (ok) {
            FBytesSaved += saved.Size;
            FSaved.push_back(saved);
        }
    }
    if (!ok) {
        FSuccess = false;
        FFailures.push_back(AFailure);
    }
    FPosition = AIndex + 1;
    const int position = FPosition;
    const qint64 bytes = FBytesSaved;
    // Emitted from the agent's own (UI) thread rather than queued to each receiver: an announcement still on
    // its way when the agent is abandoned then reaches nobody.
    QMetaObject::invokeMethod(
        this, [this, position, bytes] { emit EntryHandled(position, FTotal, bytes); }, Qt::QueuedConnection);
    if (FTotal < 10 || position % 5 == 0)
        QMetaObject::invokeMethod(
            this, [this, position] { emit Progress(this, position, FTotal); }, Qt::QueuedConnection);
}

void TAgent_Client_DownloadUploadedFiles::Execute() {
    FSuccess = true;
    FPosition = 0;
    FTotal = int(FEntries.size());
    FBytesSaved = 0;
    FFailures.clear();
    FSaved.clear();
    FUsedNames = {QString::fromLatin1(ManifestFilename)};
    auto client = NewBulkClient();
    if (FTransferMsec > 0)
        client->SetTimeouts(client->ConnectTimeout(), FTransferMsec);
    // Bytes received over the whole run: the earlier answers' and the current one's so far.
    qint64 bytesBefore = 0, bytesCurrent = 0;
    client->SetProgressHandler([&](qint64 ADone, qint64) {
        bytesCurrent = ADone;
        emit TAgent_Client_Base::Progress(bytesBefore + ADone, -1);
    });
    QString folderError;
    const bool haveFolder = MakeFolder(folderError);

    // The entry being written runs on its own thread while the next one is fetched. Entries are settled in
    // order, one at a time: the next starts only after the one before has finished, so the lists and
    // counters need no lock.
    std::future<QByteArray> writing;
    auto settleAfterPrevious = [&](int AIndex, QByteArray ABody, TDownloadFailure AFailure, bool AFetched) {
        // The reply written last lends its memory to the next one fetched.
        if (writing.valid())
            client->SetReplyBuffer(writing.get());
        if (!AFetched) {
            QByteArray none;
            Settle(AIndex, none, std::move(AFailure), false);
            return;
        }
        writing = std::async(std::launch::async, [this, AIndex, body = std::move(ABody),
                                                  failure = std::move(AFailure)]() mutable {
            Settle(AIndex, body, std::move(failure), true);
            return std::move(body);
        });
    };
    for (int i = 0; i < FTotal && !isInterruptionRequested() && !ShutdownFlag()->load(); ++i) {
        const TDO_UploadedFile &entry = *FEntries[size_t(i)];
        bytesBefore += bytesCurrent;
        bytesCurrent = 0;
        TDownloadFailure failure;
        failure.Index = i;
        failure.Identifier = entry.FormattedUniqueIdentifier();
        QByteArray body;
        bool fetched = false;
        if (!haveFolder)
            failure.StatusText = folderError;
        else
            fetched = Fetch(*client, entry, body, failure);
        settleAfterPrevious(i, std::move(body), std::move(failure), fetched);
    }
    if (writing.valid())
        writing.get();
    if (haveFolder) {
        FlushToDisk();
        QString manifestError;
        if (!WriteManifest(manifestError)) {
            FSuccess = false;
            TDownloadFailure failure;
            failure.Identifier = QString::fromLatin1(ManifestFilename);
            failure.StatusText = manifestError;
            FFailures.push_back(failure);
        }
    }
}
