/*
 * Keeps the service's events, students, uploads, coupons, coupon transactions and request keys as
 * rows of an SQL database, and the bytes of questions and answers as files named by their
 * lowercase SHA-256 digest under the data folder. Prepare must run first: it creates the files
 * folder, opens the database, applies the numbered migrations, imports an older folder layout once
 * and sweeps files. Every database access goes through Transact, which opens a session, runs a
 * callback, commits, and runs the callback again when it lost a race. Files are written to a
 * temporary, synced and renamed into place before any row names them. A sweep, at startup and then
 * on the thread StartSweeping starts, removes old files that no row names and drops old request
 * keys.
 */
#include "TServiceStore.h"

#include "crypto/TBase64.h"
#include "crypto/THash_SHA256.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_CouponCode.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The translation context of this file's texts.
struct TServiceStoreText {
    // Gives the struct a static tr() under the context "TServiceStore", so free functions and
    // members of this file translate their texts under one context.
    Q_DECLARE_TR_FUNCTIONS(TServiceStore)
};

// Each entry brings the schema from the version before it to its own number; "%BYTES%" is the dialect's
// column type for bytes. Never change an entry once released: add one.
const char *const Migrations[] = {
    // 1: the first schema.
    "CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE events (code TEXT PRIMARY KEY, version BIGINT NOT NULL, record %BYTES% NOT NULL,"
    " question_sha256 TEXT NOT NULL, question_size BIGINT NOT NULL, created_ms BIGINT NOT NULL,"
    " state TEXT NOT NULL DEFAULT 'ready', updated_ms BIGINT NOT NULL);"
    "CREATE INDEX events_question ON events (question_sha256);"
    "CREATE TABLE students (event_code TEXT NOT NULL, id_key TEXT NOT NULL, position BIGINT NOT NULL,"
    " id TEXT NOT NULL, password TEXT NOT NULL, extra_minutes BIGINT NOT NULL,"
    " checked_out_ms BIGINT NOT NULL, start_ms BIGINT NOT NULL, stop_ms BIGINT NOT NULL,"
    " PRIMARY KEY (event_code, id_key));"
    "CREATE TABLE uploads (event_code TEXT NOT NULL, student_key TEXT NOT NULL, copy_number BIGINT NOT NULL,"
    " student_id TEXT NOT NULL, protected_info TEXT NOT NULL, filename TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL, checked_out_ms BIGINT NOT NULL, submit_due_ms BIGINT NOT NULL,"
    " file_size BIGINT NOT NULL, file_sha256 TEXT NOT NULL,"
    " PRIMARY KEY (event_code, student_key, copy_number));"
    "CREATE INDEX uploads_file ON uploads (file_sha256);"
    "CREATE TABLE coupons (code TEXT PRIMARY KEY, uses_remaining BIGINT NOT NULL, record %BYTES% NOT NULL);"
    "CREATE TABLE coupon_transactions (token TEXT PRIMARY KEY, coupon_code TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL, redeemed BIGINT NOT NULL, record %BYTES% NOT NULL);"
    "CREATE TABLE card_tokens (id TEXT PRIMARY KEY, card_number TEXT NOT NULL, card_id TEXT NOT NULL,"
    " used BIGINT NOT NULL, created_ms BIGINT NOT NULL);"
    "CREATE TABLE charges (id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE, amount BIGINT NOT NULL,"
    " reply %BYTES% NOT NULL, refunded BIGINT NOT NULL, created_ms BIGINT NOT NULL);"
    "CREATE TABLE idempotency (idem_key TEXT PRIMARY KEY, request_sha256 TEXT NOT NULL,"
    " status BIGINT NOT NULL, reason TEXT NOT NULL, content_type TEXT NOT NULL, reply %BYTES%,"
    " result_ref TEXT NOT NULL, created_ms BIGINT NOT NULL, updated_ms BIGINT NOT NULL);"
    "CREATE INDEX idempotency_created ON idempotency (created_ms);",
    // 2: a card create's event waits as pending, with the token it is paid by and the request that made it,
    // until its charge commits with it; the card processor stand-in's refunds ("charges.refunded" is the
    // amount given back).
    "ALTER TABLE events ADD COLUMN card_token TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE events ADD COLUMN request_key TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX events_state ON events (state);"
    "CREATE TABLE refunds (id TEXT PRIMARY KEY, charge TEXT NOT NULL, amount BIGINT NOT NULL,"
    " reply %BYTES% NOT NULL, created_ms BIGINT NOT NULL);",
};
// Counts the entries of Migrations: with the two shown it is 2, and a database already at version
// 1 runs only Migrations[1].
constexpr int SchemaVersion = int(sizeof(Migrations) / sizeof(Migrations[0]));

// Transactions that lost a race run again this many times before the request fails.
constexpr int TransactAttempts = 8;

// Student IDs are compared case-folded, so "Ann" and "ANN" share one id_key; every lookup and
// insert of students and uploads goes through this key.
QString StudentKey(const QString &AStudentID) { return AStudentID.toCaseFolded(); }

// Wall-clock milliseconds since the epoch, used for the created_ms and updated_ms columns and for
// every age cutoff.
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Accepts exactly 64 characters of 0-9 and a-f, the form PutFile gives names; ReadFile and
// SweepFiles use it so that only such names become or count as stored files.
bool IsHexDigest(const QString &AValue) {
    if (AValue.size() != 64)
        return false;
    for (const QChar C : AValue)
        if (!((C >= QLatin1Char('0') && C <= QLatin1Char('9')) ||
              (C >= QLatin1Char('a') && C <= QLatin1Char('f'))))
            return false;
    return true;
}

// Writes all of ABytes to AFd; false on any short or failed write.
bool WriteAll(int AFd, const char *AData, qint64 ALength) {
    // Loops until every byte is written, since write may take fewer bytes than asked; an
    // interrupted call (EINTR) is simply made again.
    while (ALength > 0) {
        // Each call asks for at most 1 << 30 bytes (1 GiB), so a longer buffer goes out in several
        // calls and the count stays within what write's ssize_t result can report.
        const ssize_t Written = ::write(AFd, AData, size_t(qMin<qint64>(ALength, 1 << 30)));
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write moves the pointer past the bytes taken: writing 10 bytes that returns 4
        // leaves 6 for the next round.
        AData += Written;
        ALength -= Written;
    }
    return true;
}

// Reads the columns in the order the SELECTs of ListUploads and LoadUpload list them; the eighth
// column LoadUpload adds (file_sha256) is not read here.
void ReadUploadRow(const TSqlRow &ARow, const QString &AEventID, TDO_UploadedFile &AUpload) {
    // Columns: student_id, protected_info, copy_number, filename, created_ms, checked_out_ms, submit_due_ms
    AUpload.SetEventID(AEventID);
    AUpload.SetStudentID(TSql::Text(ARow[0]));
    AUpload.SetProtectedInfo(TSql::Text(ARow[1]));
    AUpload.SetCopyNumber(qint32(TSql::Int(ARow[2])));
    AUpload.SetFilename(TSql::Text(ARow[3]));
    AUpload.SetCreatedUTC(TDateTime::FromMSecs(TSql::Int(ARow[4])));
    AUpload.SetCheckedOutUTC(TDateTime::FromMSecs(TSql::Int(ARow[5])));
    AUpload.SetSubmitDueUTC(TDateTime::FromMSecs(TSql::Int(ARow[6])));
}

} // namespace

