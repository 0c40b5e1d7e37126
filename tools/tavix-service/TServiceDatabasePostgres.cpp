#include "TServiceDatabasePostgres.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The translation context of this file's texts.
struct TServiceDatabasePostgresText {
    Q_DECLARE_TR_FUNCTIONS(TServiceDatabasePostgres)
};

struct TPgFinish {
    void operator()(PGconn *AConn) const { PQfinish(AConn); }
};
struct TPgClear {
    void operator()(PGresult *AResult) const { PQclear(AResult); }
};
using TPgConnection = std::unique_ptr<PGconn, TPgFinish>;
using TPgResult = std::unique_ptr<PGresult, TPgClear>;

// Type OIDs of the columns the service reads; fixed in PostgreSQL's catalogue.
constexpr Oid OidBool = 16;
constexpr Oid OidBytea = 17;
constexpr Oid OidName = 19;
constexpr Oid OidInt8 = 20;
constexpr Oid OidInt2 = 21;
constexpr Oid OidInt4 = 23;
constexpr Oid OidText = 25;
constexpr Oid OidOid = 26;
constexpr Oid OidUnknown = 705;
constexpr Oid OidBpchar = 1042;
constexpr Oid OidVarchar = 1043;
constexpr Oid OidNumeric = 1700;

// Rewritten statements kept; the service has a fixed set, so only statements built with values inlined
// could fill this, and then the cache starts over rather than grow.
constexpr std::size_t MaxCachedStatements = 1024;

// A statement as PostgreSQL takes it.
struct TPgStatement {
    // "?" rewritten to $1..$n.
    QByteArray Sql;
    int Params = 0;
    // More than one command (schema creation): only the simple protocol runs those.
    bool Several = false;
};

bool IsWordChar(char AChar) {
    const auto C = static_cast<unsigned char>(AChar);
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' ||
           C >= 0x80;
}

bool IsSpace(char AChar) {
    return AChar == ' ' || AChar == '\t' || AChar == '\n' || AChar == '\r' || AChar == '\f' || AChar == '\v';
}

// Finds where a quoted string, identifier, comment or dollar-quoted body starting at AAt ends (one past it),
// or returns AAt when nothing quoted starts there. "?" and ";" inside such spans are text, not syntax.
std::size_t QuotedEnd(std::string_view ASql, std::size_t AAt) {
    const std::size_t N = ASql.size();
    const char C = ASql[AAt];
    const char Next = AAt + 1 < N ? ASql[AAt + 1] : '\0';
    const bool AfterWord = AAt > 0 && IsWordChar(ASql[AAt - 1]);
    if (C == '\'' || C == '"') {
        // E'...' strings escape with backslashes; elsewhere a doubled quote reads as two adjacent spans,
        // which comes to the same.
        const bool Escapes = C == '\'' && AAt > 0 && (ASql[AAt - 1] == 'E' || ASql[AAt - 1] == 'e') &&
                             !(AAt > 1 && IsWordChar(ASql[AAt - 2]));
        std::size_t I = AAt + 1;
        while (I < N && ASql[I] != C)
            I += (Escapes && ASql[I] == '\\') ? 2 : 1;
        return qMin(I + 1, N);
    }
    if (C == '-' && Next == '-') {
        const std::size_t Eol = ASql.find('\n', AAt);
        return Eol == std::string_view::npos ? N : Eol + 1;
    }
    if (C == '/' && Next == '*') {
        // Block comments nest in PostgreSQL.
        int Depth = 0;
        std::size_t I = AAt;
        while (I + 1 < N) {
            if (ASql[I] == '/' && ASql[I + 1] == '*') {
                ++Depth;
                I += 2;
            } else if (ASql[I] == '*' && ASql[I + 1] == '/') {
                I += 2;
                if (--Depth == 0)
                    return I;
            } else {
                ++I;
            }
        }
        return N;
    }
    if (C == '$' && !AfterWord) {
        // $tag$ ... $tag$; "$1" is a parameter, since a tag cannot start with a digit.
        std::size_t I = AAt + 1;
        if (I < N && ASql[I] >= '0' && ASql[I] <= '9')
            return AAt;
        while (I < N && IsWordChar(ASql[I]))
            ++I;
        if (I >= N || ASql[I] != '$')
            return AAt;
        const std::string_view Tag = ASql.substr(AAt, I - AAt + 1);
        const std::size_t Close = ASql.find(Tag, I + 1);
        return Close == std::string_view::npos ? N : Close + Tag.size();
    }
    return AAt;
}

