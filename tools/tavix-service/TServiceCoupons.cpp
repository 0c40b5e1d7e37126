// The fee configuration and the coupon store: transactions granted from coupon entries and redeemed once.
#include "TServiceEndpoints.h"

#include "TServiceHttp.h"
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

// Transaction tokens are braced GUIDs; keep only what a file name may hold.
QString TransactionFileName(const QString &AToken) {
    QString Name;
    for (const QChar C : AToken)
        if (C.isLetterOrNumber() || C == QLatin1Char('-'))
            Name += C;
    return Name.isEmpty() ? QString() : Name + QStringLiteral(".xml");
}

bool ProductFits(TProductID AGranted, TProductID AWanted) {
    return AGranted == TProductID::pidAny || AWanted == TProductID::pidAny || AGranted == AWanted;
}

// Transactions granted but not used within an hour must be asked for again, and are then deleted.
constexpr int TransactionLifetimeMinutes = 60;

// Coupon entries are stored by the first characters of the normalised code; a code holding anything but
// letters and digits names no entry, so it can never point outside the coupon folder.
QString CouponEntryPath(const TServiceStore &AStore, const QString &ACode) {
    const QString Code = TDO_CouponCode::NormalizeCode(ACode);
    if (Code.isEmpty() || Code.size() > 64)
        return QString();
    for (const QChar C : Code)
        if (!((C >= QLatin1Char('A') && C <= QLatin1Char('Z')) ||
              (C >= QLatin1Char('0') && C <= QLatin1Char('9'))))
            return QString();
    return AStore.CouponsFolder() + TDO_CouponCode(Code).RecommendedStorageFilename();
}

