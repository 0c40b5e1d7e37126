// The service's database layer, on SQLite and (with TAVIX_TEST_POSTGRES) on PostgreSQL: values come back as
// the kind and bytes they went in, "?" is a placeholder only where SQL sees one, failures read the same on
// both, a session that does not commit leaves nothing, and a row read for update makes other writers wait.
#include "TServiceDatabase.h"
#include "TServiceDatabasePostgres.h"
#include "TTestDatabase.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Registers TSqlValue with Qt's meta-type system, so the data functions can use it as a QTest
// column type.
Q_DECLARE_METATYPE(TSqlValue)

namespace {

// Turns a value into failure text that shows both its kind and its content, since two values can
// differ in kind alone. The branches cover null, integer and text; anything else is read as bytes.
// Text is cut to 40 characters and bytes to their first 16 in hex, so the 5 MiB row prints 32 hex
// digits, "..." and "(5242880 bytes)".
QString Describe(const TSqlValue &AValue) {
    if (TSql::IsNull(AValue))
        return QStringLiteral("NULL");
    if (const auto *Int = std::get_if<qint64>(&AValue))
        return QStringLiteral("integer %1").arg(*Int);
    if (const auto *Text = std::get_if<QString>(&AValue))
        return QStringLiteral("text \"%1\" (%2 characters)").arg(Text->left(40)).arg(Text->size());
    const QByteArray Bytes = std::get<QByteArray>(AValue);
    return QStringLiteral("bytes %1%2 (%3 bytes)")
        .arg(QString::fromLatin1(Bytes.left(16).toHex()),
             Bytes.size() > 16 ? QStringLiteral("...") : QString())
        .arg(Bytes.size());
}

// Bytes that no text path carries intact: zeros, high bytes and every value, in no repeating order.
QByteArray AwkwardBytes(qsizetype ASize) {
    // A fixed seed makes every run produce the same bytes, so a failure can be reproduced.
    QRandomGenerator Random(20240611);
    QByteArray Bytes(ASize, Qt::Uninitialized);
    for (qsizetype I = 0; I < ASize; ++I)
        Bytes[I] = I % 7 == 0 ? '\0' : char(Random.bounded(256));
    return Bytes;
}

// Polls the condition every 20 ms. It returns true as soon as the condition holds, or false once
// the deadline (10 s by default) has passed with the condition still false. The condition is
// tested before the deadline, so one that turns true just at expiry still counts.
bool WaitUntil(const std::function<bool()> &ACondition, int ATimeoutMs = 10000) {
    QDeadlineTimer Deadline(ATimeoutMs);
    while (!ACondition()) {
        if (Deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

class TestServiceDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void valueRoundTrip_data();
    void valueRoundTrip();
    void computedValuesReadAsTheServiceKinds_data();
    void computedValuesReadAsTheServiceKinds();
    void placeholdersOnlyOutsideQuotes_data();
    void placeholdersOnlyOutsideQuotes();
    void severalCommandsInOneStatement();
    void changesCountRowsWritten();
    void failuresTellConflictFromOthers();
    void sessionEndings_data();
    void sessionEndings();
    void rowReadForUpdateMakesOtherWriterWait();
    void poolDropsConnectionsTheServerClosed();
    void poolWaitsForAFreeConnectionBeyondItsCap();

private:
    // A non-empty address from TTestDatabase means the tests run against that PostgreSQL server;
    // otherwise they use a SQLite file in FDir.
    bool IsPostgres() const { return !FPostgres->Address().isEmpty(); }
    std::unique_ptr<TServiceSqlSession> Session();
    TSqlRow SelectRow(const char *ASql, const std::vector<TSqlValue> &AParams = {});
    qint64 CountItems();

    std::unique_ptr<TTestDatabase> FPostgres;
    // Holds the SQLite file for the whole run. It is deleted when the test object goes.
    QTemporaryDir FDir;
    std::unique_ptr<TServiceDatabase> FDatabase;
};

// The items table is created once for all tests. Its bytes column takes whatever type the database
// reports through BytesType, so one schema text serves both engines.
void TestServiceDatabase::initTestCase() {
    FPostgres = std::make_unique<TTestDatabase>();
    QVERIFY2(FPostgres->ErrorText().isEmpty(), qPrintable(FPostgres->ErrorText()));
    QVERIFY(FDir.isValid());
    const QString Address = IsPostgres() ? FPostgres->Address() : FDir.filePath(QStringLiteral("service.db"));
    QString Error;
    FDatabase = TServiceDatabase::Open(Address, Error);
    QVERIFY2(FDatabase, qPrintable(Error));
    // Confirms which engine was opened, so a PostgreSQL run that fell back to SQLite fails here
    // and not later.
    QCOMPARE(FDatabase->Kind(), IsPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    const QByteArray Schema =
        QByteArrayLiteral("CREATE TABLE items (id BIGINT PRIMARY KEY, i BIGINT, t TEXT, b ") +
        FDatabase->BytesType() + ')';
    auto Db = Session();
    QVERIFY(Db);
    QVERIFY2(Db->Exec(Schema.constData()), qPrintable(Db->LastErrorText()));
}

// QtTest calls init before every test function and every data row, so each one starts with an
// empty items table and can use id 1 again.
void TestServiceDatabase::init() {
    auto Db = Session();
    QVERIFY(Db);
    QVERIFY2(Db->Exec("DELETE FROM items"), qPrintable(Db->LastErrorText()));
}

void TestServiceDatabase::cleanupTestCase() {
    // Every connection goes before the test database is dropped.
    FDatabase.reset();
    FPostgres.reset();
}

// Returns null when no session can be had, with a warning that gives the reason. Callers check the
// result with QVERIFY.
std::unique_ptr<TServiceSqlSession> TestServiceDatabase::Session() {
    QString Error;
    auto Result = FDatabase ? FDatabase->Session(Error) : nullptr;
    if (!Result)
        qWarning("No session: %s", qPrintable(Error));
    return Result;
}

// Runs a statement in a session of its own, which ends when the function returns. Anything other
// than exactly one row gives an empty TSqlRow and a warning that names the statement and the row
// count.
TSqlRow TestServiceDatabase::SelectRow(const char *ASql, const std::vector<TSqlValue> &AParams) {
    auto Db = Session();
    std::vector<TSqlRow> Rows;
    if (!Db || !Db->Exec(ASql, AParams, &Rows) || Rows.size() != 1) {
        qWarning("%s gave %d rows: %s", ASql, int(Rows.size()), Db ? qPrintable(Db->LastErrorText()) : "");
        return {};
    }
    return Rows.front();
}

qint64 TestServiceDatabase::CountItems() {
    const TSqlRow Row = SelectRow("SELECT COUNT(*) FROM items");
    // -1 stands for a failed count, so a caller that expects 0 can tell an empty table from a
    // failed query.
    return Row.size() == 1 && std::holds_alternative<qint64>(Row[0]) ? std::get<qint64>(Row[0]) : -1;
}

void TestServiceDatabase::valueRoundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<TSqlValue>("value");
    // Each kind gets its own NULL row, because a layer could bind NULL differently per column
    // type.
    QTest::newRow("NULL integer") << QStringLiteral("i") << TSqlValue();
    QTest::newRow("NULL text") << QStringLiteral("t") << TSqlValue();
    QTest::newRow("NULL bytes") << QStringLiteral("b") << TSqlValue();
    QTest::newRow("zero") << QStringLiteral("i") << TSqlValue(qint64(0));
    QTest::newRow("negative") << QStringLiteral("i") << TSqlValue(qint64(-1));
    // -(2^40) - 7 does not fit in 32 bits, so a value cut to 32 bits on the way in or out fails
    // this row.
    QTest::newRow("past 32 bits") << QStringLiteral("i") << TSqlValue(-(qint64(1) << 40) - 7);
    QTest::newRow("smallest") << QStringLiteral("i") << TSqlValue(std::numeric_limits<qint64>::min());
    QTest::newRow("largest") << QStringLiteral("i") << TSqlValue(std::numeric_limits<qint64>::max());
    QTest::newRow("empty text") << QStringLiteral("t") << TSqlValue(QStringLiteral(""));
    QTest::newRow("non-ASCII text with quotes")
        << QStringLiteral("t") << TSqlValue(QStringLiteral("Zoë's \"café\" — 日本語 ✓ 🎓\n?;"));
    QTest::newRow("empty bytes") << QStringLiteral("b") << TSqlValue(QByteArray(""));
    QTest::newRow("bytes with zeros")
        << QStringLiteral("b") << TSqlValue(QByteArray("\0\x01\0\xff\x7f\0\\", 7));
    QTest::newRow("5 MiB of bytes") << QStringLiteral("b") << TSqlValue(AwkwardBytes(5 * 1024 * 1024));
}

void TestServiceDatabase::valueRoundTrip() {
    QFETCH(QString, column);
    QFETCH(TSqlValue, value);
    auto Db = Session();
    QVERIFY(Db);
    // The column name is put into the text with arg() because identifiers cannot be bound as
    // parameters; only the values go through placeholders.
    const QByteArray Insert = QStringLiteral("INSERT INTO items (id, %1) VALUES (?, ?)").arg(column).toUtf8();
    QVERIFY2(Db->Exec(Insert.constData(), {qint64(1), value}), qPrintable(Db->LastErrorText()));
    const QByteArray Select = QStringLiteral("SELECT %1 FROM items WHERE id = ?").arg(column).toUtf8();
    std::vector<TSqlRow> Rows;
    QVERIFY2(Db->Exec(Select.constData(), {qint64(1)}, &Rows), qPrintable(Db->LastErrorText()));
    QCOMPARE(Rows.size(), std::size_t(1));
    QCOMPARE(Rows[0].size(), std::size_t(1));
    // The variant comparison requires both the same kind and the same content, so a byte value
    // read back as text fails even when the characters match.
    QVERIFY2(Rows[0][0] == value,
             qPrintable(QStringLiteral("%1 came back as %2").arg(Describe(value), Describe(Rows[0][0]))));
    // The value also finds its row as a parameter, whatever the column's kind.
    if (!TSql::IsNull(value)) {
        // NULL is left out because "= NULL" matches no row in SQL.
        const QByteArray Find = QStringLiteral("SELECT id FROM items WHERE %1 = ?").arg(column).toUtf8();
        QVERIFY2(Db->Exec(Find.constData(), {value}, &Rows), qPrintable(Db->LastErrorText()));
        QCOMPARE(Rows.size(), std::size_t(1));
    }
}

void TestServiceDatabase::computedValuesReadAsTheServiceKinds_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<TSqlValue>("expected");
    // Big is 2^60 + 1. The rows inserted by the test function give SUM(i) = 2·Big + 1 - 7 = 2^61 -
    // 4, well beyond the 53 bits a double holds exactly.
    const qint64 Big = (qint64(1) << 60) + 1;
    QTest::newRow("count") << QByteArray("SELECT COUNT(*) FROM items") << TSqlValue(qint64(3));
    // PostgreSQL sums BIGINT as NUMERIC; it must read back exactly, past a double's 53 bits.
    QTest::newRow("sum past 53 bits") << QByteArray("SELECT SUM(i) FROM items") << TSqlValue(2 * Big + 1 - 7);
    QTest::newRow("negative sum") << QByteArray("SELECT -SUM(i) FROM items") << TSqlValue(-(2 * Big + 1 - 7));
    // NUMERIC leaves out trailing zero groups of four digits.
    QTest::newRow("sum in ten-thousands")
        << QByteArray("SELECT SUM(i) * 100000000 FROM items WHERE id = 3") << TSqlValue(qint64(-700000000));
    // SUM over no rows gives NULL, not zero.
    QTest::newRow("sum of nothing") << QByteArray("SELECT SUM(i) FROM items WHERE id < 0") << TSqlValue();
    // A comparison reads back as the integer 0 or 1 on both engines. Here -7 > 0 gives 0.
    QTest::newRow("comparison") << QByteArray("SELECT i > 0 FROM items WHERE id = 3") << TSqlValue(qint64(0));
    QTest::newRow("32-bit length") << QByteArray("SELECT LENGTH(b) FROM items WHERE id = 1")
                                   << TSqlValue(qint64(3));
    // MAX over "a", "b" and a NULL ignores the NULL and gives "b".
    QTest::newRow("maximum text") << QByteArray("SELECT MAX(t) FROM items") << TSqlValue(QStringLiteral("b"));
    QTest::newRow("text literal") << QByteArray("SELECT 'x''y'") << TSqlValue(QStringLiteral("x'y"));
}

void TestServiceDatabase::computedValuesReadAsTheServiceKinds() {
    QFETCH(QByteArray, sql);
    QFETCH(TSqlValue, expected);
    // Must equal the Big in the data function, or the sum rows will not match.
    const qint64 Big = (qint64(1) << 60) + 1;
    auto Db = Session();
    QVERIFY(Db);
    const char *Insert = "INSERT INTO items (id, i, t, b) VALUES (?, ?, ?, ?)";
    // The same three rows are inserted for every data row, since init has emptied the table. Only
    // ids 1 and 2 have text, and only id 1 has bytes, "abc", whose LENGTH is 3.
    QVERIFY(Db->Exec(Insert, {qint64(1), Big, QStringLiteral("a"), QByteArray("abc")}));
    QVERIFY(Db->Exec(Insert, {qint64(2), Big + 1, QStringLiteral("b"), TSqlValue()}));
    QVERIFY(Db->Exec(Insert, {qint64(3), qint64(-7), TSqlValue(), TSqlValue()}));
    std::vector<TSqlRow> Rows;
    QVERIFY2(Db->Exec(sql.constData(), {}, &Rows), qPrintable(Db->LastErrorText()));
    QCOMPARE(Rows.size(), std::size_t(1));
    QVERIFY2(Rows[0].at(0) == expected,
             qPrintable(QStringLiteral("%1 instead of %2").arg(Describe(Rows[0].at(0)), Describe(expected))));
}

// Each row hides a "?" where SQL does not treat it as a placeholder. The only real placeholder
// comes last, so one bound value must land in the second column.
void TestServiceDatabase::placeholdersOnlyOutsideQuotes_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("literal");
    QTest::newRow("string") << QByteArray("SELECT '?', ?") << QStringLiteral("?");
    QTest::newRow("doubled quote") << QByteArray("SELECT 'it''s ?', ?") << QStringLiteral("it's ?");
    // The question mark here is part of a quoted column alias, so the first column's value is
    // still 'a'.
    QTest::newRow("quoted name") << QByteArray("SELECT 'a' AS \"who?\", ?") << QStringLiteral("a");
    QTest::newRow("block comment") << QByteArray("SELECT /* why? */ 'b', ?") << QStringLiteral("b");
    // The newline ends the line comment, so the placeholder before it stays in force.
    QTest::newRow("line comment") << QByteArray("SELECT 'c', ? -- and?\n") << QStringLiteral("c");
}

void TestServiceDatabase::placeholdersOnlyOutsideQuotes() {
    QFETCH(QByteArray, sql);
    QFETCH(QString, literal);
    // Exactly one parameter is bound. A layer that counted the hidden "?" as well would want two
    // and refuse the statement, as a value too few is refused in failuresTellConflictFromOthers.
    const TSqlRow Row = SelectRow(sql.constData(), {QStringLiteral("param")});
    QCOMPARE(Row.size(), std::size_t(2));
    QCOMPARE(TSql::Text(Row[0]), literal);
    QCOMPARE(TSql::Text(Row[1]), QStringLiteral("param"));
}

void TestServiceDatabase::severalCommandsInOneStatement() {
    auto Db = Session();
    QVERIFY(Db);
    // Three commands run in one Exec. The semicolon inside the DEFAULT string must not split the
    // statement there.
    QVERIFY2(Db->Exec("CREATE TABLE notes (id BIGINT PRIMARY KEY, note TEXT DEFAULT 'a;b');\n"
                      "CREATE TABLE tags (id BIGINT PRIMARY KEY);\n"
                      "INSERT INTO tags (id) VALUES (7);"),
             qPrintable(Db->LastErrorText()));
    QVERIFY(Db->Exec("INSERT INTO notes (id) VALUES (?)", {qint64(1)}));
    QCOMPARE(TSql::Text(SelectRow("SELECT note FROM notes WHERE id = ?", {qint64(1)}).at(0)),
             QStringLiteral("a;b"));
    QCOMPARE(TSql::Int(SelectRow("SELECT id FROM tags").at(0)), qint64(7));
    // These tables are dropped here because init empties only items, and they would otherwise stay
    // in the database after this test.
    QVERIFY(Db->Exec("DROP TABLE notes; DROP TABLE tags"));
}

void TestServiceDatabase::changesCountRowsWritten() {
    auto Db = Session();
    QVERIFY(Db);
    for (qint64 Id = 1; Id <= 3; ++Id) {
        QVERIFY(Db->Exec("INSERT INTO items (id, i) VALUES (?, ?)", {Id, Id * 10}));
        // Each insert writes exactly one row.
        QCOMPARE(Db->Changes(), qint64(1));
    }
    QVERIFY(Db->Exec("UPDATE items SET t = ? WHERE i <= ?", {QStringLiteral("x"), qint64(20)}));
    // i holds 10, 20 and 30, so "i <= 20" matches ids 1 and 2, giving 2.
    QCOMPARE(Db->Changes(), qint64(2));
    // A query writes nothing and leaves the count of the last write.
    std::vector<TSqlRow> Rows;
    QVERIFY(Db->Exec("SELECT id FROM items", {}, &Rows));
    QCOMPARE(Rows.size(), std::size_t(3));
    QCOMPARE(Db->Changes(), qint64(2));
    QVERIFY(Db->Exec("DELETE FROM items WHERE id > ?", {qint64(100)}));
    // A write that matches nothing sets the count to 0 and does not leave the previous count.
    QCOMPARE(Db->Changes(), qint64(0));
    QVERIFY(Db->Exec("DELETE FROM items"));
    QCOMPARE(Db->Changes(), qint64(3));
}

void TestServiceDatabase::failuresTellConflictFromOthers() {
    auto Db = Session();
    QVERIFY(Db);
    QVERIFY(Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(1), QStringLiteral("first")}));
    QVERIFY(!Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(1), QStringLiteral("second")}));
    // A duplicate primary key reads as seConflict on both engines, which callers can tell apart
    // from other failures.
    QCOMPARE(Db->LastError(), TSqlError::seConflict);
    QVERIFY(!Db->LastErrorText().isEmpty());

    QVERIFY(!Db->Exec("INSERT INTO nowhere (id) VALUES (?)", {qint64(2)}));
    // A missing table is an ordinary failure, seFailed.
    QCOMPARE(Db->LastError(), TSqlError::seFailed);
    QVERIFY(!Db->LastErrorText().isEmpty());

    // A value too few is refused, not written as NULL.
    QVERIFY(!Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(3)}));
    QCOMPARE(Db->LastError(), TSqlError::seFailed);
    // Only the first insert is in the table, with its text unchanged.
    QCOMPARE(CountItems(), qint64(1));
    QCOMPARE(TSql::Text(SelectRow("SELECT t FROM items WHERE id = 1").at(0)), QStringLiteral("first"));
}