// cleanPath drops a trailing separator, so the "/..." suffixes appended elsewhere give one
// separator; an empty address after trimming makes Prepare use the SQLite file in the data folder.
TServiceStore::TServiceStore(const QString &ADataFolder, const QString &ADatabase)
    : FDataFolder(QDir::cleanPath(ADataFolder)), FDatabaseAddress(ADatabase.trimmed()) {}

// FStopping is set under the lock the sweeper waits with, so its predicate cannot miss the change;
// the join waits for a sweep in progress before the members it uses are destroyed.
TServiceStore::~TServiceStore() {
    {
        std::lock_guard<std::mutex> Guard(FSweepLock);
        FStopping = true;
    }
    FSweepWake.notify_all();
    if (FSweeper.joinable())
        FSweeper.join();
}

// Starts at most one sweeper; a later call returns at once and its AAlso is not kept.
void TServiceStore::StartSweeping(qint64 AKeepRequestKeysHours, int AIntervalSeconds,
                                  std::function<void()> AAlso) {
    if (FSweeper.joinable())
        return;
    FSweepAlso = std::move(AAlso);
    // wait_for returns true only when FStopping is set, which ends the loop; on each timeout
    // (every 60 seconds for an interval of 60) one sweep runs.
    FSweeper = std::thread([this, AKeepRequestKeysHours, AIntervalSeconds] {
        std::unique_lock<std::mutex> Lock(FSweepLock);
        while (!FSweepWake.wait_for(Lock, std::chrono::seconds(AIntervalSeconds),
                                    [this] { return FStopping; })) {
            // The lock is released during the sweep so the destructor can set FStopping meanwhile;
            // the flag is seen on the next wait.
            Lock.unlock();
            SweepFiles();
            DeleteOldRequestKeys(AKeepRequestKeysHours);
            if (FSweepAlso)
                FSweepAlso();
            Lock.lock();
        }
    });
}

// The code every record is saved and loaded with, so rows written by one instance read back in any
// other.
QString TServiceStore::StartCode() { return TzovCryptoTool::NetworkStartCode(); }

QString TServiceStore::PaymentConfigPath() const {
    return FDataFolder + QStringLiteral("/payment_config.xml");
}
QString TServiceStore::FilesFolder() const { return FDataFolder + QStringLiteral("/files/"); }

QString TServiceStore::Kind() const { return FDatabase ? FDatabase->Kind() : QString(); }

// Serialises a record into memory; an empty array marks a failed save, and the callers refuse to
// write a row with it.
QByteArray TServiceStore::RecordBytes(const TDOX_BaseQuenmark &ARecord) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    if (!ARecord.SaveTo_Stream(&Buffer, StartCode()))
        return QByteArray();
    return Buffer.data();
}

// The QBuffer works on a non-const array, so a copy of the row's bytes is read.
bool TServiceStore::ReadRecord(const QByteArray &ABytes, TDOX_BaseQuenmark &ARecord) {
    QByteArray Copy = ABytes;
    QBuffer Buffer(&Copy);
    Buffer.open(QIODevice::ReadOnly);
    return ARecord.LoadFrom_Stream(&Buffer, StartCode());
}

// Order matters: the folder must exist for files, the database for the migration, and the schema
// before the import writes rows.
bool TServiceStore::Prepare(QString &AError) {
    if (!QDir().mkpath(FilesFolder())) {
        AError = TServiceStoreText::tr("Cannot create the folder %1.").arg(FilesFolder());
        return false;
    }
    // An empty address selects the SQLite file inside the data folder; any other address is handed
    // to TServiceDatabase::Open as it stands.
    const QString Address =
        FDatabaseAddress.isEmpty() ? QDir(FDataFolder).filePath(SQLiteFileName()) : FDatabaseAddress;
    FDatabase = TServiceDatabase::Open(Address, AError);
    if (!FDatabase || !MigrateSchema(AError))
        return false;

    // A data folder of the older layout is imported once; its files stay where they are.
    const bool HasOldLayout = QFileInfo::exists(FDataFolder + QStringLiteral("/events")) ||
                              QFileInfo::exists(FDataFolder + QStringLiteral("/coupons"));
    // The older layout is recognised by an events or coupons folder beside the database.
    if (HasOldLayout) {
        std::vector<TSqlRow> Rows;
        bool Done = false;
        QString Error;
        // Reads the marker row; a failed read leaves Done false, so the import runs, and it
        // replaces rather than duplicates rows because each event's rows are deleted before they
        // are inserted.
        Transact(
            false,
            [&](TServiceSqlSession &S) {
                if (!S.Exec("SELECT value FROM settings WHERE name = 'imported_folder'", {}, &Rows))
                    return false;
                // The marker holds the data folder's path, so a folder at another path is imported
                // again.
                Done = !Rows.empty() && TSql::Text(Rows[0][0]) == FDataFolder;
                return true;
            },
            Error);
        // A failed import stops Prepare, so the service does not start on a half-imported store;
        // events committed before the failure stay.
        if (!Done) {
            QString Report;
            if (!ImportFolder(FDataFolder, Report, AError))
                return false;
            // The marker is written only after the whole import succeeded; delete then insert
            // keeps exactly one row under that name.
            const TOutcome Marked = Transact(
                true,
                [&](TServiceSqlSession &S) {
                    return S.Exec("DELETE FROM settings WHERE name = 'imported_folder'") &&
                           S.Exec("INSERT INTO settings (name, value) VALUES ('imported_folder', ?)",
                                  {FDataFolder});
                },
                AError);
            if (Marked != TOutcome::Committed)
                return false;
            // A note for the startup log, built from the import's report.
            FStartupNote =
                TServiceStoreText::tr("%1 The files of the older layout were left in place, untouched; "
                                      "the service no longer reads them.")
                    .arg(Report);
        }
    }
    // Removes leftover temporaries and unnamed files old enough to sweep, for example those of an
    // import that stopped midway.
    SweepFiles();
    return true;
}

bool TServiceStore::MigrateSchema(QString &AError) {
    // PostgreSQL is told apart by the Kind text of the opened database.
    const bool Postgres = FDatabase->Kind() == QLatin1String("PostgreSQL");
    const TOutcome Outcome = Transact(
        true,
        [&](TServiceSqlSession &S) {
            // Instances starting together on one database migrate one after the other.
            if (Postgres && !S.Exec("SELECT pg_advisory_xact_lock(7345001)"))
                return false;
            // The table holds a single row, or none in a database never migrated.
            if (!S.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))
                return false;
            std::vector<TSqlRow> Rows;
            if (!S.Exec("SELECT version FROM schema_version", {}, &Rows))
                return false;
            // An empty table reads as version 0, so a new database runs every migration.
            const int Current = Rows.empty() ? 0 : int(TSql::Int(Rows[0][0]));
            // A newer database is refused rather than used with a schema this code does not know.
            if (Current > SchemaVersion) {
                AError =
                    TServiceStoreText::tr("The database has schema version %1; this service knows only up to "
                                          "%2. Run a newer service.")
                        .arg(Current)
                        .arg(SchemaVersion);
                return false;
            }
            // From Current 0 both entries run, from 1 only the second; "%BYTES%" becomes the
            // dialect's column type for bytes before each runs.
            for (int Version = Current + 1; Version <= SchemaVersion; ++Version) {
                const QByteArray Sql =
                    QByteArray(Migrations[Version - 1]).replace("%BYTES%", FDatabase->BytesType());
                if (!S.Exec(Sql.constData()))
                    return false;
            }
            // Nothing was run, so nothing is written and the transaction commits unchanged.
            if (Current == SchemaVersion)
                return true;
            // The first migration inserts the version row, later ones update it; both happen in
            // the transaction that changed the schema, so the number never runs ahead of the
            // tables.
            return (Rows.empty()
                        ? S.Exec("INSERT INTO schema_version (version) VALUES (?)", {qint64(SchemaVersion)})
                        : S.Exec("UPDATE schema_version SET version = ?", {qint64(SchemaVersion)}));
        },
        AError);
    if (Outcome == TOutcome::Committed)
        return true;
    // A callback that failed on SQL may leave no text here; this gives a message naming the target
    // version.
    if (AError.isEmpty())
        AError = TServiceStoreText::tr("The database schema could not be brought to version %1.")
                     .arg(SchemaVersion);
    return false;
}

