/*
 * Builds URL-encoded form bodies for card-token and charge requests, posts them with a blocking
 * HTTP client, and parses the JSON replies into response records. Each tool starts with the
 * deployment's base address and certificate file, then takes the process-wide defaults held under
 * one mutex, so defaults only reach tools built after they are set. CreateCard and CreateCharge
 * build a body and hand it to PostForm, which records the status code and text on the tool. The
 * worker thread class copies a tool's keys, address, idempotency key and certificates into its own
 * tool and runs CreateCard from Execute.
 */
#include "TzovPayment_StripeTool.h"

#include "TavixDeployment.h"

#include "util/TDeploymentFiles.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QUrl>

namespace {
// One lock guards both process-wide defaults below: the constructor reads them and the two static
// setters write them under it.
QMutex GTrustedLock;
// Function-local statics, so each default is built on first use whatever the order of static
// initialisation.
QList<QSslCertificate> &DefaultTrusted() {
    static QList<QSslCertificate> list;
    return list;
}
QString &DefaultBaseURL() {
    static QString url;
    return url;
}

// The translation context of this file's texts.
struct TzovPayment_StripeToolText {
    Q_DECLARE_TR_FUNCTIONS(TzovPayment_StripeTool)
};

// Appends name=value, with '&' only between pairs. Names go in raw, so they must already be
// form-safe; only values pass through FormEncode.
void AddField(QByteArray &ABody, const char *AName, const QString &AValue) {
    if (!ABody.isEmpty())
        ABody += '&';
    ABody += AName;
    ABody += '=';
    ABody += TzovPayment_StripeTool::FormEncode(AValue);
}

// Picks the charset parameter of Content-Type, case-insensitively, with quotes stripped. For
// example, `application/json; charset="ISO-8859-1"` gives ISO-8859-1. The last charset parameter
// wins, none means UTF-8, and a name QStringDecoder does not know falls back to UTF-8.
QString DecodeReply(const QByteArray &ABody, const QByteArray &AContentType) {
    QByteArray charset = "UTF-8";
    for (const QByteArray &part : AContentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(ABody);
    return decoder.decode(ABody);
}
} // namespace

// The certificate file's entries come first and the defaults are appended. A non-empty default
// base address replaces the deployment's.
TzovPayment_StripeTool::TzovPayment_StripeTool(const QString &APublishableKey, const QString &ASecretKey)
    : FPublishableKey(APublishableKey), FSecretKey(ASecretKey),
      FBaseURL(QString::fromUtf8(TavixDeployment::payment_api_address)) {
    const QString deploymentCertificate = DeploymentCertificatePath();
    if (!deploymentCertificate.isEmpty())
        FTrusted = CertificatesFromFile(deploymentCertificate);
    QMutexLocker lock(&GTrustedLock);
    FTrusted += DefaultTrusted();
    if (!DefaultBaseURL().isEmpty())
        FBaseURL = DefaultBaseURL();
    while (FBaseURL.endsWith(QLatin1Char('/')))
        FBaseURL.chop(1);
}

std::unique_ptr<TzovPayment_StripeTool> TzovPayment_StripeTool::CreateQuenmark_TEST() {
    return std::make_unique<TzovPayment_StripeTool>(
        QString::fromUtf8(TavixDeployment::payment_test_publishable_key),
        QString::fromUtf8(TavixDeployment::payment_test_secret_key));
}

std::unique_ptr<TzovPayment_StripeTool> TzovPayment_StripeTool::CreateQuenmark_LIVE() {
    return std::make_unique<TzovPayment_StripeTool>(
        QString::fromUtf8(TavixDeployment::payment_live_publishable_key),
        QString::fromUtf8(TavixDeployment::payment_live_secret_key));
}

// Tools already built keep their own copies; only later constructions see the new list.
void TzovPayment_StripeTool::SetDefaultTrustedCertificates(const QList<QSslCertificate> &ACertificates) {
    QMutexLocker lock(&GTrustedLock);
    DefaultTrusted() = ACertificates;
}

// The value is trimmed, so a blank-only address counts as empty and restores the deployment's.
void TzovPayment_StripeTool::SetDefaultBaseURL(const QString &AValue) {
    QMutexLocker lock(&GTrustedLock);
    DefaultBaseURL() = AValue.trimmed();
}

QList<QSslCertificate> TzovPayment_StripeTool::CertificatesFromFile(const QString &APath) {
    return QSslCertificate::fromPath(APath, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

QString TzovPayment_StripeTool::DeploymentCertificatePath() {
    return TDeploymentFiles::PaymentTrustedCertificate();
}

// Percent-encodes the UTF-8 bytes, exempting only the blank, which then becomes '+'. For example,
// "a b&c+d" gives "a+b%26c%2Bd", so a literal '+' cannot be mistaken for a blank.
QByteArray TzovPayment_StripeTool::FormEncode(const QString &AValue) {
    return QUrl::toPercentEncoding(AValue, " ").replace(' ', '+');
}

// Returns nullopt only when there is no card, which makes PostForm refuse. The four card fields
// are always sent, even when empty. Address fields are sent trimmed, and only when non-blank.
std::optional<QByteArray>
TzovPayment_StripeTool::CreatePostStream_forCreateCard(const TzovPayment_Stripe_Data_CardInformation *ACard,
                                                       const TzovPayment_Data_BillingAddress *AAddress) {
    if (!ACard)
        return std::nullopt;
    QByteArray body;
    AddField(body, "card[number]", ACard->Number());
    AddField(body, "card[exp_month]", ACard->ExpMonth());
    AddField(body, "card[exp_year]", ACard->ExpYear());
    AddField(body, "card[cvc]", ACard->CVC());
    if (AAddress) {
        // The order of this array fixes the order of the address fields in the body.
        const std::pair<const char *, QString> optional[] = {{"card[name]", AAddress->Name()},
                                                             {"card[address_line1]", AAddress->Address1()},
                                                             {"card[address_line2]", AAddress->Address2()},
                                                             {"card[address_city]", AAddress->City()},
                                                             {"card[address_state]", AAddress->State()},
                                                             {"card[address_zip]", AAddress->Zip()},
                                                             {"card[address_country]", AAddress->Country()}};
        for (const auto &[name, value] : optional)
            if (!value.trimmed().isEmpty())
                AddField(body, name, value.trimmed());
    }
    return body;
}

// Source, amount and currency are always present. The amount is a plain decimal, so 1250 gives
// "amount=1250". Description and receipt email are tested for emptiness before trimming, so a
// blank-only value is sent as an empty field.
QByteArray TzovPayment_StripeTool::CreatePostStream_forCreateCharge(const QString &ASource, qint32 AAmount,
                                                                    const QString &ACurrency,
                                                                    const QString &ADescription,
                                                                    const QString &AReceiptEmail) {
    QByteArray body;
    AddField(body, "source", ASource.trimmed());
    AddField(body, "amount", QString::number(AAmount));
    AddField(body, "currency", ACurrency.trimmed());
    if (!ADescription.isEmpty())
        AddField(body, "description", ADescription.trimmed());
    if (!AReceiptEmail.isEmpty())
        AddField(body, "receipt_email", AReceiptEmail.trimmed());
    return body;
}

// Status starts as 1 and "Unknown error", so a refusal leaves that behind. The result is false
// only for a missing URL or body. Once a request is made it returns true even on a network
// failure, and StatusCode and StatusText then carry the outcome while AReply stays empty.
bool TzovPayment_StripeTool::PostForm(const QString &AURL, const std::optional<QByteArray> &ABody,
                                      QString &AReply) {
    FStatusCode = 1;
    FStatusText = TzovPayment_StripeToolText::tr("Unknown error");
    AReply.clear();
    // Nothing to send: the caller gives no record ("Missing URL for transaction", "Data required to POST").
    if (AURL.isEmpty() || !ABody)
        return false;
    // Cleared only once the request will go out, so the refusal's status above survives an early
    // return.
    FStatusCode = 0;
    FStatusText.clear();

    TNetHTTPClient client;
    client.SetContentType("application/x-www-form-urlencoded");
    // The processor takes the secret key as the user name with an empty password; sending it at once saves
    // the round trip of the challenge.
    client.SetBasicAuthentication(FSecretKey, QString());
    // The trusted list is applied to a fresh client on every request, so certificates added to the
    // tool later still count.
    for (const QSslCertificate &c : std::as_const(FTrusted))
        client.AddTrustedCertificate(c);
    client.SetAbortFlag(TAgent_Client_Base::ShutdownFlag());
    // A token and a charge of one action are different requests: each gets its own key derived from the
    // action's, so neither is answered with the other's outcome.
    if (!FIdempotencyKey.isEmpty())
        client.SetHeader("Idempotency-Key", (FIdempotencyKey + QLatin1Char('-') +
                                             QUrl(AURL).path().section(QLatin1Char('/'), -1))
                                                .toLatin1());
    // With idempotency key "abc", the header set above is "abc-tokens" for …/v1/tokens and
    // "abc-charges" for …/v1/charges, being the last path segment.
    const TNetHTTPResponse response = client.Post(AURL, *ABody);
    // Any HTTP reply lands here, error statuses included, so the processor's error JSON still
    // reaches the caller for parsing.
    if (response.HasReply()) {
        FStatusCode = response.StatusCode;
        FStatusText = response.StatusText;
        AReply = DecodeReply(response.Body, response.ContentType);
    } else {
        // Without a reply the code is 1, and the client's message is used only when the outcome is
        // hoFailed.
        FStatusCode = 1;
        FStatusText = response.Outcome == TNetHTTPResponse::hoFailed
                          ? response.ErrorMessage
                          : TzovPayment_StripeToolText::tr("Unknown error");
    }
    return true;
}

std::unique_ptr<TzovPayment_Stripe_Data_CreateCardResponse>
TzovPayment_StripeTool::CreateCard(const TzovPayment_Stripe_Data_CardInformation *ACard,
                                   const TzovPayment_Data_BillingAddress *AAddress) {
    // An empty base gives an empty URL, so PostForm refuses and nullptr comes back. Any exception
    // while building, posting or parsing also yields nullptr.
    FStatusCode = 0;
    FStatusText.clear();
    try {
        QString reply;
        if (!PostForm(FBaseURL.isEmpty() ? QString() : FBaseURL + QLatin1String("/v1/tokens"),
                      CreatePostStream_forCreateCard(ACard, AAddress), reply))
            return nullptr;
        return TzovPayment_Stripe_Data_CreateCardResponse::CreateFromJSON(reply);
    } catch (...) {
        return nullptr;
    }
}

// Follows the same path as CreateCard, posting to /v1/charges and parsing a charge response.
std::unique_ptr<TzovPayment_Stripe_Data_CreateChargeResponse>
TzovPayment_StripeTool::CreateCharge(const QString &ASource, qint32 AAmount, const QString &ACurrency,
                                     const QString &ADescription, const QString &AReceiptEmail) {
    FStatusCode = 0;
    FStatusText.clear();
    try {
        QString reply;
        if (!PostForm(
                FBaseURL.isEmpty() ? QString() : FBaseURL + QLatin1String("/v1/charges"),
                CreatePostStream_forCreateCharge(ASource, AAmount, ACurrency, ADescription, AReceiptEmail),
                reply))
            return nullptr;
        return TzovPayment_Stripe_Data_CreateChargeResponse::CreateFromJSON(reply);
    } catch (...) {
        return nullptr;
    }
}

// The new tool's constructor applies the current process defaults. Base address and idempotency
// key are then copied from AStripe, and its certificates are merged skipping duplicates, so
// defaults present in both are not doubled. Address and card are copied, so the caller's objects
// may go away while the thread runs.
TzovPayment_StripeTool_CreateCardThread::TzovPayment_StripeTool_CreateCardThread(
    const TzovPayment_StripeTool &AStripe, const TzovPayment_Data_BillingAddress *AAddress,
    const TzovPayment_Stripe_Data_CardInformation &ACardNbr, QObject *AParent)
    : TAgent_Client_Base(AStripe.BaseURL(), AParent),
      FStripe(std::make_unique<TzovPayment_StripeTool>(AStripe.PublishableKey(), AStripe.SecretKey())),
      FAddress(AAddress ? std::make_unique<TzovPayment_Data_BillingAddress>(*AAddress) : nullptr),
      FCardNbr(std::make_unique<TzovPayment_Stripe_Data_CardInformation>(ACardNbr)) {
    FStripe->SetBaseURL(AStripe.BaseURL());
    FStripe->SetIdempotencyKey(AStripe.IdempotencyKey());
    for (const QSslCertificate &c : AStripe.TrustedCertificates())
        if (!FStripe->TrustedCertificates().contains(c))
            FStripe->AddTrustedCertificate(c);
}

TzovPayment_StripeTool_CreateCardThread::~TzovPayment_StripeTool_CreateCardThread() = default;

// FSuccess needs a parsed record with a non-empty token and no error. A null record, such as one
// from a missing card, is a failure.
void TzovPayment_StripeTool_CreateCardThread::Execute() {
    FCard = FStripe->CreateCard(FCardNbr.get(), FAddress.get());
    SetStatus(FStripe->StatusCode(), FStripe->StatusText());
    FSuccess = FCard && !FCard->Token().isEmpty() && !FCard->Error();
}
