/*
 * Runs the service's SQL on one SQLite file through pooled connections: Session takes an idle
 * connection from the database's free list or opens a new one, and the session's destructor hands
 * it back through Return. Each connection's prepared statements are cached by their text in a
 * process-wide map and finalized only when the connection closes. A write transaction first queues
 * on the database's writer mutex, then runs BEGIN IMMEDIATE, and keeps the mutex until it commits
 * or rolls back. Failures are sorted into retry, conflict or plain failure, and a failure inside a
 * transaction makes its commit roll back instead.
 */
#include "TServiceDatabaseSQLite.h"

#include <QFile>

#include <chrono>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

// Writers wait this long for one another before a transaction is reported as one to try again.
constexpr int BusyTimeoutMs = 30000;

class TSQLiteSession : public TServiceSqlSession {
public:
    TSQLiteSession(TServiceDatabaseSQLite &AOwner, sqlite3 *AConnection)
        : FOwner(AOwner), FConnection(AConnection) {}
    // An open transaction is rolled back before the connection goes back to the pool, so the next
    // session never starts inside it.
    ~TSQLiteSession() override {
        if (FInTransaction)
            Rollback();
        EndWriting();
        FOwner.Return(FConnection);
    }

    bool Begin(bool AWrite) override {
        // Past the wait, SQLite's own lock decides as before (a write transaction opened inside another on
        // the same thread then fails as it always did, only later).
        if (AWrite)
            FWriting = std::unique_lock<std::timed_mutex>(FOwner.Writers(),
                                                          std::chrono::milliseconds(BusyTimeoutMs));
        // A write transaction takes the write lock at once: two readers upgrading together would deadlock.
        if (!Exec(AWrite ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED")) {
            // A failed BEGIN gives the writer mutex back at once, so other writers are not kept
            // waiting for a transaction that never started.
            EndWriting();
            return false;
        }
        FInTransaction = true;
        FStatementFailed = false;
        return true;
    }
    bool Commit() override {
        // A transaction in which a statement failed never commits, on either database.
        if (FStatementFailed) {
            // Rollback does not touch FError or FErrorText, so the failed statement's error is
            // what LastError reports afterwards.
            const TSqlError Error = FError;
            const QString Text = FErrorText;
            Rollback();
            FError = Error;
            FErrorText = Text;
            return false;
        }
        // A failed COMMIT, for example one reported busy, is rolled back, which also releases the
        // writer mutex.
        const bool Ok = Exec("COMMIT");
        if (Ok) {
            FInTransaction = false;
            EndWriting();
        } else {
            Rollback();
        }
        return Ok;
    }
    void Rollback() override {
        FInTransaction = false;
        FStatementFailed = false;
        sqlite3_exec(FConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        EndWriting();
    }

    bool Exec(const char *ASql, const std::vector<TSqlValue> &AParams = {},
              std::vector<TSqlRow> *ARows = nullptr) override {
        // Each call starts with a clear error, so LastError and LastErrorText describe only the
        // most recent statement.
        FError = TSqlError::seNone;
        FErrorText.clear();
        if (ARows)
            ARows->clear();
        bool WasScript = false;
        sqlite3_stmt *Statement = Prepared(ASql, WasScript);
        // A text of several statements has already run in full through Script, without parameters;
        // its outcome is in FError.
        if (WasScript)
            return FError == TSqlError::seNone;
        if (!Statement)
            return false;
        // The statement stays prepared for the next call; its bindings and state do not.
        struct TReset {
            sqlite3_stmt *S;
            ~TReset() {
                sqlite3_reset(S);
                sqlite3_clear_bindings(S);
            }
        } Reset{Statement};
        // For example, "SELECT ?, ?" given one value is refused as taking 2 values, not 1, and
        // inside a transaction it blocks the commit.
        if (sqlite3_bind_parameter_count(Statement) != int(AParams.size())) {
            FError = TSqlError::seFailed;
            FErrorText = QStringLiteral("The statement takes %1 values, not %2")
                             .arg(sqlite3_bind_parameter_count(Statement))
                             .arg(AParams.size());
            FStatementFailed = FInTransaction;
            return false;
        }
        for (size_t i = 0; i < AParams.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int Index = int(i) + 1;
            const TSqlValue &Value = AParams[i];
            int Rc = SQLITE_OK;
            if (const auto *Int = std::get_if<qint64>(&Value)) {
                Rc = sqlite3_bind_int64(Statement, Index, *Int);
            } else if (const auto *Text = std::get_if<QString>(&Value)) {
                const QByteArray Utf8 = Text->toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, because Utf8 is destroyed at the
                // end of this branch.
                Rc = sqlite3_bind_text64(Statement, Index, Utf8.constData(), sqlite3_uint64(Utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (const auto *Bytes = std::get_if<QByteArray>(&Value)) {
                // Bound in place: the caller's array outlives the statement's step.
                Rc = sqlite3_bind_blob64(Statement, Index, Bytes->constData(), sqlite3_uint64(Bytes->size()),
                                         SQLITE_STATIC);
            } else {
                // Any other alternative of the value binds SQL NULL.
                Rc = sqlite3_bind_null(Statement, Index);
            }
            // The TReset guard still resets the statement and clears its bindings on this early
            // return.
            if (Rc != SQLITE_OK)
                return Fail(Rc);
        }
        for (;;) {
            const int Rc = sqlite3_step(Statement);
            if (Rc == SQLITE_DONE)
                break;
            // Any result other than a row or done, such as busy or a constraint failure, is
            // recorded by Fail; rows already collected stay in ARows.
            if (Rc != SQLITE_ROW)
                return Fail(Rc);
            // Without ARows the statement is still stepped to SQLITE_DONE, so every row it writes
            // is written.
            if (!ARows)
                continue;
            const int Columns = sqlite3_column_count(Statement);
            TSqlRow Row;
            Row.reserve(size_t(Columns));
            for (int c = 0; c < Columns; ++c) {
                switch (sqlite3_column_type(Statement, c)) {
                case SQLITE_INTEGER:
                    Row.emplace_back(qint64(sqlite3_column_int64(Statement, c)));
                    break;
                case SQLITE_TEXT:
                    Row.emplace_back(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Statement, c)),
                                          sqlite3_column_bytes(Statement, c)));
                    break;
                case SQLITE_BLOB:
                    Row.emplace_back(QByteArray(static_cast<const char *>(sqlite3_column_blob(Statement, c)),
                                                sqlite3_column_bytes(Statement, c)));
                    break;
                case SQLITE_FLOAT:
                    // A REAL value is truncated into an integer: 2.9 becomes 2.
                    Row.emplace_back(qint64(sqlite3_column_double(Statement, c)));
                    break;
                default:
                    Row.emplace_back(std::monostate());
                    break;
                }
            }
            ARows->push_back(std::move(Row));
        }
        // sqlite3_changes64 counts the rows of the connection's most recent INSERT, UPDATE or
        // DELETE, so after a SELECT it still reports that earlier write.
        FChanges = sqlite3_changes64(FConnection);
        return true;
    }
    qint64 Changes() const override { return FChanges; }
    TSqlError LastError() const override { return FError; }
    QString LastErrorText() const override { return FErrorText; }

    // Several statements without parameters (the schema).
    bool Script(const char *ASql) {
        char *Message = nullptr;
        const int Rc = sqlite3_exec(FConnection, ASql, nullptr, nullptr, &Message);
        sqlite3_free(Message);
        // sqlite3_exec's own message is freed unread; Fail takes the text from sqlite3_errmsg and
        // returns false.
        return Rc == SQLITE_OK || Fail(Rc);
    }

private:
    // A text already cached is returned without parsing it again. SQLITE_PREPARE_PERSISTENT tells
    // SQLite that the statement will be kept and reused.
    sqlite3_stmt *Prepared(const char *ASql, bool &AWasScript) {
        auto &Cache = Statements();
        const std::string Key(ASql);
        const auto It = Cache.find(Key);
        if (It != Cache.end())
            return It->second;
        sqlite3_stmt *Statement = nullptr;
        const char *Tail = nullptr;
        const int Rc =
            sqlite3_prepare_v3(FConnection, ASql, -1, SQLITE_PREPARE_PERSISTENT, &Statement, &Tail);
        if (Rc != SQLITE_OK) {
            Fail(Rc);
            return nullptr;
        }
        // A text of several statements runs as a script.
        if (Tail && QByteArray(Tail).trimmed().size() > 0) {
            sqlite3_finalize(Statement);
            AWasScript = true;
            Script(ASql);
            return nullptr;
        }
        Cache.emplace(Key, Statement);
        return Statement;
    }
    // Statements live as long as their connection, keyed by their text.
    std::map<std::string, sqlite3_stmt *> &Statements();

    bool Fail(int ARc) {
        // Extended result codes are turned on for every connection, so the low byte gives the
        // primary code: any BUSY or LOCKED variant becomes seRetry. Only a UNIQUE or PRIMARY KEY
        // constraint is seConflict; NOT NULL or FOREIGN KEY failures are seFailed.
        const int Primary = ARc & 0xff;
        FError = Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED ? TSqlError::seRetry
                 : (ARc == SQLITE_CONSTRAINT_UNIQUE || ARc == SQLITE_CONSTRAINT_PRIMARYKEY)
                     ? TSqlError::seConflict
                     : TSqlError::seFailed;
        FErrorText = QString::fromUtf8(sqlite3_errmsg(FConnection));
        // Only a failure inside a transaction marks it for rollback at Commit.
        FStatementFailed = FInTransaction;
        return false;
    }

    void EndWriting() {
        if (FWriting.owns_lock())
            FWriting.unlock();
    }

    TServiceDatabaseSQLite &FOwner;
    sqlite3 *FConnection;
    // Held from a write transaction's start to its end.
    std::unique_lock<std::timed_mutex> FWriting;
    bool FInTransaction = false;
    bool FStatementFailed = false;
    qint64 FChanges = 0;
    TSqlError FError = TSqlError::seNone;
    QString FErrorText;
};

// One entry per open connection, keyed by its handle. CloseConnection erases the entry before
// closing, so a later connection given the same address starts with no statements.
std::mutex StatementLock;
std::map<sqlite3 *, std::map<std::string, sqlite3_stmt *>> StatementCache;

std::map<std::string, sqlite3_stmt *> &TSQLiteSession::Statements() {
    // Only the session holding the connection touches its entry; the lock guards the outer map.
    std::lock_guard<std::mutex> Guard(StatementLock);
    // operator[] creates an empty entry on first use. The returned reference stays valid after the
    // lock is released, since std::map never moves its elements when other keys are inserted.
    return StatementCache[FConnection];
}

// Statements are finalized before sqlite3_close_v2, so the connection closes at once instead of
// lingering until they are finalized.
void CloseConnection(sqlite3 *AConnection) {
    {
        std::lock_guard<std::mutex> Guard(StatementLock);
        const auto It = StatementCache.find(AConnection);
        if (It != StatementCache.end()) {
            for (const auto &Entry : It->second)
                sqlite3_finalize(Entry.second);
            StatementCache.erase(It);
        }
    }
    sqlite3_close_v2(AConnection);
}

} // namespace

TServiceDatabaseSQLite::~TServiceDatabaseSQLite() {
    std::lock_guard<std::mutex> Guard(FLock);
    for (sqlite3 *Connection : FFree)
        CloseConnection(Connection);
}

// The first connection checks the path and switches the file to WAL, a mode stored in the file
// itself. It then goes into the pool, ready for the first session.
std::unique_ptr<TServiceDatabase> TServiceDatabaseSQLite::Open(const QString &APath, QString &AError) {
    std::unique_ptr<TServiceDatabaseSQLite> Database(new TServiceDatabaseSQLite());
    Database->FPath = APath;
    sqlite3 *First = Database->Connect(AError);
    if (!First)
        return nullptr;
    // WAL lets readers go on while one writer commits, and survives a crash at any point.
    char *Message = nullptr;
    // A file that exists but is not a database fails here, with the message sqlite3_exec gives or
    // else the connection's own.
    if (sqlite3_exec(First, "PRAGMA journal_mode=WAL", nullptr, nullptr, &Message) != SQLITE_OK) {
        AError =
            QStringLiteral("%1: %2").arg(APath, QString::fromUtf8(Message ? Message : sqlite3_errmsg(First)));
        sqlite3_free(Message);
        CloseConnection(First);
        return nullptr;
    }
    Database->Return(First);
    return Database;
}

sqlite3 *TServiceDatabaseSQLite::Connect(QString &AError) {
    sqlite3 *Connection = nullptr;
    // QFile::encodeName gives the path in the file system's encoding. NOMUTEX drops SQLite's
    // per-connection locking; the pool gives each connection to one session at a time.
    const int Rc = sqlite3_open_v2(QFile::encodeName(FPath).constData(), &Connection,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (Rc != SQLITE_OK) {
        // A failed open can still return a handle, whose message is more specific than the bare
        // result code; that handle must be closed.
        AError = QStringLiteral("%1: %2").arg(
            FPath, QString::fromUtf8(Connection ? sqlite3_errmsg(Connection) : sqlite3_errstr(Rc)));
        if (Connection)
            sqlite3_close_v2(Connection);
        return nullptr;
    }
    // Writers from other processes are waited for up to BusyTimeoutMs before SQLITE_BUSY is
    // reported.
    sqlite3_busy_timeout(Connection, BusyTimeoutMs);
    sqlite3_extended_result_codes(Connection, 1);
    // Every commit is on disk before it is answered: a stored answer or a spent coupon survives a power cut.
    sqlite3_exec(Connection, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    return Connection;
}

std::unique_ptr<TServiceSqlSession> TServiceDatabaseSQLite::Session(QString &AError) {
    sqlite3 *Connection = nullptr;
    {
        // The lock is held only to take a connection. Opening a new one happens outside it, and
        // the most recently returned connection is reused first.
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FFree.empty()) {
            Connection = FFree.back();
            FFree.pop_back();
        }
    }
    if (!Connection)
        Connection = Connect(AError);
    if (!Connection)
        return nullptr;
    return std::make_unique<TSQLiteSession>(*this, Connection);
}

void TServiceDatabaseSQLite::Return(sqlite3 *AConnection) {
    std::lock_guard<std::mutex> Guard(FLock);
    // A pool larger than the workers would only hold files open.
    if (FFree.size() >= 64) {
        CloseConnection(AConnection);
        return;
    }
    // Only idle connections are capped at 64; connections held by sessions are not counted.
    FFree.push_back(AConnection);
}