// Outcomes: Committed; RolledBack when the callback returned false without an SQL error (its own
// refusal); Failed otherwise. Races (seRetry, seConflict), whether in Begin, the callback or
// Commit, start a fresh session and run the callback again, up to 8 attempts, so callbacks must
// set any outer state anew on each run.
TServiceStore::TOutcome TServiceStore::Transact(bool AWrite,
                                                const std::function<bool(TServiceSqlSession &)> &AWork,
                                                QString &AError) {
    // Every method below reaches the database only through this, so before Prepare all of them
    // fail or read as empty.
    if (!FDatabase) {
        AError = TServiceStoreText::tr("The database is not open.");
        return TOutcome::Failed;
    }
    for (int Attempt = 1;; ++Attempt) {
        std::unique_ptr<TServiceSqlSession> Session = FDatabase->Session(AError);
        if (!Session)
            return TOutcome::Failed;
        bool Committed = false;
        if (Session->Begin(AWrite)) {
            if (!AWork(*Session)) {
                const TSqlError Error = Session->LastError();
                Session->Rollback();
                // No SQL error means the callback refused, for example an upload over its limit;
                // that is not retried.
                if (Error == TSqlError::seNone)
                    return TOutcome::RolledBack;
            } else if (Session->Commit()) {
                Committed = true;
            }
        }
        if (Committed)
            return TOutcome::Committed;
        const TSqlError Error = Session->LastError();
        // The delay is a random 1000 to 4999 microseconds times the attempt number: attempt 3
        // waits 3 to 15 ms.
        if ((Error == TSqlError::seRetry || Error == TSqlError::seConflict) && Attempt < TransactAttempts) {
            // Losers of a race start again a little apart, so they do not collide once more.
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(1000, 5000) * Attempt));
            continue;
        }
        // A message the callback already set is kept; the session's text is used only when none
        // was given.
        if (AError.isEmpty())
            AError = Session->LastErrorText();
        return TOutcome::Failed;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Events

bool TServiceStore::LoadEvent(const QString &AID, TDO_Event &AEvent, bool AWithQuestion, qint64 *AVersion) {
    // A database failure and a missing event both read as not found.
    bool Found = false;
    QString Error;
    Transact(
        false,
        [&](TServiceSqlSession &S) {
            Found = LoadEvent(S, AID, AEvent, AWithQuestion, false, AVersion);
            return true;
        },
        Error);
    return Found;
}

bool TServiceStore::LoadEventForStudent(const QString &AID, const QString &AStudentID, TDO_Event &AEvent) {
    // Passes the student so only that student's row is loaded when it exists.
    bool Found = false;
    QString Error;
    Transact(
        false,
        [&](TServiceSqlSession &S) {
            Found = LoadEvent(S, AID, AEvent, false, false, nullptr, &AStudentID);
            return true;
        },
        Error);
    return Found;
}

bool TServiceStore::LoadEvent(TServiceSqlSession &ASession, const QString &AID, TDO_Event &AEvent,
                              bool AWithQuestion, bool AForUpdate, qint64 *AVersion,
                              const QString *AStudentID) {
    // Only events in state 'ready' are found; pending ones stay invisible here until
    // CompletePendingEvent.
    const QString ID = TDO_Event::NormalizeID(AID);
    std::vector<TSqlRow> Rows;
    // With AForUpdate the dialect's locking clause is appended so the row stays locked until the
    // session's transaction ends.
    const QByteArray Sql =
        QByteArray("SELECT record, question_sha256, version FROM events WHERE code = ? AND state = 'ready'") +
        (AForUpdate ? FDatabase->ForUpdate() : "");
    if (ID.isEmpty() || !ASession.Exec(Sql.constData(), {ID}, &Rows) || Rows.empty())
        return false;
    // The stored record must carry the same normalised code as its row, or it is treated as not
    // found.
    if (!ReadRecord(TSql::Bytes(Rows[0][0]), AEvent) || TDO_Event::NormalizeID(AEvent.ID()) != ID)
        return false;
    if (AVersion)
        *AVersion = TSql::Int(Rows[0][2]);
    // The question's bytes come from the file named by the row's digest; a missing or unreadable
    // file makes the whole load fail.
    if (AWithQuestion) {
        QByteArray Question;
        if (!ReadFile(TSql::Text(Rows[0][1]), Question))
            return false;
        AEvent.Covid19().SetResourceFileData(Question);
    }
    std::vector<TSqlRow> Students;
    // With a student given, only that student's row is read, by its case-folded key.
    if (AStudentID &&
        !ASession.Exec("SELECT id, password, extra_minutes, checked_out_ms, start_ms, stop_ms FROM students "
                       "WHERE event_code = ? AND id_key = ?",
                       {ID, StudentKey(*AStudentID)}, &Students))
        return false;
    // Runs when no student was given or that student has no row: then every student of the event
    // is loaded, in the order InsertStudents gave them.
    if (Students.empty() &&
        !ASession.Exec("SELECT id, password, extra_minutes, checked_out_ms, start_ms, stop_ms FROM students "
                       "WHERE event_code = ? ORDER BY position",
                       {ID}, &Students))
        return false;
    // The rows replace whatever entries the record held; the stored record has none anyway (see
    // EventRowRecord).
    auto &Entries = AEvent.Students().Entries();
    Entries.clear();
    Entries.reserve(Students.size());
    for (const TSqlRow &Row : Students) {
        auto Entry = std::make_unique<TDO_Event_StudentEntry>();
        Entry->SetID(TSql::Text(Row[0]));
        Entry->SetPassword(TSql::Text(Row[1]));
        Entry->SetAccomodation_Time_InMinutes(qint32(TSql::Int(Row[2])));
        Entry->SetCheckedOutUTC(TDateTime::FromMSecs(TSql::Int(Row[3])));
        Entry->SetAvailabilityStartUTC(TDateTime::FromMSecs(TSql::Int(Row[4])));
        Entry->SetAvailabilityStopUTC(TDateTime::FromMSecs(TSql::Int(Row[5])));
        Entries.push_back(std::move(Entry));
    }
    return true;
}

