// Which store the service under measurement keeps its records in: its default (SQLite in its data folder), or
// a PostgreSQL server with a fresh database for every run; and what the data folder shows it really used.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

// A PostgreSQL server for the benchmarks: the one TAVIX_BENCH_DATABASE names (a libpq key=value address), or
// else a throwaway cluster started through the tests' script, which it stops again. The service fixture then
// makes a fresh database on it for every service it starts, and drops it afterwards, when
// TAVIX_TEST_POSTGRES names the folder this keeps the address in (Use).
class TBenchPostgres {
public:
    TBenchPostgres() = default;
    TBenchPostgres(const TBenchPostgres &) = delete;
    TBenchPostgres &operator=(const TBenchPostgres &) = delete;
    ~TBenchPostgres() {
        if (!FClusterFolder.isEmpty())
            QProcess::execute(QStringLiteral("sh"),
                              {ClusterScript(), QStringLiteral("stop"), FClusterFolder});
    }

    // False with why there is no server to use (the PostgreSQL runs are then left out).
    bool Open(QString &AWhy) {
        FBase = qEnvironmentVariable("TAVIX_BENCH_DATABASE").trimmed();
        if (!FBase.isEmpty()) {
            QFile address(QDir(FAddressFolder.path()).filePath(QStringLiteral("address")));
            if (!address.open(QIODevice::WriteOnly) || address.write(FBase.toUtf8()) < 0) {
                AWhy = QStringLiteral("cannot write %1").arg(address.fileName());
                return false;
            }
            FFolder = FAddressFolder.path();
            return Reachable(AWhy);
        }
        if (!QFileInfo::exists(ClusterScript())) {
            AWhy = QStringLiteral("no TAVIX_BENCH_DATABASE and no %1").arg(ClusterScript());
            return false;
        }
        if (!QFileInfo(QStringLiteral("/usr/lib/postgresql/15/bin/initdb")).isExecutable()) {
            AWhy = QStringLiteral("no TAVIX_BENCH_DATABASE and PostgreSQL's server is not installed");
            return false;
        }
        const QString folder = QDir::temp().filePath(
            QStringLiteral("tavix-bench-pg-%1").arg(QCoreApplication::applicationPid()));
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("sh"), {ClusterScript(), QStringLiteral("start"), folder});
        if (!script.waitForFinished(120000) || script.exitCode() != 0) {
            AWhy = QStringLiteral("the cluster did not start: %1")
                       .arg(QString::fromLocal8Bit(script.readAll()).trimmed());
            return false;
        }
        FClusterFolder = FFolder = folder;
        QFile address(QDir(folder).filePath(QStringLiteral("address")));
        if (!address.open(QIODevice::ReadOnly)) {
            AWhy = QStringLiteral("the cluster wrote no address");
            return false;
        }
        FBase = QString::fromUtf8(address.readAll()).trimmed();
        return Reachable(AWhy);
    }

    // Where the databases are made, for the output.
    QString Base() const { return FBase; }
    // Services the fixture starts from now on get a fresh database of this server (AOn), or keep SQLite.
    void Use(bool AOn) const {
        if (AOn)
            qputenv("TAVIX_TEST_POSTGRES", QFile::encodeName(FFolder));
        else
            qunsetenv("TAVIX_TEST_POSTGRES");
    }

private:
    static QString ClusterScript() {
        return QStringLiteral(TAVIX_SOURCE_DIR) + QStringLiteral("/tests/support/pg-cluster.sh");
    }

    bool Reachable(QString &AWhy) const {
        const QString installed = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(QFileInfo(installed).isExecutable() ? installed : QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), FBase,
                    QStringLiteral("-c"), QStringLiteral("SELECT 1")});
        if (psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0)
            return true;
        AWhy = QStringLiteral("%1 cannot be reached: %2")
                   .arg(FBase, psql.error() == QProcess::FailedToStart
                                   ? QStringLiteral("psql did not start")
                                   : QString::fromLocal8Bit(psql.readAll()).trimmed());
        return false;
    }

    QString FBase;
    // The folder whose "address" file names the server, as the fixture reads it.
    QString FFolder;
    QString FClusterFolder;
    QTemporaryDir FAddressFolder;
};

// The store a run asks for.
struct TBenchStoreChoice {
    bool Postgres = false;
    QString Name() const { return Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }
};

// The stores a benchmark measures: the default one, then PostgreSQL when APostgres can open a cluster (said
// otherwise). APostgres is left on the default store.
inline std::vector<TBenchStoreChoice> BenchStores(TBenchPostgres &APostgres) {
    APostgres.Use(false);
    QString why;
    std::vector<TBenchStoreChoice> stores{{false}};
    if (APostgres.Open(why))
        stores.push_back({true});
    else
        std::printf("PostgreSQL: not measured (%s)\n", qPrintable(why));
    return stores;
}

// What the service's data folder shows about where it put the records: event files under "events/" mean a
// service that keeps files (and ignores --database); a database file in the folder means SQLite; neither,
// with --database given, PostgreSQL.
inline QString StoreSeen(const QString &ADataFolder, const TBenchStoreChoice &AChoice) {
    QDirIterator files(QDir(ADataFolder).filePath(QStringLiteral("events")), QDir::Files,
                       QDirIterator::Subdirectories);
    if (files.hasNext())
        return QStringLiteral("files");
    const QStringList databases =
        QDir(ADataFolder)
            .entryList({QStringLiteral("*.db"), QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite3")},
                       QDir::Files);
    if (!databases.isEmpty())
        return QStringLiteral("SQLite");
    return AChoice.Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("unknown");
}

// The line that says which store the figures below are for; false when the service did not use the store
// asked for in a way that makes the figures mean something else (PostgreSQL asked for, another used).
inline bool PrintStore(const QString &ASeen, const TBenchStoreChoice &AChoice, const QString &APostgresBase) {
    if (ASeen == AChoice.Name()) {
        std::printf(
            "store: %s%s\n", qPrintable(ASeen),
            AChoice.Postgres
                ? qPrintable(
                      QStringLiteral(" (a fresh database on %1 for each service started)").arg(APostgresBase))
                : "");
        return true;
    }
    if (AChoice.Postgres) {
        std::printf(
            "store: PostgreSQL was asked for (--database), but the service kept its records in %s in its "
            "data folder: not measured\n",
            qPrintable(ASeen));
        return false;
    }
    std::printf("store: %s (the service's default store: no SQLite database in its data folder)\n",
                qPrintable(ASeen));
    return true;
}
