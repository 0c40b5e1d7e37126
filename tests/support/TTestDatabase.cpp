/*
 * Gives each test its own PostgreSQL database on the cluster whose folder TAVIX_TEST_POSTGRES
 * names, and leaves every field empty when the variable is unset. The constructor reads the
 * cluster's libpq address from the folder's address file. It then creates a randomly named
 * database through ClusterCommand and derives this database's address by swapping the dbname in
 * that base address. The destructor drops the database through the same helper, and only when the
 * constructor kept a name, so a failed create never leads to a drop.
 */
#include "TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <memory>

namespace {

// Deleters that release the connection and the result on every return path of ClusterCommand.
struct TPgFinish {
    void operator()(PGconn *AConn) const { PQfinish(AConn); }
};
struct TPgClear {
    void operator()(PGresult *AResult) const { PQclear(AResult); }
};

// Runs one command on the cluster's maintenance database; the server's message on failure.
bool ClusterCommand(const QString &ABase, const QString &ASql, QString &AError) {
    std::unique_ptr<PGconn, TPgFinish> Conn(PQconnectdb(ABase.toUtf8().constData()));
    if (!Conn || PQstatus(Conn.get()) != CONNECTION_OK) {
        AError = QStringLiteral("Cannot reach the PostgreSQL test cluster at \"%1\": %2")
                     .arg(ABase, Conn ? QString::fromUtf8(PQerrorMessage(Conn.get())).trimmed() : QString());
        return false;
    }
    // Notices go nowhere, so messages such as the one IF EXISTS raises for a missing database stay
    // out of the test output.
    PQsetNoticeProcessor(
        Conn.get(), [](void *, const char *) {}, nullptr);
    std::unique_ptr<PGresult, TPgClear> Result(PQexec(Conn.get(), ASql.toUtf8().constData()));
    // A null result from PQexec also counts as a failure here, because libpq reports it with a
    // fatal status.
    if (PQresultStatus(Result.get()) != PGRES_COMMAND_OK) {
        AError = QStringLiteral("%1: %2").arg(ASql, QString::fromUtf8(PQerrorMessage(Conn.get())).trimmed());
        return false;
    }
    return true;
}

} // namespace

QString TTestDatabase::ClusterFolder() { return qEnvironmentVariable("TAVIX_TEST_POSTGRES"); }

TTestDatabase::TTestDatabase() {
    const QString Cluster = ClusterFolder();
    if (Cluster.isEmpty())
        return;
    QFile File(QDir(Cluster).filePath(QStringLiteral("address")));
    if (!File.open(QIODevice::ReadOnly)) {
        FError =
            QStringLiteral("TAVIX_TEST_POSTGRES names %1, but its address file cannot be read (%2); is the "
                           "test cluster running?")
                .arg(Cluster, File.errorString());
        return;
    }
    FBase = QString::fromUtf8(File.readAll()).trimmed();
    // Sixteen zero-padded hex digits of a 64-bit random number, e.g. 26 gives
    // tavix_000000000000001a, so parallel tests get different names and the name needs no quoting
    // in SQL.
    FName =
        QStringLiteral("tavix_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    if (!ClusterCommand(FBase, QStringLiteral("CREATE DATABASE %1").arg(FName), FError)) {
        // Cleared so the destructor does not drop a database this object never made.
        FName.clear();
        return;
    }
    // Replaces the dbname token together with the space or line start before it, so "host=/tmp
    // dbname=postgres" becomes "host=/tmp dbname=tavix_…"; a base without any dbname gets one
    // appended below.
    static const QRegularExpression DbName(QStringLiteral("(^|\\s)dbname=\\S*"));
    FAddress = FBase;
    FAddress.replace(DbName, QStringLiteral("\\1dbname=") + FName);
    if (!FAddress.contains(QStringLiteral("dbname=") + FName))
        FAddress += QStringLiteral(" dbname=") + FName;
}

TTestDatabase::~TTestDatabase() {
    if (FName.isEmpty())
        return;
    // FORCE ends what a killed service may have left connected.
    QString Error;
    // Errors only become warnings, since a destructor has no test to fail.
    if (!ClusterCommand(FBase, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName), Error))
        qWarning("%s", qPrintable(Error));
}
