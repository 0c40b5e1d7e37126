#include "TServiceIdempotency.h"

#include "TServiceHttp.h"
#include "TServiceStore.h"

#include "crypto/THash_SHA256.h"
#include "crypto/TzovCryptoStreamTool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

namespace {

// The translation context of this file's texts.
struct TServiceIdempotencyText {
    Q_DECLARE_TR_FUNCTIONS(TServiceIdempotency)
};

thread_local QString CurrentKey;
// Set when the request the thread handles named its result in a transaction of its own.
thread_local bool ResultNamed = false;

// Replies larger than this are not kept whole: the requests that make them name their result instead.
constexpr qsizetype MaxKeptReply = 1024 * 1024;
// A repeat waits this long for the first to finish, then is told to come back.
constexpr qint64 MaxWaitMs = 60 * 1000;

bool UsableKey(const QString &AKey) {
    if (AKey.isEmpty() || AKey.size() > 200)
        return false;
    for (const QChar C : AKey)
        if (C.unicode() < 0x21 || C.unicode() > 0x7e)
            return false;
    return true;
}

// What identifies the request: its method, path and what its body says. An encrypted body is decrypted
// here and left on the request, so its handler does not decrypt it again.
QString Fingerprint(TServiceRequest &AReq, bool AEncryptedBody) {
    // A body that is not a container is fingerprinted as it came; its handler refuses it.
    if (AEncryptedBody)
        TServiceHttp::DecryptBody(AReq, TServiceStore::StartCode());
    THash_SHA256 Hash;
    Hash.Add(QByteArray::fromStdString(AReq.Method + ' ' + AReq.Path + '\n'));
    Hash.Add(AReq.Body);
    return QString::fromLatin1(Hash.HexResult());
}

} // namespace

TServiceIdempotency::TServiceIdempotency(TServiceStore &AStore) : FStore(AStore) {}

bool TServiceIdempotency::RecordResult(TServiceSqlSession &ASession, const QString &AReference) {
    return RecordResult(ASession, CurrentKey, AReference);
}

bool TServiceIdempotency::RecordResult(TServiceSqlSession &ASession, const QString &AKey,
                                       const QString &AReference) {
    if (AKey.isEmpty())
        return true;
    ResultNamed = true;
    return ASession.Exec("UPDATE idempotency SET result_ref = ?, updated_ms = ? WHERE idem_key = ?",
                         {AReference, QDateTime::currentMSecsSinceEpoch(), AKey});
}

QString TServiceIdempotency::RequestKey() { return CurrentKey; }

void TServiceIdempotency::Replay(int AStatus, const QString &AReason, const QString &AContentType,
                                 const QByteArray &AReply, const QString &AReference,
                                 TServiceResponse &ARes) {
    if (!AReference.isEmpty()) {
        if (FReplayer && FReplayer(AReference, ARes))
            return;
        return TServiceHttp::Refuse(
            ARes, 500, TServiceIdempotencyText::tr("The first outcome of this request cannot be read"));
    }
    if (AStatus >= 400)
        return TServiceHttp::Refuse(ARes, int(AStatus), AReason);
    ARes.Status = AStatus;
    ARes.SetBytes(AReply, AContentType.toStdString());
}