TPgStatement RewriteStatement(std::string_view ASql) {
    TPgStatement Out;
    Out.Sql.reserve(qsizetype(ASql.size()) + 8);
    bool Ended = false;
    std::size_t I = 0;
    while (I < ASql.size()) {
        const char C = ASql[I];
        const std::size_t End = QuotedEnd(ASql, I);
        if (End > I) {
            const bool Comment = C == '-' || C == '/';
            if (Ended && !Comment)
                Out.Several = true;
            Out.Sql.append(ASql.data() + I, qsizetype(End - I));
            I = End;
            continue;
        }
        if (C == '?') {
            Out.Sql.append('$').append(QByteArray::number(++Out.Params));
        } else {
            if (C == ';')
                Ended = true;
            else if (Ended && !IsSpace(C))
                Out.Several = true;
            Out.Sql.append(C);
        }
        ++I;
    }
    return Out;
}

// Hashes std::string keys and std::string_view lookups alike, so a lookup copies nothing.
struct TSqlTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view AText) const { return std::hash<std::string_view>{}(AText); }
};

// An idle connection has nothing to say: anything readable is the server closing it (a terminated backend
// sends its reason and hangs up), so such a connection is dropped before a statement finds out.
bool IsIdleHealthy(PGconn *AConn) {
    if (PQstatus(AConn) != CONNECTION_OK || PQtransactionStatus(AConn) != PQTRANS_IDLE)
        return false;
    pollfd Poll{};
    Poll.fd = PQsocket(AConn);
    Poll.events = POLLIN;
    return Poll.fd >= 0 && ::poll(&Poll, 1, 0) == 0;
}

// PostgreSQL's binary NUMERIC as an integer: SUM over BIGINT answers in NUMERIC, so it must read as one.
// False when it has a fraction or does not fit.
bool NumericToInt(const char *AData, int ALength, qint64 &AValue) {
    if (ALength < 8)
        return false;
    const auto Word = [AData](int AIndex) { return qFromBigEndian<quint16>(AData + 2 * AIndex); };
    const int Digits = qint16(Word(0));
    const int Weight = qint16(Word(1));
    const quint16 Sign = Word(2);
    if ((Sign != 0x0000 && Sign != 0x4000) || Digits < 0 || ALength < 8 + 2 * Digits)
        return false;
    // Accumulates negatively, so the most negative value fits too. Digits are base 10000, the first one
    // worth 10000^Weight; trailing zero digits are left out.
    qint64 Value = 0;
    for (int I = 0; I < Digits; ++I) {
        const int Digit = Word(4 + I);
        if (Weight - I < 0) {
            if (Digit != 0)
                return false;
            continue;
        }
        if (__builtin_mul_overflow(Value, qint64(10000), &Value) ||
            __builtin_sub_overflow(Value, qint64(Digit), &Value))
            return false;
    }
    for (int I = Digits; I <= Weight; ++I)
        if (__builtin_mul_overflow(Value, qint64(10000), &Value))
            return false;
    if (Sign == 0x0000) {
        if (Value == std::numeric_limits<qint64>::min())
            return false;
        Value = -Value;
    }
    AValue = Value;
    return true;
}

enum class TPgColumnKind { ckInt, ckBool, ckNumeric, ckText, ckBytes, ckOther };

TPgColumnKind ColumnKind(Oid AType) {
    switch (AType) {
    case OidInt2:
    case OidInt4:
    case OidInt8:
    case OidOid:
        return TPgColumnKind::ckInt;
    case OidBool:
        return TPgColumnKind::ckBool;
    case OidNumeric:
        return TPgColumnKind::ckNumeric;
    case OidText:
    case OidVarchar:
    case OidBpchar:
    case OidName:
    case OidUnknown:
        return TPgColumnKind::ckText;
    case OidBytea:
        return TPgColumnKind::ckBytes;
    default:
        return TPgColumnKind::ckOther;
    }
}

// One cell of a binary result.
bool DecodeBinary(TPgColumnKind AKind, Oid AType, const char *AData, int ALength, TSqlValue &AValue) {
    switch (AKind) {
    case TPgColumnKind::ckInt:
        if (ALength == 2)
            AValue = qint64(qFromBigEndian<qint16>(AData));
        else if (ALength == 4)
            AValue = AType == OidOid ? qint64(qFromBigEndian<quint32>(AData))
                                     : qint64(qFromBigEndian<qint32>(AData));
        else if (ALength == 8)
            AValue = qFromBigEndian<qint64>(AData);
        else
            return false;
        return true;
    case TPgColumnKind::ckBool:
        if (ALength != 1)
            return false;
        AValue = qint64(AData[0] != 0);
        return true;
    case TPgColumnKind::ckNumeric: {
        qint64 Value = 0;
        if (!NumericToInt(AData, ALength, Value))
            return false;
        AValue = Value;
        return true;
    }
    case TPgColumnKind::ckText:
        AValue = QString::fromUtf8(AData, ALength);
        return true;
    case TPgColumnKind::ckBytes:
        AValue = QByteArray(AData, ALength);
        return true;
    case TPgColumnKind::ckOther:
        break;
    }
    return false;
}

} // namespace

