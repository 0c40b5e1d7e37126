// Which store the service under measurement keeps its records in: its default (SQLite in its data folder), or
// a PostgreSQL server with a fresh database for every run, and what the data folder shows it really used.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>

// A PostgreSQL server for the benchmarks: the one TAVIX_BENCH_DATABASE names (a libpq address), or else a
// throwaway cluster started through the tests' script, which it stops again.
class TBenchPostgres {
public:
    TBenchPostgres() = default;
    TBenchPostgres(const TBenchPostgres &) = delete;
    TBenchPostgres &operator=(const TBenchPostgres &) = delete;
    ~TBenchPostgres() {
        for (const QString &name : FDatabases)
            Psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        if (!FClusterFolder.isEmpty())
            QProcess::execute(QStringLiteral("sh"),
                              {ClusterScript(), QStringLiteral("stop"), FClusterFolder});
    }

    // False with why there is no server to use (the PostgreSQL runs are then left out).
    bool Open(QString &AWhy) {
        FBase = qEnvironmentVariable("TAVIX_BENCH_DATABASE").trimmed();
        if (!FBase.isEmpty())
            return Reachable(AWhy);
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
        FClusterFolder = folder;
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

    // A new, empty database and its address; empty with AError set when it could not be made.
    QString CreateDatabase(QString &AError) {
        const QString name = QStringLiteral("tavix_bench_%1")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!Psql(QStringLiteral("CREATE DATABASE %1").arg(name), &AError))
            return QString();
        FDatabases << name;
        return AddressOf(name);
    }
    // Drops a database CreateDatabase made (the runs store gigabytes).
    void DropDatabase(const QString &AAddress) {
        for (const QString &name : FDatabases)
            if (AddressOf(name) == AAddress) {
                Psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
                FDatabases.removeAll(name);
                return;
            }
    }

private:
    static QString ClusterScript() {
        return QStringLiteral(TAVIX_SOURCE_DIR) + QStringLiteral("/tests/support/pg-cluster.sh");
    }
    static QString PsqlProgram() {
        const QString installed = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
        return QFileInfo(installed).isExecutable() ? installed : QStringLiteral("psql");
    }

    // The base address with another database: a later keyword wins in a libpq key=value string.
    QString AddressOf(const QString &AName) const {
        if (FBase.startsWith(QLatin1String("postgres://")) ||
            FBase.startsWith(QLatin1String("postgresql://"))) {
            QUrl url(FBase);
            url.setPath(QLatin1Char('/') + AName);
            return url.toString();
        }
        return FBase + QStringLiteral(" dbname=") + AName;
    }

    bool Reachable(QString &AWhy) const {
        if (Psql(QStringLiteral("SELECT 1"), &AWhy))
            return true;
        AWhy = QStringLiteral("%1 cannot be reached: %2").arg(FBase, AWhy);
        return false;
    }

    bool Psql(const QString &ASql, QString *AError = nullptr) const {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(PsqlProgram(), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                   QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), FBase,
                                   QStringLiteral("-c"), ASql});
        const bool ok =
            psql.waitForFinished(120000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
        if (!ok && AError)
            *AError = psql.error() == QProcess::FailedToStart
                          ? QStringLiteral("psql did not start")
                          : QString::fromLocal8Bit(psql.readAll()).trimmed();
        return ok;
    }

    QString FBase;
    QString FClusterFolder;
    QStringList FDatabases;
};

// The store a run asked for, and the service arguments that ask for it.
struct TBenchStoreChoice {
    bool Postgres = false;
    QString Name() const { return Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }
};

// What the service's data folder shows about where it put the records: event files under "events/" mean a
// service that keeps files (and ignores --database); a database file in the folder means SQLite.
inline QString StoreSeen(const QString &ADataFolder, const TBenchStoreChoice &AChoice) {
    QDirIterator files(QDir(ADataFolder).filePath(QStringLiteral("events")), QDir::Files,
                       QDirIterator::Subdirectories);
    if (files.hasNext())
        return QStringLiteral("files");
    if (AChoice.Postgres)
        return QStringLiteral("PostgreSQL");
    const QStringList databases =
        QDir(ADataFolder)
            .entryList({QStringLiteral("*.db"), QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite3")},
                       QDir::Files);
    return databases.isEmpty() ? QStringLiteral("unknown") : QStringLiteral("SQLite");
}

// The line that says which store the figures below are for; false when the service did not use the store
// asked for in a way that makes the figures mean something else (PostgreSQL asked for, files used).
inline bool PrintStore(const QString &ASeen, const TBenchStoreChoice &AChoice, const QString &APostgresBase) {
    if (ASeen == AChoice.Name()) {
        std::printf("store: %s%s\n", qPrintable(ASeen),
                    AChoice.Postgres ? qPrintable(QStringLiteral(" (%1)").arg(APostgresBase)) : "");
        return true;
    }
    if (AChoice.Postgres) {
        std::printf(
            "store: PostgreSQL was asked for (--database), but the service kept its records as %s in its "
            "data folder: not measured\n",
            qPrintable(ASeen));
        return false;
    }
    std::printf("store: %s (the service's default store; it keeps no SQLite database yet)\n",
                qPrintable(ASeen));
    return true;
}