bool HasControlCharacter(const QString &AValue) {
    for (const QChar C : AValue)
        if (C.unicode() < 0x20 || C.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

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

void TServiceEndpoints::FetchFee(const TServiceRequest &, TServiceResponse &ARes) {
    TDO_Config_Payment Config;
    if (!Config.LoadFrom_File(FStore.PaymentConfigPath()))
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceCouponsText::tr("The fee configuration could not be read"));
    TServiceHttp::SendBytes(ARes, Config.SaveTo_String(), "text/xml; charset=utf-8");
}

bool TServiceEndpoints::RedeemCouponTransaction(const TDO_Coupon_Transaction &ATransaction,
                                                TProductID AProduct, const QString &AEventCode,
                                                const QString &AExamineeID, TDO_Coupon_Transaction &AStored,
                                                int &AStatus, QString &AReason) {
    auto Refuse = [&](const QString &AText) {
        AStatus = 402;
        AReason = AText;
        return false;
    };
    std::lock_guard<std::mutex> Guard(FStore.CouponLock());
    const QString Name = TransactionFileName(ATransaction.Token());
    const QString Path = FStore.TransactionsFolder() + Name;
    if (Name.isEmpty() || !AStored.LoadFrom_File(Path, TServiceStore::StartCode()) ||
        AStored.Token() != ATransaction.Token())
        return Refuse(TServiceCouponsText::tr("The coupon transaction is not known"));
    if (TDO_CouponCode::NormalizeCode(AStored.CouponCode().Code()) !=
        TDO_CouponCode::NormalizeCode(ATransaction.CouponCode().Code()))
        return Refuse(TServiceCouponsText::tr("The coupon transaction does not belong to this coupon code"));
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
    const QString EntryPath = CouponEntryPath(FStore, AStored.CouponCode().Code());
    if (EntryPath.isEmpty() || !Entry.LoadFrom_File(EntryPath, TServiceStore::StartCode()) ||
        Entry.CouponCode().Code() != AStored.CouponCode().Code())
        return Refuse(TServiceCouponsText::tr("The coupon code is not known"));
    if (Entry.IsExpired())
        return Refuse(TServiceCouponsText::tr("The coupon code has expired"));
    if (Entry.UsesRemaining() <= 0)
        return Refuse(TServiceCouponsText::tr("The coupon code has no uses left"));

    Entry.SetUsesRemaining(Entry.UsesRemaining() - 1);
    AStored.SetEventCode(AEventCode);
    AStored.SetExamineeID(AExamineeID);
    AStored.SetRedeemedNotes(
        QStringLiteral("Redeemed %1").arg(TClock::NowUTC().ToQDateTimeUTC().toString(Qt::ISODateWithMs)));
    if (!Entry.SaveTo_File(EntryPath, TServiceStore::StartCode()) ||
        !AStored.SaveTo_File(Path, TServiceStore::StartCode())) {
        AStatus = 500;
        AReason = TServiceCouponsText::tr("The coupon redemption could not be stored");
        return false;
    }
    return true;
}

void TServiceEndpoints::Coupon(const TServiceRequest &AReq, TServiceResponse &ARes) {
    TDO_Coupon_Request Request;
    if (AReq.Body.empty())
        return TServiceHttp::Refuse(ARes, 400, TServiceCouponsText::tr("Request body is empty"));
    {
        QByteArray Bytes = QByteArray::fromRawData(AReq.Body.data(), qsizetype(AReq.Body.size()));
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::ReadOnly);
        if (!Request.LoadFrom_Stream(&Buffer, TServiceStore::StartCode()))
            return TServiceHttp::Refuse(
                ARes, 400, TServiceCouponsText::tr("Request body is not a readable coupon request"));
    }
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
        QString Reason;
        if (!Request.IsValid())
            return TServiceHttp::Refuse(ARes, 400, Request.InvalidReason());
        if (!RedeemCouponTransaction(Request.Transaction(), TProductID::pidAny,
                                     Request.Transaction().EventCode(), Request.Transaction().ExamineeID(),
                                     Stored, Status, Reason))
            return TServiceHttp::Refuse(ARes, Status, Reason);
        return Reply(Stored);
    }
    if (Request.Action() != TDO_Coupon_Request::TAction::raCreateTransaction)
        return TServiceHttp::Refuse(ARes, 400, TServiceCouponsText::tr("Unknown or missing action"));
    if (!Request.IsValid())
        return TServiceHttp::Refuse(ARes, 400, Request.InvalidReason());

    const QString Peer = QString::fromStdString(AReq.RemoteAddr);
    int Status = 0;
    QString Reason;
    {
        std::lock_guard<std::mutex> Guard(FStore.CouponLock());
        SweepTransactions();
        const QString Code = TDO_CouponCode::NormalizeCode(Request.CouponCode().Code());
        const QString EntryPath = CouponEntryPath(FStore, Code);
        TDO_Coupon_Entry Entry;
        if (EntryPath.isEmpty() || !Entry.LoadFrom_File(EntryPath, TServiceStore::StartCode()) ||
            Entry.CouponCode().Code() != Code) {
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
        } else {
            TDO_Coupon_Transaction Transaction(Code, Entry.ProductID());
            Transaction.SetCreatedUTC(TClock::NowUTC());
            Transaction.Redeemer() = Request.Redeemer();
            const QString Name = TransactionFileName(Transaction.Token());
            if (Name.isEmpty() ||
                !Transaction.SaveTo_File(FStore.TransactionsFolder() + Name, TServiceStore::StartCode()))
                return TServiceHttp::Refuse(
                    ARes, 500, TServiceCouponsText::tr("The coupon transaction could not be stored"));
            ForgiveWrongCodes(Peer);
            return Reply(Transaction);
        }
    }
    // Outside the coupon lock, so a guessing peer slows only itself.
    if (Status == 404)
        DelayAfterWrongCode(Peer);
    TServiceHttp::Refuse(ARes, Status, Reason);
}

void TServiceEndpoints::SweepTransactions() {
    // At most once a minute: the sweep reads the folder, and requests come far more often.
    const qint64 Now = QDateTime::currentMSecsSinceEpoch();
    if (Now - FLastSweepMs < 60 * 1000)
        return;
    FLastSweepMs = Now;
    const QDir Dir(FStore.TransactionsFolder());
    const QDateTime Cutoff = QDateTime::currentDateTimeUtc().addSecs(-TransactionLifetimeMinutes * 60);
    for (const QFileInfo &Info : Dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
        // A transaction file is written when granted and again when redeemed; an old one may be either.
        if (Info.lastModified().toUTC() > Cutoff)
            continue;
        TDO_Coupon_Transaction Stored;
        if (Stored.LoadFrom_File(Info.filePath(), TServiceStore::StartCode()) &&
            Stored.RedeemedNotes().isEmpty() && Stored.IsExpired(TransactionLifetimeMinutes))
            QFile::remove(Info.filePath());
    }
}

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
        TWrongCodes &Entry = FWrongCodes[APeer];
        Failures = ++Entry.Count;
        Entry.LastMs = Now;
    }
    if (Failures > FreeGuesses)
        QThread::msleep(WrongCodeDelayMs);
}

void TServiceEndpoints::ForgiveWrongCodes(const QString &APeer) {
    std::lock_guard<std::mutex> Guard(FWrongCodeLock);
    FWrongCodes.erase(APeer);
}