namespace {

// The event's own row: the record without its students (rows of their own) and without the question's bytes
// (a file of its own).
QByteArray EventRowRecord(const TDO_Event &AEvent) {
    // A copy is stripped so the row holds neither the students, which live in their own rows, nor
    // the question, which lives in a file named by its digest.
    TDO_Event Bare(AEvent);
    Bare.Students().Entries().clear();
    Bare.Covid19().SetResourceFileData(QByteArray());
    return TServiceStore::RecordBytes(Bare);
}

// Writes one row per entry; two IDs that differ only in case share an id_key, so the second insert
// fails at the key and the caller's transaction with it.
bool InsertStudents(TServiceSqlSession &ASession, const TDO_Event &AEvent) {
    const QString ID = TDO_Event::NormalizeID(AEvent.ID());
    // Positions count up from 0 in entry order, which LoadEvent's ORDER BY position gives back.
    qint64 Position = 0;
    for (const auto &Student : AEvent.Students().Entries()) {
        if (!ASession.Exec("INSERT INTO students (event_code, id_key, position, id, password, extra_minutes, "
                           "checked_out_ms, start_ms, stop_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           {ID, StudentKey(Student->ID()), Position++, Student->ID(), Student->Password(),
                            qint64(Student->Accomodation_Time_InMinutes()), Student->CheckedOutUTC().MSecs(),
                            Student->AvailabilityStartUTC().MSecs(), Student->AvailabilityStopUTC().MSecs()}))
            return false;
    }
    return true;
}

} // namespace

// The question is stored before the transaction, so a retry does not write it again; if the
// transaction fails, the file is named by no row and a later sweep removes it.
TServiceStore::TOutcome TServiceStore::CreateEvent(TDO_Event &AEvent,
                                                   const std::function<bool(TServiceSqlSession &)> &AAlso,
                                                   QString &AError, const QString &ACardToken,
                                                   const QString &ARequestKey) {
    QString QuestionSha;
    if (!PutFile(AEvent.Covid19().ResourceFileData(), QuestionSha, AError))
        return TOutcome::Failed;
    return Transact(
        true,
        [&](TServiceSqlSession &S) {
            // A code already taken is never reused: another one is drawn. Two instances drawing the same code
            // at once meet at the key, and the loser runs again.
            std::vector<TSqlRow> Rows;
            // The code is drawn inside the callback, so each retry of the transaction draws a new
            // one.
            AEvent.SetID(NewEventCode());
            for (int Attempt = 0;; ++Attempt) {
                if (!S.Exec("SELECT 1 FROM events WHERE code = ?", {AEvent.ID()}, &Rows))
                    return false;
                if (Rows.empty())
                    break;
                // After 1002 codes already taken the create gives up with a message, which
                // Transact returns as RolledBack.
                if (Attempt > 1000) {
                    AError = TServiceStoreText::tr("No event code could be assigned.");
                    return false;
                }
                AEvent.SetID(NewEventCode());
            }
            // AAlso runs in the same transaction before the insert, so its false undoes the create
            // as a whole.
            if (!(!AAlso || AAlso(S)) || !InsertEvent(S, AEvent, QuestionSha))
                return false;
            // With a card token the new row is at once marked pending with the token and request
            // key, so LoadEvent cannot see it before its charge completes it.
            return ACardToken.isEmpty() ||
                   S.Exec(
                       "UPDATE events SET state = 'pending', card_token = ?, request_key = ? WHERE code = ?",
                       {ACardToken, ARequestKey, TDO_Event::NormalizeID(AEvent.ID())});
        },
        AError);
}

TServiceStore::TOutcome
TServiceStore::CompletePendingEvent(const QString &AID, const std::function<void(TDO_Event &)> &AFinish,
                                    const std::function<bool(TServiceSqlSession &)> &AAlso, QString &AError) {
    // Locks the pending row, lets AFinish change the record, writes it back and marks it ready,
    // all in one transaction with AAlso.
    const QString ID = TDO_Event::NormalizeID(AID);
    return Transact(
        true,
        [&](TServiceSqlSession &S) {
            std::vector<TSqlRow> Rows;
            const QByteArray Sql =
                QByteArray("SELECT record FROM events WHERE code = ? AND state = 'pending'") +
                FDatabase->ForUpdate();
            // The record is read from the row, so AFinish sees it without students or question
            // bytes; the students' rows are left as they are.
            TDO_Event Bare;
            if (!S.Exec(Sql.constData(), {ID}, &Rows))
                return false;
            // A row that is missing, already ready or unreadable gives a message and a false
            // without SQL error, so the outcome is RolledBack.
            if (Rows.empty() || !ReadRecord(TSql::Bytes(Rows[0][0]), Bare)) {
                AError = TServiceStoreText::tr("The event %1 is not pending.").arg(ID);
                return false;
            }
            AFinish(Bare);
            const QByteArray Record = RecordBytes(Bare);
            // The version is not raised here; the state change alone makes the event visible to
            // LoadEvent.
            return !Record.isEmpty() &&
                   S.Exec("UPDATE events SET state = 'ready', record = ?, updated_ms = ? WHERE code = ?",
                          {Record, NowMs(), ID}) &&
                   (!AAlso || AAlso(S));
        },
        AError);
}

// Removes an event only while still pending; a missing or ready event commits without change, so
// the result is true for it too.
bool TServiceStore::DeletePendingEvent(const QString &AID) {
    const QString ID = TDO_Event::NormalizeID(AID);
    QString Error;
    return Transact(
               true,
               [&](TServiceSqlSession &S) {
                   std::vector<TSqlRow> Rows;
                   const QByteArray Sql =
                       QByteArray("SELECT 1 FROM events WHERE code = ? AND state = 'pending'") +
                       FDatabase->ForUpdate();
                   if (!S.Exec(Sql.constData(), {ID}, &Rows))
                       return false;
                   if (Rows.empty())
                       return true;
                   // The students' rows go with the event; the question's file is left for the
                   // sweep.
                   return S.Exec("DELETE FROM students WHERE event_code = ?", {ID}) &&
                          S.Exec("DELETE FROM events WHERE code = ? AND state = 'pending'", {ID});
               },
               Error) == TOutcome::Committed;
}

// With a request key, the pending events of that request are listed whatever their age; without
// one, those not updated for AOlderThanMs milliseconds. A failed read gives an empty list.
std::vector<TServiceStore::TPendingEvent> TServiceStore::PendingEvents(qint64 AOlderThanMs,
                                                                       const QString &ARequestKey) {
    std::vector<TSqlRow> Rows;
    QString Error;
    Transact(
        false,
        [&](TServiceSqlSession &S) {
            // The LEFT JOIN keeps events with no charge on their token; the charge columns are
            // then NULL.
            if (!ARequestKey.isEmpty())
                return S.Exec("SELECT e.code, e.request_key, c.id, c.reply, c.refunded FROM events e "
                              "LEFT JOIN charges c ON c.token = e.card_token "
                              "WHERE e.state = 'pending' AND e.request_key = ?",
                              {ARequestKey}, &Rows);
            return S.Exec("SELECT e.code, e.request_key, c.id, c.reply, c.refunded FROM events e "
                          "LEFT JOIN charges c ON c.token = e.card_token "
                          "WHERE e.state = 'pending' AND e.updated_ms < ?",
                          {NowMs() - AOlderThanMs}, &Rows);
        },
        Error);
    std::vector<TPendingEvent> Result;
    for (const TSqlRow &Row : Rows) {
        TPendingEvent Pending;
        Pending.Code = TSql::Text(Row[0]);
        Pending.RequestKey = TSql::Text(Row[1]);
        // Charged only when a charge row exists and nothing of it was refunded: a charge with 500
        // given back counts as not charged.
        Pending.Charged = !TSql::IsNull(Row[2]) && TSql::Int(Row[4]) == 0;
        Pending.ChargeReply = TSql::Bytes(Row[3]);
        Result.push_back(Pending);
    }
    return Result;
}

