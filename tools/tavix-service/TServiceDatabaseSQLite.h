// The built-in database: one SQLite file in WAL mode, a pool of connections, statements prepared once per
// connection.
#pragma once

#include "TServiceDatabase.h"

#include <mutex>
#include <vector>

struct sqlite3;

class TServiceDatabaseSQLite : public TServiceDatabase {
public:
    ~TServiceDatabaseSQLite() override;
    // Creates the file when missing; null with the reason when it cannot be opened or is not a database.
    static std::unique_ptr<TServiceDatabase> Open(const QString &APath, QString &AError);

    QString Kind() const override { return QStringLiteral("SQLite"); }
    std::unique_ptr<TServiceSqlSession> Session(QString &AError) override;
    const char *BytesType() const override { return "BLOB"; }
    const char *ForUpdate() const override { return ""; }

    // Takes back a connection a session is done with.
    void Return(sqlite3 *AConnection);
    // SQLite lets one transaction write at a time. This process's writers queue here and each is woken the
    // moment the one before it ends, instead of polling the file's lock with SQLite's growing sleeps (a
    // writer then waited up to 25 ms for a lock let go after one). Other processes still meet at the lock.
    std::timed_mutex &Writers() { return FWriters; }

private:
    TServiceDatabaseSQLite() = default;
    sqlite3 *Connect(QString &AError);

    QString FPath;
    std::mutex FLock;
    std::vector<sqlite3 *> FFree;
    std::timed_mutex FWriters;
};
