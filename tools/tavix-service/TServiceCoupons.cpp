// The fee configuration and the coupon store: transactions granted from coupon entries and redeemed once.
#include "TServiceEndpoints.h"
#include "TServiceHttp.h"
#include "TServiceIdempotency.h"
#include "TServiceStore.h"

#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// The translation context of this file's texts.
struct TServiceCouponsText {
    Q_DECLARE_TR_FUNCTIONS(TServiceCoupons)
};

// Either side being pidAny matches anything; otherwise the products must be equal. For example,
// granted pidAny and wanted X fits, but granted X and wanted Y does not.
bool ProductFits(TProductID AGranted, TProductID AWanted) {
    return AGranted == TProductID::pidAny || AWanted == TProductID::pidAny || AGranted == AWanted;
}

// Transactions granted but not used within an hour must be asked for again, and are then deleted.
constexpr int TransactionLifetimeMinutes = 60;

// Codes hold letters and digits only; anything else names no coupon.
bool CouponCodeUsable(const QString &ACode) {
    // The checks run on the normalized form, so a code is judged after NormalizeCode has reshaped
    // it. Empty codes and codes over 64 characters are rejected before the character scan.
    const QString Code = TDO_CouponCode::NormalizeCode(ACode);
    if (Code.isEmpty() || Code.size() > 64)
        return false;
    for (const QChar C : Code)
        if (!((C >= QLatin1Char('A') && C <= QLatin1Char('Z')) ||
              (C >= QLatin1Char('0') && C <= QLatin1Char('9'))))
            return false;
    return true;
}