void TestServiceDatabase::sessionEndings_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("kept");
    QTest::newRow("commit") << QStringLiteral("commit") << true;
    QTest::newRow("rollback") << QStringLiteral("rollback") << false;
    // "drop" ends the session's scope with neither a commit nor a rollback.
    QTest::newRow("session goes uncommitted") << QStringLiteral("drop") << false;
    // "failed" tries to commit after a statement in the transaction failed; the commit must be
    // refused and nothing kept.
    QTest::newRow("commit after a failed statement") << QStringLiteral("failed") << false;
}

void TestServiceDatabase::sessionEndings() {
    QFETCH(QString, ending);
    QFETCH(bool, kept);
    {
        auto Db = Session();
        QVERIFY(Db);
        QVERIFY2(Db->Begin(true), qPrintable(Db->LastErrorText()));
        QVERIFY(Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(1), QStringLiteral("one")}));
        QVERIFY(Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(2), QStringLiteral("two")}));
        if (ending == u"commit") {
            QVERIFY2(Db->Commit(), qPrintable(Db->LastErrorText()));
        } else if (ending == u"rollback") {
            Db->Rollback();
        } else if (ending == u"failed") {
            // Id 1 is already written in this transaction, so the insert conflicts.
            QVERIFY(
                !Db->Exec("INSERT INTO items (id, t) VALUES (?, ?)", {qint64(1), QStringLiteral("again")}));
            QCOMPARE(Db->LastError(), TSqlError::seConflict);
            QVERIFY(!Db->Commit());
            // The refused commit reports the conflict again, not a generic failure, and the
            // transaction's earlier inserts are lost.
            QCOMPARE(Db->LastError(), TSqlError::seConflict);
        }
        // An ended transaction is over at once, not only when its connection goes.
        if (ending != u"drop") {
            std::vector<TSqlRow> Rows;
            QVERIFY(Db->Exec("SELECT COUNT(*) FROM items", {}, &Rows));
            QCOMPARE(TSql::Int(Rows.at(0).at(0)), qint64(kept ? 2 : 0));
        }
    }
    // Counted from a separate session, so only committed rows are seen.
    QCOMPARE(CountItems(), qint64(kept ? 2 : 0));
    // The connection went back to the pool usable, outside any transaction.
    auto Db = Session();
    QVERIFY(Db);
    QVERIFY(Db->Exec("INSERT INTO items (id) VALUES (?)", {qint64(9)}));
    // Row 9 is added to whatever the ending left: 3 rows if the two were kept, otherwise 1.
    QCOMPARE(CountItems(), qint64(kept ? 3 : 1));
}