// The connections and the rewritten statements, shared by the database and its sessions.
class TPgPool {
public:
    explicit TPgPool(QByteArray AAddress) : FAddress(std::move(AAddress)) {}

    TPgConnection Acquire(QString &AError);
    // Keeps a connection that is open and outside a transaction for the next session; drops any other.
    void Release(TPgConnection AConn);
    TPgStatement Statement(const char *ASql);

private:
    TPgConnection Connect(QString &AError) const;

    const QByteArray FAddress;
    QMutex FLock;
    QWaitCondition FReturned;
    std::vector<TPgConnection> FIdle;
    // Connections in the pool and held by sessions (and being opened).
    int FOpen = 0;

    std::shared_mutex FStatementsLock;
    std::unordered_map<std::string, TPgStatement, TSqlTextHash, std::equal_to<>> FStatements;
};

TPgConnection TPgPool::Connect(QString &AError) const {
    // Later keywords win: the address may set its own timeout, never the encoding the values are sent in.
    const char *const Keys[] = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding",
                                nullptr};
    const char *const Values[] = {"10", "tavix-service", FAddress.constData(), "UTF8", nullptr};
    TPgConnection Conn(PQconnectdbParams(Keys, Values, 1));
    if (!Conn) {
        AError = TServiceDatabasePostgresText::tr("Cannot make a PostgreSQL connection.");
        return {};
    }
    if (PQstatus(Conn.get()) != CONNECTION_OK) {
        AError = QString::fromUtf8(PQerrorMessage(Conn.get())).trimmed();
        return {};
    }
    // Notices ("already exists, skipping") are for people at a console, not the service's output.
    PQsetNoticeProcessor(
        Conn.get(), [](void *, const char *) {}, nullptr);
    return Conn;
}

TPgConnection TPgPool::Acquire(QString &AError) {
    QDeadlineTimer Deadline(TServiceDatabasePostgres::PoolWaitMs);
    QMutexLocker Lock(&FLock);
    for (;;) {
        while (!FIdle.empty()) {
            TPgConnection Conn = std::move(FIdle.back());
            FIdle.pop_back();
            if (IsIdleHealthy(Conn.get()))
                return Conn;
            --FOpen;
        }
        if (FOpen < TServiceDatabasePostgres::MaxConnections) {
            ++FOpen;
            Lock.unlock();
            TPgConnection Conn = Connect(AError);
            if (!Conn) {
                Lock.relock();
                --FOpen;
                FReturned.wakeOne();
            }
            return Conn;
        }
        if (!FReturned.wait(&FLock, Deadline)) {
            AError = TServiceDatabasePostgresText::tr("All %1 PostgreSQL connections stayed busy for %2 s.")
                         .arg(TServiceDatabasePostgres::MaxConnections)
                         .arg(TServiceDatabasePostgres::PoolWaitMs / 1000);
            return {};
        }
    }
}

void TPgPool::Release(TPgConnection AConn) {
    const bool Keep =
        AConn && PQstatus(AConn.get()) == CONNECTION_OK && PQtransactionStatus(AConn.get()) == PQTRANS_IDLE;
    if (!Keep)
        AConn.reset();
    QMutexLocker Lock(&FLock);
    if (Keep)
        FIdle.push_back(std::move(AConn));
    else
        --FOpen;
    FReturned.wakeOne();
}

TPgStatement TPgPool::Statement(const char *ASql) {
    const std::string_view Sql(ASql);
    {
        std::shared_lock Lock(FStatementsLock);
        const auto It = FStatements.find(Sql);
        if (It != FStatements.end())
            return It->second;
    }
    TPgStatement Statement = RewriteStatement(Sql);
    std::unique_lock Lock(FStatementsLock);
    if (FStatements.size() >= MaxCachedStatements)
        FStatements.clear();
    FStatements.emplace(std::string(Sql), Statement);
    return Statement;
}

namespace {

class TPgSession final : public TServiceSqlSession {
public:
    TPgSession(std::shared_ptr<TPgPool> APool, TPgConnection AConn)
        : FPool(std::move(APool)), FConn(std::move(AConn)) {}
    ~TPgSession() override {
        Rollback();
        FPool->Release(std::move(FConn));
    }
    TPgSession(const TPgSession &) = delete;
    TPgSession &operator=(const TPgSession &) = delete;