// Counts every character below 0x20, tab and newline included, as well as DEL.
bool HasControlCharacter(const QString &AValue) {
    for (const QChar C : AValue)
        if (C.unicode() < 0x20 || C.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

// Writes a default configuration only when the file is missing; an existing file is never touched,
// whatever it holds.
bool TServiceEndpoints::EnsurePaymentConfig(QString &AError) const {
    if (QFileInfo::exists(FStore.PaymentConfigPath()))
        return true;
    TDO_Config_Payment Config;
    // This service charges through its own test endpoints, so clients tokenise with the test account.
    Config.SetProcessor(TzovPaymentProcessor::ppStripeTest);
    if (!Config.SaveTo_File(FStore.PaymentConfigPath())) {
        AError =
            TServiceCouponsText::tr("Cannot write the fee configuration %1.").arg(FStore.PaymentConfigPath());
        return false;
    }
    return true;
}

// Reads the file on every request and sends it as XML. A missing or unreadable file gives 500.
void TServiceEndpoints::FetchFee(const TServiceRequest &, TServiceResponse &ARes) {
    TDO_Config_Payment Config;
    if (!Config.LoadFrom_File(FStore.PaymentConfigPath()))
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceCouponsText::tr("The fee configuration could not be read"));
    TServiceHttp::SendBytes(ARes, Config.SaveTo_String(), "text/xml; charset=utf-8");
}

// Runs inside the caller's write transaction. It returns true only when both the coupon and the
// transaction were saved. A refusal returns false with AStatus 402 or 400 and a reason. A database
// failure returns false with AStatus still 0, which is how callers tell the two apart.
bool TServiceEndpoints::RedeemCouponTransaction(TServiceSqlSession &ASession,
                                                const TDO_Coupon_Transaction &ATransaction,
                                                TProductID AProduct, const QString &AEventCode,
                                                const QString &AExamineeID, TDO_Coupon_Transaction &AStored,
                                                int &AStatus, QString &AReason) {
    auto Refuse = [&](const QString &AText) {
        AStatus = 402;
        AReason = AText;
        return false;
    };
    AStatus = 0;
    // Both rows are locked until the caller's transaction ends: two redemptions of one transaction, or the
    // last use of a coupon, meet here one after the other.
    if (!FStore.LoadTransaction(ASession, ATransaction.Token(), AStored, true) ||
        AStored.Token() != ATransaction.Token())
        return ASession.LastError() == TSqlError::seNone &&
               Refuse(TServiceCouponsText::tr("The coupon transaction is not known"));
    if (TDO_CouponCode::NormalizeCode(AStored.CouponCode().Code()) !=
        TDO_CouponCode::NormalizeCode(ATransaction.CouponCode().Code()))
        return Refuse(TServiceCouponsText::tr("The coupon transaction does not belong to this coupon code"));
    // Non-empty notes mark a transaction as used. Step 126 is what fills them.
    if (!AStored.RedeemedNotes().isEmpty())
        return Refuse(TServiceCouponsText::tr("The coupon transaction has already been used"));
    if (AStored.IsExpired(TransactionLifetimeMinutes))
        return Refuse(
            TServiceCouponsText::tr("The coupon transaction has expired; redeem the coupon code again"));
    if (!ProductFits(AStored.RedeemedFor(), AProduct))
        return Refuse(TServiceCouponsText::tr("The coupon code is not for this product"));

    // What the transaction will record must be storable before the coupon's use is spent.
    if (HasControlCharacter(AEventCode) || HasControlCharacter(AExamineeID) || AEventCode.size() > 64 ||
        AExamineeID.size() > 64) {
        AStatus = 400;
        AReason = TServiceCouponsText::tr("The event code or student ID of the redemption cannot be stored");
        return false;
    }
    TDO_Coupon_Entry Entry;
    // A malformed stored code is refused before any lookup. The coupon row is loaded with its
    // lock, so concurrent redemptions of one coupon run one after the other.
    if (!CouponCodeUsable(AStored.CouponCode().Code()) ||
        !FStore.LoadCoupon(ASession, AStored.CouponCode().Code(), Entry, true))
        return ASession.LastError() == TSqlError::seNone &&
               Refuse(TServiceCouponsText::tr("The coupon code is not known"));
    if (Entry.IsExpired())
        return Refuse(TServiceCouponsText::tr("The coupon code has expired"));
    if (Entry.UsesRemaining() <= 0)
        return Refuse(TServiceCouponsText::tr("The coupon code has no uses left"));

    // A coupon with 3 uses left is saved with 2. Both saves share the session, so if either fails
    // the caller's transaction does not commit them.
    Entry.SetUsesRemaining(Entry.UsesRemaining() - 1);
    AStored.SetEventCode(AEventCode);
    AStored.SetExamineeID(AExamineeID);
    AStored.SetRedeemedNotes(
        QStringLiteral("Redeemed %1").arg(TClock::NowUTC().ToQDateTimeUTC().toString(Qt::ISODateWithMs)));
    return FStore.SaveCoupon(ASession, Entry) && FStore.SaveTransaction(ASession, AStored);
}

void TServiceEndpoints::Coupon(TServiceRequest &AReq, TServiceResponse &ARes) {
    TDO_Coupon_Request Request;
    if (AReq.Body.isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceCouponsText::tr("Request body is empty"));
    {
        // The body is decrypted in place with the start code and then copied, so the buffer reads
        // a stable array.
        const bool Decrypted = TServiceHttp::DecryptBody(AReq, TServiceStore::StartCode());
        QByteArray Bytes = AReq.Body;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::ReadOnly);
        if (!Decrypted || !Request.LoadFrom_Stream(&Buffer, QString()))
            return TServiceHttp::Refuse(
                ARes, 400, TServiceCouponsText::tr("Request body is not a readable coupon request"));
    }
    // Writes the transaction with the same start code used to read the request. It answers 500 if
    // the transaction cannot be written.
    auto Reply = [&](const TDO_Coupon_Transaction &ATransaction) {
        QBuffer Out;
        Out.open(QIODevice::WriteOnly);
        if (!ATransaction.SaveTo_Stream(&Out, TServiceStore::StartCode()))
            return TServiceHttp::Refuse(ARes, 500, TServiceCouponsText::tr("The reply could not be written"));
        TServiceHttp::SendBytes(ARes, Out.data());
    };

    if (Request.Action() == TDO_Coupon_Request::TAction::raRedeemTransaction) {
        TDO_Coupon_Transaction Stored;
        int Status = 0;
        QString Reason, Error;
        if (!Request.IsValid())
            return TServiceHttp::Refuse(ARes, 400, Request.InvalidReason());
        const TServiceStore::TOutcome Outcome = FStore.Transact(
            true,
            [&](TServiceSqlSession &S) {
                // With pidAny as the wanted product, ProductFits always passes on this path. The
                // idempotency result is recorded in the same transaction as the redemption.
                return RedeemCouponTransaction(S, Request.Transaction(), TProductID::pidAny,
                                               Request.Transaction().EventCode(),
                                               Request.Transaction().ExamineeID(), Stored, Status, Reason) &&
                       TServiceIdempotency::RecordResult(S, QStringLiteral("transaction\t") + Stored.Token());
            },
            Error);
        // Order matters here: a commit replies, then a refusal status is sent, and only a bare
        // failure becomes a logged 500.
        if (Outcome == TServiceStore::TOutcome::Committed)
            return Reply(Stored);
        if (Status != 0)
            return TServiceHttp::Refuse(ARes, Status, Reason);
        qWarning("coupon redemption failed: %s", qPrintable(Error));
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceCouponsText::tr("The coupon redemption could not be stored"));
    }
    if (Request.Action() != TDO_Coupon_Request::TAction::raCreateTransaction)
        return TServiceHttp::Refuse(ARes, 400, TServiceCouponsText::tr("Unknown or missing action"));
    if (!Request.IsValid())
        return TServiceHttp::Refuse(ARes, 400, Request.InvalidReason());

    const QString Peer = QString::fromStdString(AReq.RemoteAddr);
    int Status = 0;
    QString Reason, Error;
    // Expired unredeemed transactions are cleared before a new one is granted.
    SweepTransactions();
    const QString Code = TDO_CouponCode::NormalizeCode(Request.CouponCode().Code());
    // A placeholder, replaced inside the transaction. It is only sent if the transaction commits.
    TDO_Coupon_Transaction Transaction(Code, TProductID::pidNone);
    const TServiceStore::TOutcome Outcome = FStore.Transact(
        true,
        [&](TServiceSqlSession &S) {
            TDO_Coupon_Entry Entry;
            // The coupon is read without a lock, since granting a transaction does not change it.
            // Checks run in a fixed order: unknown (404), expired (410), no uses left (410), then
            // no product (403).
            if (!CouponCodeUsable(Code) || !FStore.LoadCoupon(S, Code, Entry, false)) {
                if (S.LastError() != TSqlError::seNone)
                    return false;
                Status = 404;
                Reason = TServiceCouponsText::tr("The coupon code is not known");
            } else if (Entry.IsExpired()) {
                Status = 410;
                Reason = TServiceCouponsText::tr("The coupon code has expired");
            } else if (Entry.UsesRemaining() <= 0) {
                Status = 410;
                Reason = TServiceCouponsText::tr("The coupon code has no uses left");
            } else if (Entry.ProductID() == TProductID::pidNone) {
                Status = 403;
                Reason = TServiceCouponsText::tr("The coupon code is not for any product");
            }
            // Any refusal returns false, so the transaction rolls back and nothing is stored.
            if (Status != 0)
                return false;
            // The coupon's use count is not touched here; a use is only spent at redemption.
            Transaction = TDO_Coupon_Transaction(Code, Entry.ProductID());
            Transaction.SetCreatedUTC(TClock::NowUTC());
            Transaction.Redeemer() = Request.Redeemer();
            return FStore.SaveTransaction(S, Transaction) &&
                   TServiceIdempotency::RecordResult(S,
                                                     QStringLiteral("transaction\t") + Transaction.Token());
        },
        Error);
    // A correct code clears the peer's wrong-code count.
    if (Outcome == TServiceStore::TOutcome::Committed) {
        ForgiveWrongCodes(Peer);
        return Reply(Transaction);
    }
    // Not committed and no refusal set means the database failed.
    if (Status == 0) {
        qWarning("coupon transaction failed: %s", qPrintable(Error));
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceCouponsText::tr("The coupon transaction could not be stored"));
    }
    // Outside the transaction, so a guessing peer slows only itself.
    if (Status == 404)
        DelayAfterWrongCode(Peer);
    TServiceHttp::Refuse(ARes, Status, Reason);
}

