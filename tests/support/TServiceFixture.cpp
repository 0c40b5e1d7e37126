/*
 * Runs the service program as a child process on a temporary data folder, and optionally a
 * PostgreSQL database, learning its port from the "listening on" line it prints. Start, Restart
 * and SeedDemo all go through Launch, which checks prerequisites, starts the process and reads
 * stdout until that line or a deadline; Stop ends the process and keeps its remaining output. A
 * fixture built on another one owns neither folder nor database and borrows both. Seeding writes
 * record files into a fresh staging folder and runs the program with --import on it. QueryInt and
 * Exec open a new database session for each call on the store the service uses.
 */
#include "TServiceFixture.h"

#include "TServiceDatabase.h"
#include "TServiceStore.h"
#include "TTestDatabase.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_UploadedFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

// Only an owning fixture has FDir and FDatabase; the shared constructor leaves both null and
// delegates to AShared instead.
TServiceFixture::TServiceFixture()
    : FDir(std::make_unique<QTemporaryDir>()), FDatabase(std::make_unique<TTestDatabase>()) {}

TServiceFixture::TServiceFixture(const TServiceFixture *AShared) : FShared(AShared) {}

TServiceFixture::~TServiceFixture() { Stop(); }

QString TServiceFixture::ServiceExecutable() {
#ifdef TAVIX_SERVICE_EXE
    // The path is fixed at build time; an empty result makes Launch fail with a "not built" error.
    return QStringLiteral(TAVIX_SERVICE_EXE);
#else
    return QString();
#endif
}

QString TServiceFixture::DataFolder() const { return FShared ? FShared->DataFolder() : FDir->path(); }

QString TServiceFixture::DatabaseAddress() const {
    return FShared ? FShared->DatabaseAddress() : FDatabase->Address();
}

QString TServiceFixture::CertificatePath() const {
    return QDir(DataFolder()).filePath(QStringLiteral("tls/service.crt"));
}

QString TServiceFixture::KeyPath() const {
    return QDir(DataFolder()).filePath(QStringLiteral("tls/service.key"));
}

QString TServiceFixture::BaseURL() const {
    // FPort is positive only after Launch has parsed a listening line.
    return FPort > 0 ? QStringLiteral("https://127.0.0.1:%1").arg(FPort) : QString();
}

bool TServiceFixture::IsRunning() const { return FProcess && FProcess->state() != QProcess::NotRunning; }

// FPort is cleared first, so a failed start leaves BaseURL empty. FExtraArgs is appended by every
// Launch, so Restart and SeedDemo reuse it too.
bool TServiceFixture::Start(const QStringList &AExtraArgs, int ATimeoutMs) {
    Stop();
    FExtraArgs = AExtraArgs;
    FPort = 0;
    return Launch({QStringLiteral("--port"), QStringLiteral("0")}, ATimeoutMs);
}

bool TServiceFixture::Restart(int ATimeoutMs) {
    const int OldPort = FPort;
    Stop();
    // A failed first attempt has already stopped the process inside Launch, so the second attempt
    // starts fresh.
    if (OldPort > 0 && Launch({QStringLiteral("--port"), QString::number(OldPort)}, ATimeoutMs))
        return true;
    // The old port was taken meanwhile: any free one will do, BaseURL() tells the new address.
    return Launch({QStringLiteral("--port"), QStringLiteral("0")}, ATimeoutMs);
}