// A new row starts at version 1 and in the default state 'ready'; question_size is taken from the
// event's bytes, so the event passed must still hold them.
bool TServiceStore::InsertEvent(TServiceSqlSession &ASession, const TDO_Event &AEvent,
                                const QString &AQuestionSha256) {
    const QByteArray Record = EventRowRecord(AEvent);
    if (Record.isEmpty())
        return false;
    return ASession.Exec(
               "INSERT INTO events (code, version, record, question_sha256, question_size, created_ms, "
               "updated_ms) VALUES (?, 1, ?, ?, ?, ?, ?)",
               {TDO_Event::NormalizeID(AEvent.ID()), Record, AQuestionSha256,
                qint64(AEvent.Covid19().ResourceFileData().size()), AEvent.CreatedUTC().MSecs(), NowMs()}) &&
           InsertStudents(ASession, AEvent);
}

// Raises the version by one and rewrites every student row from the event passed, stamps included.
bool TServiceStore::ReplaceEvent(TServiceSqlSession &ASession, const TDO_Event &AEvent,
                                 const QString &AQuestionSha256) {
    const QString ID = TDO_Event::NormalizeID(AEvent.ID());
    const QByteArray Record = EventRowRecord(AEvent);
    if (Record.isEmpty())
        return false;
    return ASession.Exec(
               "UPDATE events SET record = ?, question_sha256 = ?, question_size = ?, "
               "version = version + 1, updated_ms = ? WHERE code = ?",
               {Record, AQuestionSha256, qint64(AEvent.Covid19().ResourceFileData().size()), NowMs(), ID}) &&
           ASession.Exec("DELETE FROM students WHERE event_code = ?", {ID}) &&
           InsertStudents(ASession, AEvent);
}

// The stamp is written only while it is 0, so the first check-out wins; the read-back gives ANow
// on the first call and the earlier stamp on any later one.
bool TServiceStore::CheckOutStudent(const QString &AEventID, const QString &AStudentID, TDateTime ANow,
                                    TDateTime &AStamp) {
    const QString ID = TDO_Event::NormalizeID(AEventID);
    std::vector<TSqlRow> Rows;
    QString Error;
    const TOutcome Outcome = Transact(
        true,
        [&](TServiceSqlSession &S) {
            return S.Exec("UPDATE students SET checked_out_ms = ? WHERE event_code = ? AND id_key = ? AND "
                          "checked_out_ms = 0",
                          {ANow.MSecs(), ID, StudentKey(AStudentID)}) &&
                   S.Exec("SELECT checked_out_ms FROM students WHERE event_code = ? AND id_key = ?",
                          {ID, StudentKey(AStudentID)}, &Rows);
        },
        Error);
    // No row means the student is not on that event; false is returned then, as on any failed
    // transaction.
    if (Outcome != TOutcome::Committed || Rows.empty())
        return false;
    AStamp = TDateTime::FromMSecs(TSql::Int(Rows[0][0]));
    return true;
}

// Three of 24 letters then three of 8 digits, such as "KPX472": 24^3 × 8^3 = 7,077,888 possible
// codes.
QString TServiceStore::NewEventCode() {
    // Letters and digits that cannot be mistaken for one another when read aloud or typed.
    static const char Letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char Digits[] = "23456789";
    // sizeof minus one leaves out the terminating NUL, so bounded draws only real characters.
    auto *Random = QRandomGenerator::system();
    QString Code;
    for (int i = 0; i < 3; ++i)
        Code += QLatin1Char(Letters[Random->bounded(int(sizeof(Letters) - 1))]);
    for (int i = 0; i < 3; ++i)
        Code += QLatin1Char(Digits[Random->bounded(int(sizeof(Digits) - 1))]);
    return Code;
}

// ---------------------------------------------------------------------------------------------------------------
// Files

QString TServiceStore::FilePath(const QString &ASha256) const {
    // Two characters of fan-out keep each folder small.
    return FilesFolder() + ASha256.left(2) + QLatin1Char('/') + ASha256;
}

