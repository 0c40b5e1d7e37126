// The service's SQL database behind one small interface: SQLite in the data folder, or PostgreSQL given by
// its address. Statements are written once with "?" placeholders and run the same on both.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

// A parameter or a column value: NULL, an integer, text, or bytes.
using TSqlValue = std::variant<std::monostate, qint64, QString, QByteArray>;
using TSqlRow = std::vector<TSqlValue>;

namespace TSql {
inline bool IsNull(const TSqlValue &AValue) { return std::holds_alternative<std::monostate>(AValue); }
qint64 Int(const TSqlValue &AValue);
QString Text(const TSqlValue &AValue);
QByteArray Bytes(const TSqlValue &AValue);
} // namespace TSql

// What went wrong with a statement, so callers can tell a retry from a refusal.
enum class TSqlError {
    seNone,
    // A unique or primary key constraint refused the row.
    seConflict,
    // Another transaction holds what this one needs (SQLite busy, PostgreSQL serialization failure or
    // deadlock): the whole transaction may be tried again.
    seRetry,
    // Anything else: the connection, the disk, the statement.
    seFailed,
};

// One connection, held for one unit of work and handed back to the pool when it goes.
class TServiceSqlSession {
public:
    virtual ~TServiceSqlSession() = default;

    // AWrite: the transaction will write (SQLite takes the write lock at once, so two writers never
    // deadlock upgrading). A session not committed when it goes is rolled back.
    virtual bool Begin(bool AWrite) = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;

    // Runs one statement with "?" placeholders; the rows it returns, if any, go to ARows.
    virtual bool Exec(const char *ASql, const std::vector<TSqlValue> &AParams = {},
                      std::vector<TSqlRow> *ARows = nullptr) = 0;
    // Rows the last INSERT, UPDATE or DELETE changed.
    virtual qint64 Changes() const = 0;
    // The last failure of this session.
    virtual TSqlError LastError() const = 0;
    virtual QString LastErrorText() const = 0;
};

class TServiceDatabase {
public:
    virtual ~TServiceDatabase() = default;

    // "postgresql://..." or "postgres://..." (or a libpq key=value string starting "host=" / "dbname=")
    // opens PostgreSQL; anything else is the path of an SQLite file, created when missing. Null with a
    // reason when it cannot be opened.
    static std::unique_ptr<TServiceDatabase> Open(const QString &AAddress, QString &AError);
    static bool IsPostgreSQLAddress(const QString &AAddress);

    // "SQLite" or "PostgreSQL", for the log and the benchmarks.
    virtual QString Kind() const = 0;
    // A connection from the pool (opened when none is free); null with AError when none can be had.
    virtual std::unique_ptr<TServiceSqlSession> Session(QString &AError) = 0;

    // The dialect's differences, for the few statements that need them.
    // Column type for bytes: "BLOB" or "BYTEA".
    virtual const char *BytesType() const = 0;
    // Appended to a SELECT that locks the rows it reads until the transaction ends ("" on SQLite, whose
    // write transactions lock the whole database).
    virtual const char *ForUpdate() const = 0;
};