bool TServiceFixture::Launch(const QStringList &AArgs, int ATimeoutMs) {
    FError.clear();
    const QString Exe = ServiceExecutable();
    // Checks run from cheapest to costliest, and each failure fills FError before returning false.
    if (Exe.isEmpty() || !QFileInfo(Exe).isExecutable()) {
        FError = QStringLiteral("The service program is not built (%1).").arg(Exe);
        return false;
    }
    if (!FShared && !FDir->isValid()) {
        FError = QStringLiteral("No temporary data folder.");
        return false;
    }
    // A PostgreSQL run that cannot have its database fails here rather than quietly testing SQLite.
    if (FDatabase && !FDatabase->ErrorText().isEmpty()) {
        FError = FDatabase->ErrorText();
        return false;
    }
    const QStringList Args = QStringList{QStringLiteral("--data"), DataFolder(), QStringLiteral("--listen"),
                                         QStringLiteral("127.0.0.1")} +
                             DatabaseArgs();
    FProcess = std::make_unique<QProcess>();
    // Keeping stderr separate lets the failure message quote only what the service wrote to
    // stderr.
    FProcess->setProcessChannelMode(QProcess::SeparateChannels);
    if (!FEnvironment.isEmpty())
        FProcess->setEnvironment(QProcess::systemEnvironment() + FEnvironment);
    FProcess->start(Exe, Args + AArgs + FExtraArgs);
    if (!FProcess->waitForStarted(ATimeoutMs)) {
        FError = QStringLiteral("The service did not start: %1").arg(FProcess->errorString());
        FProcess.reset();
        return false;
    }
    // The pattern must match the whole line; the trailing \s* also absorbs a carriage return.
    static const QRegularExpression Listening(
        QStringLiteral("^listening on https://127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QDeadlineTimer Deadline(ATimeoutMs);
    QByteArray Pending;
    while (!Deadline.hasExpired()) {
        if (FProcess->state() == QProcess::NotRunning)
            break;
        // Each wait is clamped to between 1 and 200 ms so the loop rechecks the process state and
        // the deadline often.
        FProcess->waitForReadyRead(int(qMin<qint64>(200, qMax<qint64>(1, Deadline.remainingTime()))));
        Pending += FProcess->readAllStandardOutput();
        int Eol;
        // Only complete lines are handled; a partial line stays in Pending until the rest arrives.
        // Every line is also kept in FOutput.
        while ((Eol = Pending.indexOf('\n')) >= 0) {
            const QString Line = QString::fromUtf8(Pending.left(Eol));
            Pending.remove(0, Eol + 1);
            FOutput += Line + QLatin1Char('\n');
            const auto Match = Listening.match(Line);
            if (Match.hasMatch()) {
                FPort = Match.captured(1).toInt();
                return true;
            }
        }
    }
    // A process that exited reports its stderr; one still running only missed the deadline and is
    // stopped below.
    FError = FProcess->state() == QProcess::NotRunning
                 ? QStringLiteral("The service ended before listening: %1")
                       .arg(QString::fromUtf8(FProcess->readAllStandardError()).trimmed())
                 : QStringLiteral("The service did not report listening within %1 ms.").arg(ATimeoutMs);
    Stop();
    return false;
}

void TServiceFixture::Stop() {
    if (!FProcess)
        return;
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        // terminate gets 5 s; a process that ignores it is killed and given another 5 s.
        if (!FProcess->waitForFinished(5000)) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }
    // Output written after the listening line is collected here before the process object is
    // dropped.
    FOutput += QString::fromUtf8(FProcess->readAllStandardOutput());
    FProcess.reset();
}

// Launch returns once the listening line appears, so Printed holds the lines up to it. FOutput and
// FPort are restored afterwards, so this run does not change BaseURL.
QString TServiceFixture::SeedDemo(int ATimeoutMs) {
    if (IsRunning()) {
        FError = QStringLiteral("Stop the service before seeding its data folder.");
        return QString();
    }
    const QString Before = FOutput;
    const int OldPort = FPort;
    FOutput.clear();
    const bool Ok =
        Launch({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed-demo")}, ATimeoutMs);
    const QString Printed = FOutput;
    Stop();
    FOutput = Before + Printed;
    FPort = OldPort;
    return Ok ? Printed : QString();
}

bool TServiceFixture::ImportStaged(const std::function<bool(const QString &)> &AWrite) const {
    // Records are written in the one-file-per-record layout the service imports, then imported into its store
    // by the service program itself, which works while the service runs.
    QTemporaryDir Staging;
    // Each call gets its own staging folder, removed when Staging goes out of scope, so fixed file
    // names never clash between calls.
    if (!Staging.isValid() || !AWrite(Staging.path()))
        return false;
    QProcess Import;
    // The import runs without FEnvironment or FExtraArgs; only the data folder and the database
    // arguments are passed.
    Import.start(ServiceExecutable(), QStringList{QStringLiteral("--data"), DataFolder(),
                                                  QStringLiteral("--import"), Staging.path()} +
                                          DatabaseArgs());
    // A timeout, a crash and a nonzero exit code all count as failure.
    if (!Import.waitForFinished(60000) || Import.exitStatus() != QProcess::NormalExit ||
        Import.exitCode() != 0) {
        qWarning("import failed: %s", Import.readAllStandardError().constData());
        return false;
    }
    return true;
}

QStringList TServiceFixture::DatabaseArgs() const {
    return DatabaseAddress().isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("--database"), DatabaseAddress()};
}

bool TServiceFixture::SeedEvent(const TDO_Event &AEvent) const {
    const QString Relative = AEvent.RecommendedStorageFilename();
    // An event with no storage name cannot be placed, so nothing is imported.
    if (Relative.isEmpty())
        return false;
    return ImportStaged([&](const QString &AFolder) {
        const QString Path = QDir(AFolder).filePath(QStringLiteral("events/") + Relative);
        QDir().mkpath(QFileInfo(Path).absolutePath());
        return AEvent.SaveTo_File(Path, TzovCryptoTool::NetworkStartCode());
    });
}

bool TServiceFixture::SeedUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload) const {
    const QString Folder = AEvent.RecommendedStorageUploadFolder();
    if (Folder.isEmpty())
        return false;
    return ImportStaged([&](const QString &AStaging) {
        // The event goes along, as it is stored now, so the import knows where the upload belongs.
        const QString EventPath =
            QDir(AStaging).filePath(QStringLiteral("events/") + AEvent.RecommendedStorageFilename());
        const QString Path = QDir(AStaging).filePath(QStringLiteral("events/") + Folder) + QLatin1Char('/') +
                             AUpload.RecommendedStorageFilename();
        // && stops at the first step that fails, so the import runs only on a complete set of
        // files.
        return QDir().mkpath(QFileInfo(Path).absolutePath()) &&
               AEvent.SaveTo_File(EventPath, TzovCryptoTool::NetworkStartCode()) &&
               AUpload.SaveTo_File(Path, TzovCryptoTool::NetworkStartCode());
    });
}

bool TServiceFixture::SeedCoupon(const QString &ACode, int AUsesRemaining, TProductID AProduct,
                                 const TDateTime &AExpirationUTC) const {
    TDO_Coupon_Entry Entry;
    Entry.CouponCode().SetCode(ACode);
    Entry.SetUsesRemaining(AUsesRemaining);
    Entry.SetProductID(AProduct);
    Entry.SetExpirationUTC(AExpirationUTC);
    return ImportStaged([&](const QString &AFolder) {
        const QString Folder = QDir(AFolder).filePath(QStringLiteral("coupons"));
        QDir().mkpath(Folder);
        return Entry.SaveTo_File(QDir(Folder).filePath(QStringLiteral("coupon.xml")),
                                 TzovCryptoTool::NetworkStartCode());
    });
}

bool TServiceFixture::SeedTransaction(const TDO_Coupon_Transaction &ATransaction) const {
    return ImportStaged([&](const QString &AFolder) {
        const QString Folder = QDir(AFolder).filePath(QStringLiteral("coupons/transactions"));
        QDir().mkpath(Folder);
        return ATransaction.SaveTo_File(QDir(Folder).filePath(QStringLiteral("transaction.xml")),
                                        TzovCryptoTool::NetworkStartCode());
    });
}

namespace {
// A connection to the service's database and the database it came from, which must outlive it.
struct TFixtureSession {
    // Members are destroyed in reverse order, so Session goes before the Database it came from.
    std::unique_ptr<TServiceDatabase> Database;
    std::unique_ptr<TServiceSqlSession> Session;
};
} // namespace

static TFixtureSession OpenSession(const QString &AAddress, QString &AError) {
    TFixtureSession Result;
    Result.Database = TServiceDatabase::Open(AAddress, AError);
    // AError holds whichever step failed first; Session stays null when the database did not open.
    if (Result.Database)
        Result.Session = Result.Database->Session(AError);
    return Result;
}

qint64 TServiceFixture::QueryInt(const char *ASql, const std::vector<TSqlValue> &AParams) const {
    QString Error;
    const TFixtureSession Open = OpenSession(StoreAddress(), Error);
    std::vector<TSqlRow> Rows;
    // An empty result or an empty first row counts as a failure, as does a failed open or
    // statement.
    if (!Open.Session || !Open.Session->Exec(ASql, AParams, &Rows) || Rows.empty() || Rows[0].empty()) {
        qWarning("query failed: %s %s", qPrintable(Error),
                 Open.Session ? qPrintable(Open.Session->LastErrorText()) : "");
        return -1;
    }
    return TSql::Int(Rows[0][0]);
}

bool TServiceFixture::Exec(const char *ASql, const std::vector<TSqlValue> &AParams) const {
    QString Error;
    const TFixtureSession Open = OpenSession(StoreAddress(), Error);
    return Open.Session && Open.Session->Exec(ASql, AParams);
}

QString TServiceFixture::StoreAddress() const {
    // Without a database address the store is the SQLite file inside the data folder.
    return DatabaseAddress().isEmpty() ? QDir(DataFolder()).filePath(TServiceStore::SQLiteFileName())
                                       : DatabaseAddress();
}