// The temporary sits in the files folder itself, named ".tmp" plus 64 random bits in hex; O_EXCL
// refuses a name that already exists, and -1 comes back with a message on any failure.
int TServiceStore::OpenNewFile(QByteArray &ATemporary, QString &AError) {
    const QString Folder = FilesFolder();
    if (!QDir().mkpath(Folder)) {
        AError = TServiceStoreText::tr("Cannot create the folder for %1.").arg(Folder);
        return -1;
    }
    // The ".tmp" in the name and the name not being a digest are how SweepFiles recognises a
    // temporary left behind.
    ATemporary =
        QFile::encodeName(Folder) + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const int Fd = ::open(ATemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (Fd < 0)
        AError = TServiceStoreText::tr("Cannot write %1: %2")
                     .arg(QFile::decodeName(ATemporary), QString::fromLocal8Bit(strerror(errno)));
    return Fd;
}

// Bytes with this digest stored before are kept and the temporary dropped; otherwise the temporary
// is renamed into its two-character subfolder, so the digest's name appears only with all its
// bytes in place.
bool TServiceStore::PlaceNewFile(const QByteArray &ATemporary, const QString &ASha256, QString &AError) {
    const QString Path = FilePath(ASha256);
    const QByteArray Native = QFile::encodeName(Path);
    // The same bytes stored before: kept, and touched so a sweep running now leaves them.
    if (::utimensat(AT_FDCWD, Native.constData(), nullptr, 0) == 0) {
        ::unlink(ATemporary.constData());
        return true;
    }
    if (QDir().mkpath(QFileInfo(Path).absolutePath()) &&
        ::rename(ATemporary.constData(), Native.constData()) == 0)
        return true;
    AError = TServiceStoreText::tr("Cannot write %1: %2").arg(Path, QString::fromLocal8Bit(strerror(errno)));
    ::unlink(ATemporary.constData());
    return false;
}

// Stores bytes under their own digest, so the same answer stored twice is one file; the temporary
// is written, synced to disk and only then renamed into place.
bool TServiceStore::PutFile(const QByteArray &ABytes, QString &ASha256, QString &AError) {
    ASha256 = QString::fromLatin1(THash_SHA256::Hex(ABytes)).toLower();
    // The same bytes stored before are not written again; a new modification time tells a sweep running now
    // that a row is coming.
    if (::utimensat(AT_FDCWD, QFile::encodeName(FilePath(ASha256)).constData(), nullptr, 0) == 0)
        return true;
    QByteArray Temporary;
    const int Fd = OpenNewFile(Temporary, AError);
    if (Fd < 0)
        return false;
    // errno is kept before close, which could change it, so the message names the write's own
    // error.
    const bool Written = WriteAll(Fd, ABytes.constData(), ABytes.size()) && ::fdatasync(Fd) == 0;
    const int WriteErrno = errno;
    ::close(Fd);
    if (!Written) {
        AError = TServiceStoreText::tr("Cannot write %1: %2")
                     .arg(FilePath(ASha256), QString::fromLocal8Bit(strerror(WriteErrno)));
        ::unlink(Temporary.constData());
        return false;
    }
    return PlaceNewFile(Temporary, ASha256, AError);
}

namespace {
// Base64 text is decoded in pieces of about this many characters, which stay in the cache while they are
// hashed and written.
constexpr qsizetype Base64PieceChars = 64 * 1024;
} // namespace

// Decodes, hashes and writes the text piece by piece, so the whole decoded file is never held in
// memory. Stored gives the digest and the decoded size in ABytes; NotBase64 leaves AError
// untouched; Failed sets it.
TServiceStore::TPutResult TServiceStore::PutBase64File(QByteArrayView AText, QString &ASha256, qint64 &ABytes,
                                                       QString &AError) {
    ABytes = 0;
    QByteArray Temporary;
    const int Fd = OpenNewFile(Temporary, AError);
    if (Fd < 0)
        return TPutResult::Failed;
    THash_SHA256 Hash;
    TPutResult Result = TPutResult::Stored;
    int Errno = 0;
    QByteArray Piece;
    for (qsizetype At = 0; At < AText.size() && Result == TPutResult::Stored;) {
        // A piece ends at a line break, so it holds whole lines; each line must hold whole groups of four,
        // and only the last piece padding, or its bytes would not join the next piece's.
        qsizetype End = AText.size();
        // Text of 200,000 characters is cut at the first line break at or after character 65,536,
        // and so on; when no break follows, the rest is decoded as one piece.
        if (End - At > Base64PieceChars) {
            const auto *Break = static_cast<const char *>(
                std::memchr(AText.data() + At + Base64PieceChars, '\n', size_t(End - At - Base64PieceChars)));
            if (Break)
                End = Break - AText.data() + 1;
        }
        const QByteArrayView Text = AText.sliced(At, End - At);
        bool Padded = false;
        // Padding may close only the last piece: an "=" in an earlier piece would leave bytes that
        // cannot join the next piece's, so the text is refused.
        if (!TBase64::DecodeWholeLines(Text.data(), size_t(Text.size()), Piece, &Padded) ||
            (Padded && End < AText.size())) {
            Result = TPutResult::NotBase64;
            break;
        }
        Hash.Add(Piece);
        // A failed write stops the loop through its condition after this piece.
        if (!WriteAll(Fd, Piece.constData(), Piece.size())) {
            Errno = errno;
            Result = TPutResult::Failed;
        }
        ABytes += Piece.size();
        At = End;
    }
    // Text that decodes to no bytes, an empty text among them, is refused like text that is not
    // Base64.
    if (Result == TPutResult::Stored && ABytes == 0)
        Result = TPutResult::NotBase64;
    if (Result == TPutResult::Stored && ::fdatasync(Fd) != 0) {
        Errno = errno;
        Result = TPutResult::Failed;
    }
    ::close(Fd);
    // The digest comes from the hash of the decoded bytes, so the file is named as PutFile would
    // name the same bytes.
    if (Result == TPutResult::Stored) {
        ASha256 = QString::fromLatin1(Hash.HexResult());
        return PlaceNewFile(Temporary, ASha256, AError) ? TPutResult::Stored : TPutResult::Failed;
    }
    ::unlink(Temporary.constData());
    if (Result == TPutResult::Failed)
        AError = TServiceStoreText::tr("Cannot write %1: %2")
                     .arg(QFile::decodeName(Temporary), QString::fromLocal8Bit(strerror(Errno)));
    return Result;
}

// Only a digest-shaped name is opened, so the path cannot leave the files folder.
bool TServiceStore::ReadFile(const QString &ASha256, QByteArray &ABytes) const {
    if (!IsHexDigest(ASha256))
        return false;
    QFile File(FilePath(ASha256));
    if (!File.open(QIODevice::ReadOnly))
        return false;
    ABytes = File.readAll();
    return File.error() == QFileDevice::NoError;
}

// Files modified within AMinAgeSeconds are skipped, which is why PutFile and PlaceNewFile touch a
// file that a row is about to name. Returns the count of files removed.
int TServiceStore::SweepFiles(qint64 AMinAgeSeconds) {
    int Removed = 0;
    const QDateTime Cutoff = QDateTime::currentDateTimeUtc().addSecs(-AMinAgeSeconds);
    QDirIterator It(FilesFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QFileInfo Info = It.fileInfo();
        if (Info.lastModified().toUTC() > Cutoff)
            continue;
        const QString Name = Info.fileName();
        // A temporary left by a crash names nothing.
        if (!IsHexDigest(Name)) {
            if (Name.contains(QLatin1String(".tmp")))
                Removed += QFile::remove(Path);
            continue;
        }
        bool Named = true;
        QString Error;
        // A failed query leaves Named true, so a file is kept whenever it cannot be shown unnamed.
        Transact(
            false,
            [&](TServiceSqlSession &S) {
                std::vector<TSqlRow> Rows;
                // A digest is named by an answer's row or by an event's question, pending events
                // included.
                if (!S.Exec("SELECT 1 FROM uploads WHERE file_sha256 = ? UNION ALL "
                            "SELECT 1 FROM events WHERE question_sha256 = ?",
                            {Name, Name}, &Rows))
                    return false;
                Named = !Rows.empty();
                return true;
            },
            Error);
        if (!Named)
            Removed += QFile::remove(Path);
    }
    return Removed;
}

// ---------------------------------------------------------------------------------------------------------------
// Uploads

bool TServiceStore::ListUploads(const QString &AEventID, TDO_UploadedFiles &AUploads) {
    // Appends to what AUploads already holds; rows come in the database's order, as no ORDER BY is
    // given.
    const QString ID = TDO_Event::NormalizeID(AEventID);
    std::vector<TSqlRow> Rows;
    QString Error;
    const TOutcome Outcome = Transact(
        false,
        [&](TServiceSqlSession &S) {
            return S.Exec(
                "SELECT student_id, protected_info, copy_number, filename, created_ms, checked_out_ms, "
                "submit_due_ms FROM uploads WHERE event_code = ?",
                {ID}, &Rows);
        },
        Error);
    if (Outcome != TOutcome::Committed)
        return false;
    AUploads.reserve(AUploads.size() + Rows.size());
    for (const TSqlRow &Row : Rows) {
        auto Upload = std::make_unique<TDO_UploadedFile>();
        ReadUploadRow(Row, ID, *Upload);
        AUploads.push_back(std::move(Upload));
    }
    return true;
}

bool TServiceStore::LoadUpload(const QString &AEventID, const QString &AStudentID,
                               const QString &AProtectedInfo, int ACopyNumber, TDO_UploadedFile &AStored) {
    const QString ID = TDO_Event::NormalizeID(AEventID);
    std::vector<TSqlRow> Rows;
    QString Error;
    Transact(
        false,
        [&](TServiceSqlSession &S) {
            // The student ID is trimmed and case-folded as the key, so spacing and case of the
            // request do not matter; a failed query leaves no rows and the result is false.
            return S.Exec(
                "SELECT student_id, protected_info, copy_number, filename, created_ms, checked_out_ms, "
                "submit_due_ms, file_sha256 FROM uploads WHERE event_code = ? AND student_key = ? AND "
                "copy_number = ?",
                {ID, StudentKey(TrimLineText(AStudentID)), qint64(ACopyNumber)}, &Rows);
        },
        Error);
    // The copy number belongs to the student; the protected information must match as well, as the stored
    // name of each answer always required.
    for (const TSqlRow &Row : Rows) {
        // The protected information must match exactly after trimming, or the copy is not given
        // out.
        if (TSql::Text(Row[1]) != TrimLineText(AProtectedInfo))
            continue;
        QByteArray Data;
        // A row whose file cannot be read makes the load fail rather than return a record without
        // bytes.
        if (!ReadFile(TSql::Text(Row[7]), Data))
            return false;
        // The record is reset first, so nothing of an earlier use survives in fields the row does
        // not set.
        AStored.Initialize();
        ReadUploadRow(Row, ID, AStored);
        AStored.SetFileData(Data);
        return true;
    }
    return false;
}

bool TServiceStore::StudentsWithUploads(TServiceSqlSession &ASession, const QString &AEventID,
                                        QStringList &AStudentIDs) {
    std::vector<TSqlRow> Rows;
    // DISTINCT works on the ID as stored, so two spellings differing only in case are both listed;
    // the IDs are appended to what the list holds.
    if (!ASession.Exec("SELECT DISTINCT student_id FROM uploads WHERE event_code = ?",
                       {TDO_Event::NormalizeID(AEventID)}, &Rows))
        return false;
    for (const TSqlRow &Row : Rows)
        AStudentIDs.append(TSql::Text(Row[0]));
    return true;
}

// A failed query counts as 0.
int TServiceStore::UploadCount(const QString &AEventID, const QString &AStudentID) {
    std::vector<TSqlRow> Rows;
    QString Error;
    Transact(
        false,
        [&](TServiceSqlSession &S) {
            return S.Exec("SELECT COUNT(*) FROM uploads WHERE event_code = ? AND student_key = ?",
                          {TDO_Event::NormalizeID(AEventID), StudentKey(AStudentID)}, &Rows);
        },
        Error);
    return Rows.empty() ? 0 : int(TSql::Int(Rows[0][0]));
}

// The event's row is locked first, so two uploads of one student take turns counting. Example:
// copies 1 and 2 stored, limit 3: Count 2, Highest 2, the new copy gets 3; with limit 2 the
// callback refuses and the result is LimitReached.
TServiceStore::TUploadResult TServiceStore::AddUpload(TDO_UploadedFile &AUpload, const QString &ASha256,
                                                      qint64 AFileSize, int ACountLimit,
                                                      const std::function<bool(TServiceSqlSession &)> &AAlso,
                                                      QString &AError) {
    const QString ID = TDO_Event::NormalizeID(AUpload.EventID());
    const QString Key = StudentKey(AUpload.StudentID());
    bool LimitReached = false;
    const TOutcome Outcome = Transact(
        true,
        [&](TServiceSqlSession &S) {
            // The event's row is the lock two uploads of one student meet at; the key catches the rest.
            std::vector<TSqlRow> Rows;
            const QByteArray Lock =
                QByteArray("SELECT version FROM events WHERE code = ?") + FDatabase->ForUpdate();
            if (!S.Exec(Lock.constData(), {ID}, &Rows))
                return false;
            if (!S.Exec(
                    "SELECT COUNT(*), COALESCE(MAX(copy_number), 0) FROM uploads WHERE event_code = ? AND "
                    "student_key = ?",
                    {ID, Key}, &Rows))
                return false;
            const qint64 Count = Rows.empty() ? 0 : TSql::Int(Rows[0][0]);
            const qint64 Highest = Rows.empty() ? 0 : TSql::Int(Rows[0][1]);
            // The refusal has no SQL error, so Transact returns RolledBack; LimitReached is what
            // tells it from a failure.
            LimitReached = Count >= ACountLimit;
            if (LimitReached)
                return false;
            // Highest plus one, not count plus one, so a copy number is never reused while higher
            // ones exist.
            AUpload.SetCopyNumber(qint32(Highest + 1));
            // A copy number taken by another upload at the same moment fails at the primary key;
            // AAlso joins the same transaction.
            return S.Exec("INSERT INTO uploads (event_code, student_key, copy_number, student_id, "
                          "protected_info, "
                          "filename, created_ms, checked_out_ms, submit_due_ms, file_size, file_sha256) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {ID, Key, qint64(AUpload.CopyNumber()), AUpload.StudentID(),
                           AUpload.ProtectedInfo(), AUpload.Filename(), AUpload.CreatedUTC().MSecs(),
                           AUpload.CheckedOutUTC().MSecs(), AUpload.SubmitDueUTC().MSecs(), AFileSize,
                           ASha256}) &&
                   (!AAlso || AAlso(S));
        },
        AError);
    if (Outcome == TOutcome::Committed)
        return TUploadResult::Stored;
    return LimitReached ? TUploadResult::LimitReached : TUploadResult::Failed;
}

