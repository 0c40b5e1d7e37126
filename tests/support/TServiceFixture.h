// Starts the local service on a loopback port with its own temporary data folder, for network and end-to-end
// tests.
#pragma once

#include "TServiceDatabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class TDO_Coupon_Transaction;
class TTestDatabase;
class TDO_Event;
class TDO_UploadedFile;
class TDateTime;
enum class TProductID;

class TServiceFixture {
public:
    TServiceFixture();
    // A second service process on the same data folder and database as AShared (which must outlive it), as
    // several instances of an institution serve one store.
    explicit TServiceFixture(const TServiceFixture *AShared);
    ~TServiceFixture();
    TServiceFixture(const TServiceFixture &) = delete;
    TServiceFixture &operator=(const TServiceFixture &) = delete;

    // The service program built with the tests; empty when it was not built.
    static QString ServiceExecutable();

    // Starts the service and waits (bounded) for it to listen. The first start makes the temporary data
    // folder and lets the service pick a free port; AExtraArgs (e.g. "--min-client-version", "2.0.0.0") are
    // kept for Restart. False with ErrorText() when it did not come up.
    bool Start(const QStringList &AExtraArgs = {}, int ATimeoutMs = 20000);
    // Environment entries ("NAME=value") added for the next starts, e.g. a fault to inject.
    void SetEnvironment(const QStringList &AEntries) { FEnvironment = AEntries; }
    // Stops and starts again with the same data folder, arguments and, when still free, the same port.
    bool Restart(int ATimeoutMs = 20000);
    // Asks the service to end (SIGTERM), waits, and kills it when it does not.
    void Stop();
    bool IsRunning() const;
    qint64 ProcessId() const { return FProcess ? FProcess->processId() : 0; }

    // "https://127.0.0.1:<port>" without trailing slash; empty before the first successful start.
    QString BaseURL() const;
    int Port() const { return FPort; }
    // The data folder: exists from construction, so tests may seed files before Start.
    QString DataFolder() const;
    // The fixture's own PostgreSQL database (libpq address) when TAVIX_TEST_POSTGRES names the test cluster,
    // passed to the service as --database; empty when the service keeps SQLite in the data folder.
    QString DatabaseAddress() const;
    QString CertificatePath() const;
    QString KeyPath() const;
    // Everything the service wrote to stdout so far (lines printed before "listening on" included).
    QString Output() const { return FOutput; }
    QString ErrorText() const { return FError; }

    // Seeding through the service itself: runs it once with --seed-demo on this data folder (the service must
    // be stopped) and returns what it printed, or an empty text on failure.
    QString SeedDemo(int ATimeoutMs = 20000);
    // Puts records into the service's store through the service program's import (works while it runs). The
    // event must have a code (ID); an event stored under that code is replaced, its uploads kept.
    bool SeedEvent(const TDO_Event &AEvent) const;
    // An upload as the service stores it (with its bytes); any times may be set. The event is stored again as
    // given, with it.
    bool SeedUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload) const;
    // A coupon transaction as granted (any creation time); one stored under its token is replaced.
    bool SeedTransaction(const TDO_Coupon_Transaction &ATransaction) const;
    bool SeedCoupon(const QString &ACode, int AUsesRemaining, TProductID AProduct,
                    const TDateTime &AExpirationUTC) const;

    // The first column of the first row a query of the service's database gives; -1 when it fails.
    qint64 QueryInt(const char *ASql, const std::vector<TSqlValue> &AParams = {}) const;
    // Runs a statement that returns no rows (e.g. to age rows as time passing would); false when it fails.
    bool Exec(const char *ASql, const std::vector<TSqlValue> &AParams = {}) const;
    // The database the service uses: the SQLite file in the data folder, or this fixture's PostgreSQL one.
    QString StoreAddress() const;
    // The arguments that point the service at this fixture's database (none for SQLite in the data folder).
    QStringList DatabaseArgs() const;

private:
    bool ImportStaged(const std::function<bool(const QString &)> &AWrite) const;
    bool Launch(const QStringList &AArgs, int ATimeoutMs);

    std::unique_ptr<QTemporaryDir> FDir;
    // Dropped after the service has stopped: members go after the destructor's body.
    std::unique_ptr<TTestDatabase> FDatabase;
    std::unique_ptr<QProcess> FProcess;
    QStringList FExtraArgs;
    QStringList FEnvironment;
    const TServiceFixture *FShared = nullptr;
    int FPort = 0;
    QString FOutput;
    QString FError;
};