void TestServiceDatabase::rowReadForUpdateMakesOtherWriterWait() {
    {
        auto Db = Session();
        QVERIFY(Db);
        // This session ends at the closing brace, before the locking session begins, so the row
        // with i = 5 already exists when First reads it.
        QVERIFY(Db->Exec("INSERT INTO items (id, i) VALUES (?, ?)", {qint64(1), qint64(5)}));
    }
    auto First = Session();
    QVERIFY(First);
    QVERIFY(First->Begin(true));
    // ForUpdate supplies whatever the engine appends to a SELECT to take the row for writing.
    const QByteArray Lock = QByteArrayLiteral("SELECT i FROM items WHERE id = ?") + FDatabase->ForUpdate();
    std::vector<TSqlRow> Rows;
    QVERIFY2(First->Exec(Lock.constData(), {qint64(1)}, &Rows), qPrintable(First->LastErrorText()));
    QCOMPARE(TSql::Int(Rows.at(0).at(0)), qint64(5));

    // The second writer adds one; it retries its whole transaction when told to, as the service does.
    std::atomic<bool> Started = false;
    std::atomic<bool> Done = false;
    bool SecondOk = false;
    QString SecondError;
    // The thread keeps trying for up to 20 s. It stops at the first success, at a missing session,
    // or at any failure other than seRetry, and waits 20 ms before each retry. SecondOk and
    // SecondError are plain variables; they are read only after join, which makes the thread's
    // writes visible.
    std::thread Second([&] {
        Started = true;
        QDeadlineTimer Deadline(20000);
        while (!SecondOk && !Deadline.hasExpired()) {
            QString Error;
            auto Db = FDatabase->Session(Error);
            if (!Db) {
                SecondError = Error;
                break;
            }
            SecondOk = Db->Begin(true) && Db->Exec("UPDATE items SET i = i + 1 WHERE id = 1") && Db->Commit();
            if (!SecondOk) {
                SecondError = Db->LastErrorText();
                if (Db->LastError() != TSqlError::seRetry)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        Done = true;
    });
    // The test first waits for the thread to start. If it has already finished after another 300
    // ms, it did not wait for First's lock.
    const bool SecondStarted = WaitUntil([&] { return Started.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool SecondWaited = !Done;
    // First's update and commit release the lock, which lets the second writer go on.
    const bool FirstOk = First->Exec("UPDATE items SET i = i * 10 WHERE id = 1") && First->Commit();
    // The thread is joined before any check, because a failed QVERIFY returns from the function,
    // and a std::thread destroyed while still joinable ends the program.
    Second.join();
    QVERIFY(SecondStarted);
    QVERIFY2(FirstOk, qPrintable(First->LastErrorText()));
    QVERIFY2(SecondWaited, "the second writer did not wait for the lock");
    QVERIFY2(SecondOk, qPrintable(SecondError));
    // (5 * 10) + 1: the second update saw the first's committed row.
    QCOMPARE(TSql::Int(SelectRow("SELECT i FROM items WHERE id = 1").at(0)), qint64(51));
}

void TestServiceDatabase::poolDropsConnectionsTheServerClosed() {
    if (!IsPostgres())
        QSKIP("Only a PostgreSQL server closes connections of its own accord.");
    const char *Pid = "SELECT pg_backend_pid()";
    // Ends the given backend from another session, then polls until pg_stat_activity no longer
    // lists it, within WaitUntil's default 10 s. Without the wait, the test could go on before the
    // server had closed the connection.
    auto Terminate = [](TServiceSqlSession &AKiller, qint64 APid) {
        if (!AKiller.Exec("SELECT pg_terminate_backend(?)", {APid}))
            return false;
        return WaitUntil([&] {
            std::vector<TSqlRow> Rows;
            return AKiller.Exec("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {APid}, &Rows) &&
                   TSql::Int(Rows.at(0).at(0)) == 0;
        });
    };
    std::vector<TSqlRow> Rows;

    // A pooled connection the server ended while nobody used it is not handed out again.
    qint64 Ended = 0;
    {
        auto Victim = Session();
        auto Killer = Session();
        QVERIFY(Victim && Killer);
        QVERIFY(Victim->Exec(Pid, {}, &Rows));
        Ended = TSql::Int(Rows.at(0).at(0));
        QVERIFY(Terminate(*Killer, Ended));
        // The killer's connection goes back first, so the ended one is next in line.
        Killer.reset();
    }
    // The next session must not be the connection whose backend was ended, even though it was the
    // last one returned to the pool.
    auto Db = Session();
    QVERIFY(Db);
    QVERIFY2(Db->Exec(Pid, {}, &Rows), qPrintable(Db->LastErrorText()));
    const qint64 Held = TSql::Int(Rows.at(0).at(0));
    QVERIFY(Held != Ended);

    // One ended while a session held it fails that session's statement, and the pool goes on without it.
    {
        auto Killer = Session();
        QVERIFY(Killer);
        QVERIFY(Terminate(*Killer, Held));
    }
    // The statement on the ended connection fails as seFailed. Releasing the session must then
    // keep the pool from handing that connection out again, which the fresh backend id below
    // shows.
    QVERIFY(!Db->Exec(Pid, {}, &Rows));
    QCOMPARE(Db->LastError(), TSqlError::seFailed);
    Db.reset();
    const TSqlRow After = SelectRow(Pid);
    QVERIFY(!After.empty());
    QVERIFY(TSql::Int(After[0]) != Held);
}

void TestServiceDatabase::poolWaitsForAFreeConnectionBeyondItsCap() {
    if (!IsPostgres())
        QSKIP("SQLite connections are not capped.");
    std::vector<std::unique_ptr<TServiceSqlSession>> Held;
    // Takes every connection the pool may open, so the next request has to wait for one.
    for (int I = 0; I < TServiceDatabasePostgres::MaxConnections; ++I) {
        Held.push_back(Session());
        QVERIFY(Held.back());
    }
    std::vector<TSqlRow> Rows;
    QVERIFY(Held.back()->Exec("SELECT pg_backend_pid()", {}, &Rows));
    // The backend of the connection that will be freed, so the check below can show the waiter got
    // that connection and not a new one.
    const qint64 Freed = TSql::Int(Rows.at(0).at(0));

    std::atomic<bool> Got = false;
    std::unique_ptr<TServiceSqlSession> Waiter;
    std::thread Thread([&] {
        QString Error;
        // Waiter is written by the thread and read only after join, which makes the write visible.
        Waiter = FDatabase->Session(Error);
        Got = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms the waiter must still be waiting. Freeing one held session then lets it finish.
    const bool WaitedWhileFull = !Got;
    Held.pop_back();
    Thread.join();
    QVERIFY2(WaitedWhileFull, "a session beyond the cap was handed out at once");
    QVERIFY(Waiter);
    QVERIFY(Waiter->Exec("SELECT pg_backend_pid()", {}, &Rows));
    QCOMPARE(TSql::Int(Rows.at(0).at(0)), Freed);
}

// No GUI is needed; the test runs under a core application.
QTEST_GUILESS_MAIN(TestServiceDatabase)
#include "tst_service_database.moc"