// Only one caller per minute wins the compare-exchange; any caller that loses it simply returns.
// If Last is 0, the first call sweeps.
void TServiceEndpoints::SweepTransactions() {
    // At most once a minute: requests come far more often.
    const qint64 Now = QDateTime::currentMSecsSinceEpoch();
    qint64 Last = FLastSweepMs.load();
    if (Now - Last < 60 * 1000 || !FLastSweepMs.compare_exchange_strong(Last, Now))
        return;
    // Deletes unredeemed transactions created more than 60 minutes ago, which matches the expiry
    // used at redemption.
    FStore.DeleteUnredeemedTransactions(TClock::NowUTC().AddMinutes(-TransactionLifetimeMinutes));
}

// Counts wrong codes per peer. The first five cost nothing, and from the sixth within the
// forgetting window each one sleeps WrongCodeDelayMs.
void TServiceEndpoints::DelayAfterWrongCode(const QString &APeer) {
    constexpr int FreeGuesses = 5;
    constexpr qint64 ForgetAfterMs = 10 * 60 * 1000;
    const qint64 Now = QDateTime::currentMSecsSinceEpoch();
    int Failures = 0;
    {
        std::lock_guard<std::mutex> Guard(FWrongCodeLock);
        // The table stays small: peers quiet for a while are forgotten, and a flood of addresses resets it.
        for (auto It = FWrongCodes.begin(); It != FWrongCodes.end();)
            It = Now - It->second.LastMs > ForgetAfterMs ? FWrongCodes.erase(It) : std::next(It);
        if (FWrongCodes.size() > 4096)
            FWrongCodes.clear();
        // A peer seen for the first time gets a new entry here.
        TWrongCodes &Entry = FWrongCodes[APeer];
        Failures = ++Entry.Count;
        Entry.LastMs = Now;
    }
    // The sleep happens after the lock is released, so other peers are not held up.
    if (Failures > FreeGuesses)
        QThread::msleep(WrongCodeDelayMs);
}

// Removes the peer's count entirely, so its next wrong code starts a fresh tally.
void TServiceEndpoints::ForgiveWrongCodes(const QString &APeer) {
    std::lock_guard<std::mutex> Guard(FWrongCodeLock);
    FWrongCodes.erase(APeer);
}