void TServiceIdempotency::Run(TServiceRequest &AReq, TServiceResponse &ARes, bool AEncryptedBody,
                              const TServiceHandler &AHandler) {
    const QString Key = QString::fromStdString(AReq.Header(Header)).trimmed();
    if (Key.isEmpty())
        return AHandler(AReq, ARes);
    if (!UsableKey(Key))
        return TServiceHttp::Refuse(
            ARes, 400,
            TServiceIdempotencyText::tr("The Idempotency-Key must be 1 to 200 visible ASCII characters"));
    const QString Print = Fingerprint(AReq, AEncryptedBody);

    enum class TNext { Run, Wait, Replay, Mismatch };
    const qint64 Start = QDateTime::currentMSecsSinceEpoch();
    for (;;) {
        TNext Next = TNext::Run;
        qint64 Status = 0;
        QString Reason, ContentType, Reference;
        QByteArray Reply;
        QString Error;
        const TServiceStore::TOutcome Outcome = FStore.Transact(
            true,
            [&](TServiceSqlSession &S) {
                std::vector<TSqlRow> Rows;
                const QByteArray Sql =
                    QByteArray("SELECT request_sha256, status, reason, content_type, reply, "
                               "result_ref, updated_ms FROM idempotency WHERE idem_key = ?") +
                    FStore.ForUpdate();
                if (!S.Exec(Sql.constData(), {Key}, &Rows))
                    return false;
                const qint64 Now = QDateTime::currentMSecsSinceEpoch();
                if (Rows.empty()) {
                    Next = TNext::Run;
                    return S.Exec(
                        "INSERT INTO idempotency (idem_key, request_sha256, status, reason, content_type, "
                        "reply, result_ref, created_ms, updated_ms) VALUES (?, ?, 0, '', '', NULL, '', ?, ?)",
                        {Key, Print, Now, Now});
                }
                const TSqlRow &Row = Rows[0];
                Status = TSql::Int(Row[1]);
                Reason = TSql::Text(Row[2]);
                ContentType = TSql::Text(Row[3]);
                Reply = TSql::Bytes(Row[4]);
                Reference = TSql::Text(Row[5]);
                if (TSql::Text(Row[0]) != Print)
                    Next = TNext::Mismatch;
                else if (Status != 0 || !Reference.isEmpty())
                    Next = TNext::Replay;
                else if (Now - TSql::Int(Row[6]) > AbandonedAfterMs)
                    // The first never finished and made no change: this one takes its place.
                    return (Next = TNext::Run,
                            S.Exec("UPDATE idempotency SET updated_ms = ? WHERE idem_key = ?", {Now, Key}));
                else
                    Next = TNext::Wait;
                return true;
            },
            Error);
        if (Outcome != TServiceStore::TOutcome::Committed) {
            qWarning("idempotency record failed: %s", qPrintable(Error));
            return TServiceHttp::Refuse(ARes, 500,
                                        TServiceIdempotencyText::tr("The request could not be recorded"));
        }
        switch (Next) {
        case TNext::Mismatch:
            return TServiceHttp::Refuse(
                ARes, 422,
                TServiceIdempotencyText::tr("This Idempotency-Key was already used for a different request"));
        case TNext::Replay:
            return Replay(int(Status), Reason, ContentType, Reply, Reference, ARes);
        case TNext::Wait:
            if (QDateTime::currentMSecsSinceEpoch() - Start > MaxWaitMs) {
                ARes.SetHeader("Retry-After", "5");
                return TServiceHttp::Refuse(
                    ARes, 503,
                    TServiceIdempotencyText::tr("The same request is still being handled; try again"));
            }
            QThread::msleep(100);
            continue;
        case TNext::Run:
            break;
        }
        break;
    }

    CurrentKey = Key;
    ResultNamed = false;
    try {
        AHandler(AReq, ARes);
    } catch (...) {
        CurrentKey.clear();
        throw;
    }
    CurrentKey.clear();
    // A success whose request named its result needs nothing more: a repeat is answered from that (and one
    // commit fewer per answer counts on exam day).
    if (ResultNamed && ARes.Status == 200)
        return;
    // The outcome as sent; a large reply is not kept, its request named its result instead.
    const QByteArray Body = ARes.UseBytes ? ARes.Bytes : QByteArray::fromStdString(ARes.Text);
    QString Reason;
    for (const auto &H : ARes.Headers)
        if (H.first == TServiceHttp::ReasonHeader)
            Reason = QString::fromStdString(H.second);
    QString Error;
    FStore.Transact(
        true,
        [&](TServiceSqlSession &S) {
            std::vector<TSqlRow> Rows;
            if (!S.Exec("SELECT result_ref FROM idempotency WHERE idem_key = ?", {Key}, &Rows))
                return false;
            const bool Named = !Rows.empty() && !TSql::Text(Rows[0][0]).isEmpty();
            // A refusal for load or a failure of the service made no change (each change commits whole): a
            // repeat runs again. So does a large reply that names no result.
            if (!Named && (ARes.Status >= 500 || Body.size() > MaxKeptReply))
                return S.Exec("DELETE FROM idempotency WHERE idem_key = ?", {Key});
            return S.Exec("UPDATE idempotency SET status = ?, reason = ?, content_type = ?, reply = ?, "
                          "updated_ms = ? WHERE idem_key = ?",
                          {qint64(ARes.Status), Reason, QString::fromStdString(ARes.ContentType),
                           Named ? TSqlValue() : TSqlValue(Body), QDateTime::currentMSecsSinceEpoch(), Key});
        },
        Error);
}