// ---------------------------------------------------------------------------------------------------------------
// Coupons

bool TServiceStore::LoadCoupon(TServiceSqlSession &ASession, const QString &ACode, TDO_Coupon_Entry &AEntry,
                               bool AForUpdate) {
    // The uses_remaining column overrides the record's value, so the column is what holds the
    // count.
    const QString Code = TDO_CouponCode::NormalizeCode(ACode);
    std::vector<TSqlRow> Rows;
    const QByteArray Sql = QByteArray("SELECT record, uses_remaining FROM coupons WHERE code = ?") +
                           (AForUpdate ? FDatabase->ForUpdate() : "");
    if (Code.isEmpty() || !ASession.Exec(Sql.constData(), {Code}, &Rows) || Rows.empty() ||
        !ReadRecord(TSql::Bytes(Rows[0][0]), AEntry))
        return false;
    AEntry.SetUsesRemaining(qint32(TSql::Int(Rows[0][1])));
    return true;
}

// Inserts the coupon or replaces both columns of an existing one in one statement; an empty code
// or a failed save gives false without a query.
bool TServiceStore::SaveCoupon(TServiceSqlSession &ASession, const TDO_Coupon_Entry &AEntry) {
    const QString Code = TDO_CouponCode::NormalizeCode(AEntry.CouponCode().Code());
    const QByteArray Record = RecordBytes(AEntry);
    return !Code.isEmpty() && !Record.isEmpty() &&
           ASession.Exec(
               "INSERT INTO coupons (code, uses_remaining, record) VALUES (?, ?, ?) ON CONFLICT (code) "
               "DO UPDATE SET uses_remaining = excluded.uses_remaining, record = excluded.record",
               {Code, qint64(AEntry.UsesRemaining()), Record});
}

// An empty token gives false without a query.
bool TServiceStore::LoadTransaction(TServiceSqlSession &ASession, const QString &AToken,
                                    TDO_Coupon_Transaction &AStored, bool AForUpdate) {
    std::vector<TSqlRow> Rows;
    const QByteArray Sql = QByteArray("SELECT record FROM coupon_transactions WHERE token = ?") +
                           (AForUpdate ? FDatabase->ForUpdate() : "");
    return !AToken.isEmpty() && ASession.Exec(Sql.constData(), {AToken}, &Rows) && !Rows.empty() &&
           ReadRecord(TSql::Bytes(Rows[0][0]), AStored);
}

// redeemed is 1 exactly when the transaction has redeemed notes; DeleteUnredeemedTransactions
// keeps every row with 1.
bool TServiceStore::SaveTransaction(TServiceSqlSession &ASession,
                                    const TDO_Coupon_Transaction &ATransaction) {
    const QByteArray Record = RecordBytes(ATransaction);
    return !ATransaction.Token().isEmpty() && !Record.isEmpty() &&
           ASession.Exec(
               "INSERT INTO coupon_transactions (token, coupon_code, created_ms, redeemed, record) "
               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (token) DO UPDATE SET redeemed = excluded.redeemed, "
               "created_ms = excluded.created_ms, "
               "record = excluded.record",
               {ATransaction.Token(), TDO_CouponCode::NormalizeCode(ATransaction.CouponCode().Code()),
                ATransaction.CreatedUTC().MSecs(), qint64(ATransaction.RedeemedNotes().isEmpty() ? 0 : 1),
                Record});
}