    // Both kinds begin alike: writers lock the rows they will change with ForUpdate().
    bool Begin(bool) override { return Command("BEGIN"); }
    bool Commit() override;
    void Rollback() override;
    bool Exec(const char *ASql, const std::vector<TSqlValue> &AParams = {},
              std::vector<TSqlRow> *ARows = nullptr) override;
    qint64 Changes() const override { return FChanges; }
    TSqlError LastError() const override { return FError; }
    QString LastErrorText() const override { return FErrorText; }

private:
    bool Command(const char *ASql) {
        TPgResult Result(PQexec(FConn.get(), ASql));
        return Collect(Result.get(), nullptr);
    }
    // Results come in binary: numbers and bytes arrive as they are stored, with no parsing or escaping.
    bool Collect(PGresult *AResult, std::vector<TSqlRow> *ARows);
    bool Fail(TSqlError AError, const QString &AText) {
        FError = AError;
        FErrorText = AText;
        return false;
    }
    bool FailWith(const PGresult *AResult);

    std::shared_ptr<TPgPool> FPool;
    TPgConnection FConn;
    qint64 FChanges = 0;
    TSqlError FError = TSqlError::seNone;
    QString FErrorText;
};

bool TPgSession::Commit() {
    switch (PQtransactionStatus(FConn.get())) {
    case PQTRANS_INTRANS:
        break;
    case PQTRANS_INERROR:
        // PostgreSQL would answer COMMIT with a silent rollback; the failed statement's error stands.
        Rollback();
        return false;
    case PQTRANS_IDLE:
        return Fail(TSqlError::seFailed, TServiceDatabasePostgresText::tr("No transaction to commit."));
    default:
        return Fail(TSqlError::seFailed, QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed());
    }
    TPgResult Result(PQexec(FConn.get(), "COMMIT"));
    if (!Collect(Result.get(), nullptr))
        return false;
    if (std::strcmp(PQcmdStatus(Result.get()), "ROLLBACK") == 0)
        return Fail(TSqlError::seFailed,
                    TServiceDatabasePostgresText::tr("The transaction was rolled back."));
    return true;
}

void TPgSession::Rollback() {
    const PGTransactionStatusType Status = PQtransactionStatus(FConn.get());
    if (Status == PQTRANS_INTRANS || Status == PQTRANS_INERROR) {
        TPgResult Result(PQexec(FConn.get(), "ROLLBACK"));
    }
}

bool TPgSession::Exec(const char *ASql, const std::vector<TSqlValue> &AParams, std::vector<TSqlRow> *ARows) {
    if (ARows)
        ARows->clear();
    const TPgStatement Statement = FPool->Statement(ASql);
    if (qsizetype(AParams.size()) != Statement.Params)
        return Fail(TSqlError::seFailed, TServiceDatabasePostgresText::tr(
                                             "The statement has %1 placeholders but %2 values were given.")
                                             .arg(Statement.Params)
                                             .arg(AParams.size()));
    if (Statement.Params == 0 && Statement.Several) {
        // Schema scripts: the simple protocol runs several commands but answers only in text, so rows are
        // read from single statements.
        if (ARows)
            return Fail(TSqlError::seFailed,
                        TServiceDatabasePostgresText::tr("Rows are read from single statements only."));
        TPgResult Result(PQexec(FConn.get(), Statement.Sql.constData()));
        return Collect(Result.get(), nullptr);
    }

    const int Count = Statement.Params;
    std::vector<QByteArray> Texts;
    Texts.reserve(AParams.size());
    std::vector<const char *> Values(AParams.size(), nullptr);
    std::vector<int> Lengths(AParams.size(), 0);
    std::vector<int> Formats(AParams.size(), 0);
    std::vector<Oid> Types(AParams.size(), 0);
    for (std::size_t I = 0; I < AParams.size(); ++I) {
        const TSqlValue &Param = AParams[I];
        if (const auto *Int = std::get_if<qint64>(&Param)) {
            // As text with no type: the server reads it as whatever the column or operator wants.
            Texts.push_back(QByteArray::number(*Int));
            Values[I] = Texts.back().constData();
        } else if (const auto *Text = std::get_if<QString>(&Param)) {
            Texts.push_back(Text->toUtf8());
            Values[I] = Texts.back().constData();
        } else if (const auto *Bytes = std::get_if<QByteArray>(&Param)) {
            if (Bytes->size() > INT_MAX)
                return Fail(TSqlError::seFailed, TServiceDatabasePostgresText::tr("A value is too large."));
            // Bytes go as they are, in binary, with no escaping on either side.
            Values[I] = Bytes->constData();
            Lengths[I] = int(Bytes->size());
            Formats[I] = 1;
            Types[I] = OidBytea;
        }
    }
    TPgResult Result(PQexecParams(FConn.get(), Statement.Sql.constData(), Count, Types.data(), Values.data(),
                                  Lengths.data(), Formats.data(), 1));
    return Collect(Result.get(), ARows);
}

bool TPgSession::Collect(PGresult *AResult, std::vector<TSqlRow> *ARows) {
    const ExecStatusType Status = AResult ? PQresultStatus(AResult) : PGRES_FATAL_ERROR;
    if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK && Status != PGRES_EMPTY_QUERY)
        return FailWith(AResult);
    FError = TSqlError::seNone;
    FErrorText.clear();
    // Only row changes count, as on SQLite: a SELECT leaves the last count as it was.
    const char *Command = PQcmdStatus(AResult);
    for (const char *Changing : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
        if (std::strncmp(Command, Changing, std::strlen(Changing)) == 0)
            FChanges = QByteArray(PQcmdTuples(AResult)).toLongLong();
    if (!ARows || Status != PGRES_TUPLES_OK)
        return true;

    const int Rows = PQntuples(AResult);
    const int Columns = PQnfields(AResult);
    std::vector<TPgColumnKind> Kinds(std::size_t(qMax(Columns, 0)));
    for (int C = 0; C < Columns; ++C)
        Kinds[std::size_t(C)] = ColumnKind(PQftype(AResult, C));
    ARows->reserve(std::size_t(Rows));
    for (int R = 0; R < Rows; ++R) {
        TSqlRow &Row = ARows->emplace_back(std::size_t(Columns));
        for (int C = 0; C < Columns; ++C) {
            if (PQgetisnull(AResult, R, C))
                continue;
            const char *Data = PQgetvalue(AResult, R, C);
            const int Length = PQgetlength(AResult, R, C);
            const TPgColumnKind Kind = Kinds[std::size_t(C)];
            if (!DecodeBinary(Kind, PQftype(AResult, C), Data, Length, Row[std::size_t(C)])) {
                ARows->clear();
                return Fail(TSqlError::seFailed,
                            TServiceDatabasePostgresText::tr(
                                "Column \"%1\" (type %2) does not read as an integer, text or bytes; cast it "
                                "to BIGINT, TEXT or BYTEA.")
                                .arg(QString::fromUtf8(PQfname(AResult, C)))
                                .arg(PQftype(AResult, C)));
            }
        }
    }
    return true;
}

bool TPgSession::FailWith(const PGresult *AResult) {
    const char *State = AResult ? PQresultErrorField(AResult, PG_DIAG_SQLSTATE) : nullptr;
    TSqlError Kind = TSqlError::seFailed;
    if (State && std::strcmp(State, "23505") == 0)
        Kind = TSqlError::seConflict;
    else if (State && (std::strcmp(State, "40001") == 0 || std::strcmp(State, "40P01") == 0))
        Kind = TSqlError::seRetry;
    const char *Primary = AResult ? PQresultErrorField(AResult, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *Detail = AResult ? PQresultErrorField(AResult, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    QString Text =
        Primary ? QString::fromUtf8(Primary) : QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed();
    if (Detail)
        Text += QStringLiteral(" (%1)").arg(QString::fromUtf8(Detail));
    return Fail(Kind, Text);
}

} // namespace

TServiceDatabasePostgres::TServiceDatabasePostgres(std::shared_ptr<TPgPool> APool)
    : FPool(std::move(APool)) {}

TServiceDatabasePostgres::~TServiceDatabasePostgres() = default;

std::unique_ptr<TServiceDatabase> TServiceDatabasePostgres::Open(const QString &AAddress, QString &AError) {
    auto Pool = std::make_shared<TPgPool>(AAddress.toUtf8());
    TPgConnection Conn = Pool->Acquire(AError);
    if (!Conn)
        return nullptr;
    Pool->Release(std::move(Conn));
    return std::unique_ptr<TServiceDatabase>(new TServiceDatabasePostgres(std::move(Pool)));
}

std::unique_ptr<TServiceSqlSession> TServiceDatabasePostgres::Session(QString &AError) {
    TPgConnection Conn = FPool->Acquire(AError);
    if (!Conn)
        return nullptr;
    return std::make_unique<TPgSession>(FPool, std::move(Conn));
}