// Hours become milliseconds: 24 hours is 86,400,000 ms before now.
void TServiceStore::DeleteOldRequestKeys(qint64 AHours) {
    QString Error;
    Transact(
        true,
        [&](TServiceSqlSession &S) {
            return S.Exec("DELETE FROM idempotency WHERE created_ms < ?", {NowMs() - AHours * 3600 * 1000});
        },
        Error);
}

// Only transactions never redeemed and created before the cutoff are deleted.
void TServiceStore::DeleteUnredeemedTransactions(TDateTime ACutoff) {
    QString Error;
    Transact(
        true,
        [&](TServiceSqlSession &S) {
            return S.Exec("DELETE FROM coupon_transactions WHERE redeemed = 0 AND created_ms < ?",
                          {ACutoff.MSecs()});
        },
        Error);
}

// ---------------------------------------------------------------------------------------------------------------
// The older layout

bool TServiceStore::ImportFolder(const QString &AFolder, QString &AReport, QString &AError) {
    // Reads events/<code>/<code>.xml with its answers, then coupons and coupon transactions. Each
    // event commits in its own transaction after its files are stored, and any failure ends the
    // import with the events committed so far in place. Rows of a code are deleted before they are
    // inserted, so a second import replaces them.
    int Events = 0, Uploads = 0, Coupons = 0, Transactions = 0;
    const QDir EventsDir(AFolder + QStringLiteral("/events"));
    for (const QString &Code : EventsDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString EventPath = EventsDir.filePath(Code + QLatin1Char('/') + Code + QStringLiteral(".xml"));
        TDO_Event Event;
        if (!QFileInfo::exists(EventPath))
            continue; // a code reserved by a create that never completed
        // The folder's name must be the record's normalised code, or the import stops.
        if (!Event.LoadFrom_File(EventPath, StartCode()) || TDO_Event::NormalizeID(Event.ID()) != Code) {
            AError =
                TServiceStoreText::tr("Cannot import %1: not a readable event of this code.").arg(EventPath);
            return false;
        }
        QString QuestionSha;
        if (!PutFile(Event.Covid19().ResourceFileData(), QuestionSha, AError))
            return false;
        // The older store kept uploads by name; each record says whose it is.
        struct TFound {
            std::unique_ptr<TDO_UploadedFile> Upload;
            QString Sha256;
        };
        std::vector<TFound> Found;
        const QDir UploadDir(EventsDir.filePath(Code + QStringLiteral("/UploadedDocs")));
        for (const QString &Name :
             UploadDir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden)) {
            auto Upload = std::make_unique<TDO_UploadedFile>();
            if (!Upload->LoadFrom_File(UploadDir.filePath(Name), StartCode())) {
                AError = TServiceStoreText::tr("Cannot import %1: not a readable answer file.")
                             .arg(UploadDir.filePath(Name));
                return false;
            }
            QString Sha;
            QByteArray Back;
            // Checked as stored: the bytes read back give the digest the record's bytes gave.
            if (!PutFile(Upload->FileData(), Sha, AError))
                return false;
            // The file is read back and hashed again; a digest that differs stops the import
            // before any row names the file.
            if (!ReadFile(Sha, Back) || QString::fromLatin1(THash_SHA256::Hex(Back)).toLower() != Sha) {
                AError = TServiceStoreText::tr("Cannot import %1: the stored copy does not match.")
                             .arg(UploadDir.filePath(Name));
                return false;
            }
            Found.push_back({std::move(Upload), Sha});
        }
        const TOutcome Outcome = Transact(
            true,
            [&](TServiceSqlSession &S) {
                // Deletes the event and its students first, so the event's rows come only from
                // this import.
                if (!S.Exec("DELETE FROM students WHERE event_code = ?", {Code}) ||
                    !S.Exec("DELETE FROM events WHERE code = ?", {Code}) ||
                    !InsertEvent(S, Event, QuestionSha))
                    return false;
                for (const TFound &Item : Found) {
                    const TDO_UploadedFile &U = *Item.Upload;
                    // Each answer replaces any row with its student key and copy number, so two
                    // files sharing both leave one row.
                    if (!S.Exec("DELETE FROM uploads WHERE event_code = ? AND student_key = ? AND "
                                "copy_number = ?",
                                {Code, StudentKey(U.StudentID()), qint64(U.CopyNumber())}) ||
                        !S.Exec(
                            "INSERT INTO uploads (event_code, student_key, copy_number, student_id, "
                            "protected_info, filename, created_ms, checked_out_ms, submit_due_ms, file_size, "
                            "file_sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {Code, StudentKey(U.StudentID()), qint64(U.CopyNumber()), U.StudentID(),
                             U.ProtectedInfo(), U.Filename(), U.CreatedUTC().MSecs(),
                             U.CheckedOutUTC().MSecs(), U.SubmitDueUTC().MSecs(), qint64(U.FileData().size()),
                             Item.Sha256}))
                        return false;
                }
                // Every answer file found is a row now.
                std::vector<TSqlRow> Rows;
                if (!S.Exec("SELECT COUNT(*) FROM uploads WHERE event_code = ?", {Code}, &Rows))
                    return false;
                // Fewer rows than files means answer files shared a student key and copy number:
                // with 3 files and 2 rows the import stops, rather than lose an answer unseen.
                if (TSql::Int(Rows[0][0]) < qint64(Found.size())) {
                    AError = TServiceStoreText::tr("Cannot import the answers of %1: %2 files, %3 rows.")
                                 .arg(Code)
                                 .arg(Found.size())
                                 .arg(TSql::Int(Rows[0][0]));
                    return false;
                }
                return true;
            },
            AError);
        if (Outcome != TOutcome::Committed) {
            if (AError.isEmpty())
                AError = TServiceStoreText::tr("Cannot import the event %1.").arg(Code);
            return false;
        }
        ++Events;
        Uploads += int(Found.size());
    }

    const QDir CouponsDir(AFolder + QStringLiteral("/coupons"));
    // Files that do not load as coupons are skipped; each coupon is saved in its own transaction.
    for (const QString &Name : CouponsDir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        TDO_Coupon_Entry Entry;
        if (!Entry.LoadFrom_File(CouponsDir.filePath(Name), StartCode()))
            continue; // not a coupon: the older store read only entries by their own names
        if (Transact(
                true, [&](TServiceSqlSession &S) { return SaveCoupon(S, Entry); }, AError) !=
            TOutcome::Committed)
            return false;
        ++Coupons;
    }
    const QDir TransactionsDir(AFolder + QStringLiteral("/coupons/transactions"));
    // Transactions load from the coupons folder's own subfolder, skipped and saved one by one as
    // the coupons are.
    for (const QString &Name : TransactionsDir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        TDO_Coupon_Transaction Transaction;
        if (!Transaction.LoadFrom_File(TransactionsDir.filePath(Name), StartCode()))
            continue;
        if (Transact(
                true, [&](TServiceSqlSession &S) { return SaveTransaction(S, Transaction); }, AError) !=
            TOutcome::Committed)
            return false;
        ++Transactions;
    }
    // The counts are of records imported in this run.
    AReport =
        TServiceStoreText::tr("Imported from %1: %2 events, %3 answer files (each checked by SHA-256), %4 "
                              "coupons, %5 coupon transactions.")
            .arg(AFolder)
            .arg(Events)
            .arg(Uploads)
            .arg(Coupons)
            .arg(Transactions);
    return true;
}
