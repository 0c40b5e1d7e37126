/*
 * Acts as a card processor's test endpoint for tokens, charges and refunds. Each takes a
 * form-encoded body and answers with compact JSON, with errors shaped as an "error" object holding
 * type, code, message and param. Each handler first checks Basic authentication against the secret
 * key, then calls the matching function, which validates the form and writes to the store. A token
 * is stored unused in card_tokens; a charge spends it and records the charge in one transaction; a
 * refund raises the charge's refunded total and records the refund. A store failure becomes a 500
 * api_error.
 */
#include "TServiceProcessor.h"

#include "TServiceHttp.h"
#include "TServiceStore.h"

#include "util/TDateTime.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// The prefix is followed by 24 characters drawn from the 62 letters and digits; sizeof - 1 leaves
// out the array's terminating null so it is never picked.
QString RandomID(const char *APrefix) {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString Result = QString::fromLatin1(APrefix);
    for (int i = 0; i < 24; ++i)
        Result += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof(Alphabet) - 1))]);
    return Result;
}

// Only the leading digits are looked at, in this order: 4 is Visa, 5 or 2 MasterCard, 34 or 37
// American Express, 6 Discover. Anything else, such as a number starting with 30, is Unknown.
QString Brand(const QString &ANumber) {
    if (ANumber.startsWith(QLatin1Char('4')))
        return QStringLiteral("Visa");
    if (ANumber.startsWith(QLatin1Char('5')) || ANumber.startsWith(QLatin1Char('2')))
        return QStringLiteral("MasterCard");
    if (ANumber.startsWith(QLatin1String("34")) || ANumber.startsWith(QLatin1String("37")))
        return QStringLiteral("American Express");
    if (ANumber.startsWith(QLatin1Char('6')))
        return QStringLiteral("Discover");
    return QStringLiteral("Unknown");
}

// The seconds for the JSON "created" fields come from TClock, while the stored created_ms columns
// use the system clock.
qint64 UnixSeconds() { return TClock::NowUTC().ToQDateTimeUTC().toSecsSinceEpoch(); }

} // namespace

TServiceProcessor::TServiceProcessor(const QString &ASecretKey) : FSecretKey(ASecretKey) {}

// Accepts 12 to 19 characters. Walking from the last digit, every second digit is doubled, with 9
// taken off when the result passes 9, and the number is valid when the sum ends in 0. For
// 4242424242424242 the eight 4s double to 8 each and the eight 2s stay 2, so the sum is 64 + 16 =
// 80.
bool TServiceProcessor::LuhnValid(const QString &ADigits) {
    if (ADigits.size() < 12 || ADigits.size() > 19)
        return false;
    int Sum = 0;
    bool Double = false;
    for (int i = ADigits.size() - 1; i >= 0; --i) {
        const QChar C = ADigits.at(i);
        // isDigit also accepts digits of other scripts; the test against '9' leaves only ASCII 0
        // to 9.
        if (!C.isDigit() || C.unicode() > '9')
            return false;
        int D = C.unicode() - '0';
        if (Double) {
            D *= 2;
            if (D > 9)
                D -= 9;
        }
        Sum += D;
        Double = !Double;
    }
    return Sum % 10 == 0;
}

// code and param are left out of the object when empty, so a missing field is absent rather than
// an empty string.
QByteArray TServiceProcessor::ErrorJSON(const QString &AType, const QString &ACode, const QString &AMessage,
                                        const QString &AParam) {
    QJsonObject Error{{QStringLiteral("type"), AType}, {QStringLiteral("message"), AMessage}};
    if (!ACode.isEmpty())
        Error.insert(QStringLiteral("code"), ACode);
    if (!AParam.isEmpty())
        Error.insert(QStringLiteral("param"), AParam);
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), Error}}).toJson(QJsonDocument::Compact);
}

// The secret key is compared with the Basic user name, and the password part is not looked at
// here. An empty secret key accepts no one.
bool TServiceProcessor::Authorized(const TServiceRequest &AReq, TServiceResponse &ARes) const {
    QString User;
    if (TServiceHttp::BasicUser(AReq, User) && User == FSecretKey && !FSecretKey.isEmpty())
        return true;
    // The challenge lets clients that answer only when asked send their credentials.
    ARes.SetHeader("WWW-Authenticate", "Basic realm=\"Tavix payment test\"");
    // The message tells a request without a user name apart from one with a wrong one; either way
    // the status is 401.
    const QString Message = User.isEmpty() ? QStringLiteral("You did not provide an API key.")
                                           : QStringLiteral("Invalid API Key provided.");
    TServiceHttp::SendJSON(ARes, 401, ErrorJSON(QStringLiteral("invalid_request_error"), QString(), Message));
    return false;
}

// Each of the three handlers answers 401 before parsing the body when authentication fails.
// Otherwise it sends the status and JSON returned by the matching function.
void TServiceProcessor::HandleTokens(const TServiceRequest &AReq, TServiceResponse &ARes) {
    if (!Authorized(AReq, ARes))
        return;
    const TReply Reply = CreateToken(TServiceHttp::ParseForm(AReq.Body));
    TServiceHttp::SendJSON(ARes, Reply.Status, Reply.JSON);
}

void TServiceProcessor::HandleCharges(const TServiceRequest &AReq, TServiceResponse &ARes) {
    if (!Authorized(AReq, ARes))
        return;
    const TReply Reply = CreateCharge(TServiceHttp::ParseForm(AReq.Body));
    TServiceHttp::SendJSON(ARes, Reply.Status, Reply.JSON);
}

void TServiceProcessor::HandleRefunds(const TServiceRequest &AReq, TServiceResponse &ARes) {
    if (!Authorized(AReq, ARes))
        return;
    const TReply Reply = Refund(TServiceHttp::ParseForm(AReq.Body));
    TServiceHttp::SendJSON(ARes, Reply.Status, Reply.JSON);
}

// Shared reply for a missing store and for a transaction that did not commit; its message asks the
// client to try again.
TServiceProcessor::TReply TServiceProcessor::StoreFailed() {
    return {500, ErrorJSON(QStringLiteral("api_error"), QString(),
                           QStringLiteral("The request could not be stored; try again."))};
}

// The checks run in a fixed order, so the first problem found decides the error: number, expiry
// month, expiry year, expiry date, security code, then the declined number. Nothing is stored
// until all of them pass.
TServiceProcessor::TReply TServiceProcessor::CreateToken(const QMap<QString, QString> &AForm) {
    const QString CardError = QStringLiteral("card_error");
    QString Number = AForm.value(QStringLiteral("card[number]"));
    // Spaces are removed first, so "4242 4242 4242 4242" is checked and stored as 16 digits.
    Number.remove(QLatin1Char(' '));
    if (Number.isEmpty())
        return {402, ErrorJSON(CardError, QStringLiteral("invalid_number"),
                               QStringLiteral("Your card number is invalid."), QStringLiteral("number"))};
    if (!LuhnValid(Number))
        return {402, ErrorJSON(CardError, QStringLiteral("incorrect_number"),
                               QStringLiteral("Your card number is incorrect."), QStringLiteral("number"))};
    bool MonthOk = false, YearOk = false;
    const int Month = AForm.value(QStringLiteral("card[exp_month]")).toInt(&MonthOk);
    const int Year = AForm.value(QStringLiteral("card[exp_year]")).toInt(&YearOk);
    if (!MonthOk || Month < 1 || Month > 12)
        return {402, ErrorJSON(CardError, QStringLiteral("invalid_expiry_month"),
                               QStringLiteral("Your card's expiration month is invalid."),
                               QStringLiteral("exp_month"))};
    const QDate Today = TClock::NowUTC().Date();
    // Only four-digit years pass: 26 given as a two-digit year is refused as invalid rather than
    // read as a year.
    if (!YearOk || Year < 1000)
        return {402, ErrorJSON(CardError, QStringLiteral("invalid_expiry_year"),
                               QStringLiteral("Your card's expiration year is invalid."),
                               QStringLiteral("exp_year"))};
    // A card stays usable through its expiry month: one that expires in the current month and year
    // passes, one from the month before is expired.
    if (Year < Today.year() || (Year == Today.year() && Month < Today.month()))
        return {402, ErrorJSON(CardError, QStringLiteral("expired_card"),
                               QStringLiteral("Your card has expired."), QStringLiteral("exp_month"))};
    const QString CVC = AForm.value(QStringLiteral("card[cvc]"));
    bool CvcOk = false;
    CVC.toInt(&CvcOk);
    // The code must parse as an integer and be 3 or 4 characters long.
    if (!CvcOk || CVC.size() < 3 || CVC.size() > 4)
        return {402,
                ErrorJSON(CardError, QStringLiteral("invalid_cvc"),
                          QStringLiteral("Your card's security code is invalid."), QStringLiteral("cvc"))};
    // A number equal to CardDeclined passes every check above and is still refused, before any
    // token is made.
    if (Number == QLatin1String(CardDeclined))
        return {402, ErrorJSON(CardError, QStringLiteral("card_declined"),
                               QStringLiteral("Your card was declined."))};

    const QString TokenID = RandomID("tok_");
    const QString CardID = RandomID("card_");
    QString Error;
    // A missing store and a transaction that does not commit both give StoreFailed. The
    // identifiers are made before the insert, and the token starts with used = 0.
    if (!FStore ||
        FStore->Transact(
            true,
            [&](TServiceSqlSession &S) {
                return S.Exec("INSERT INTO card_tokens (id, card_number, card_id, used, created_ms) "
                              "VALUES (?, ?, ?, 0, ?)",
                              {TokenID, Number, CardID, QDateTime::currentMSecsSinceEpoch()});
            },
            Error) != TServiceStore::TOutcome::Committed)
        return StoreFailed();
    // The reply shows the card's brand, last four digits and expiry; the full number is kept only
    // in the store.
    QJsonObject Card{{QStringLiteral("id"), CardID},
                     {QStringLiteral("object"), QStringLiteral("card")},
                     {QStringLiteral("brand"), Brand(Number)},
                     {QStringLiteral("last4"), Number.right(4)},
                     {QStringLiteral("exp_month"), Month},
                     {QStringLiteral("exp_year"), Year},
                     {QStringLiteral("name"), AForm.value(QStringLiteral("card[name]"))},
                     {QStringLiteral("address_zip"), AForm.value(QStringLiteral("card[address_zip]"))}};
    QJsonObject Token{
        {QStringLiteral("id"), TokenID},     {QStringLiteral("object"), QStringLiteral("token")},
        {QStringLiteral("card"), Card},      {QStringLiteral("created"), UnixSeconds()},
        {QStringLiteral("livemode"), false}, {QStringLiteral("type"), QStringLiteral("card")},
        {QStringLiteral("used"), false}};
    return {200, QJsonDocument(Token).toJson(QJsonDocument::Compact)};
}

TServiceProcessor::TReply TServiceProcessor::CreateCharge(const QMap<QString, QString> &AForm) {
    const QString RequestError = QStringLiteral("invalid_request_error");
    // The source is a token identifier as CreateToken returns it; the amount is in cents.
    const QString Source = AForm.value(QStringLiteral("source")).trimmed();
    bool AmountOk = false;
    const qint64 Amount = AForm.value(QStringLiteral("amount")).toLongLong(&AmountOk);
    const QString Currency = AForm.value(QStringLiteral("currency")).trimmed().toLower();
    if (Source.isEmpty())
        return {400, ErrorJSON(RequestError, QStringLiteral("parameter_missing"),
                               QStringLiteral("Must provide source or customer."), QStringLiteral("source"))};
    // Amount must be whole cents from 50 to 99999999; text that does not parse as an integer, such
    // as "12.5", gets the same error.
    if (!AmountOk || Amount < 50 || Amount > 99999999)
        return {400, ErrorJSON(RequestError, QStringLiteral("amount_too_small"),
                               QStringLiteral("Amount must be a whole number of cents from 50 to 99999999."),
                               QStringLiteral("amount"))};
    // Only the length of the currency is checked, after lower-casing: "EUR" is accepted and sent
    // back as "eur".
    if (Currency.size() != 3)
        return {400, ErrorJSON(RequestError, QStringLiteral("parameter_invalid"),
                               QStringLiteral("Invalid currency."), QStringLiteral("currency"))};
    if (!FStore)
        return StoreFailed();
    const QString ChargeID = RandomID("ch_");
    const QString Email = AForm.value(QStringLiteral("receipt_email")).trimmed();
    QByteArray ChargeJSON;
    TReply Refusal;
    QString Error;
    // The token is spent and the charge made in one transaction: a crash leaves both or neither.
    const TServiceStore::TOutcome Outcome = FStore->Transact(
        true,
        [&](TServiceSqlSession &S) {
            // Refusal starts empty on each call of the lambda, so a Status other than 0 after the
            // commit means a refusal was recorded instead of a charge.
            Refusal = TReply();
            std::vector<TSqlRow> Rows;
            // The store's ForUpdate suffix is appended so that the token row is read for update in
            // this transaction before used is tested and set.
            const QByteArray Sql =
                QByteArray("SELECT card_number, card_id, used FROM card_tokens WHERE id = ?") +
                FStore->ForUpdate();
            if (!S.Exec(Sql.constData(), {Source}, &Rows))
                return false;
            if (Rows.empty()) {
                Refusal = {400, ErrorJSON(RequestError, QStringLiteral("resource_missing"),
                                          QStringLiteral("No such token: '%1'").arg(Source),
                                          QStringLiteral("source"))};
                // Returning true with a refusal still commits; for a missing or used token nothing
                // has been changed.
                return true;
            }
            if (TSql::Int(Rows[0][2]) != 0) {
                Refusal = {400,
                           ErrorJSON(RequestError, QStringLiteral("token_already_used"),
                                     QStringLiteral("You cannot use a token more than once: %1.").arg(Source),
                                     QStringLiteral("source"))};
                return true;
            }
            // Once this commits, a later charge with the same token finds used set and gets
            // token_already_used.
            if (!S.Exec("UPDATE card_tokens SET used = 1 WHERE id = ?", {Source}))
                return false;
            // A declined charge spends its token too.
            if (TSql::Text(Rows[0][0]) == QLatin1String(CardChargeDeclined)) {
                Refusal = {402, ErrorJSON(QStringLiteral("card_error"), QStringLiteral("card_declined"),
                                          QStringLiteral("Your card was declined."))};
                return true;
            }
            // The same JSON text is stored in the charge row and returned, so the stored reply and
            // the sent reply match.
            QJsonObject Charge{
                {QStringLiteral("id"), ChargeID},
                {QStringLiteral("object"), QStringLiteral("charge")},
                {QStringLiteral("amount"), Amount},
                {QStringLiteral("currency"), Currency},
                {QStringLiteral("created"), UnixSeconds()},
                {QStringLiteral("description"), AForm.value(QStringLiteral("description")).trimmed()},
                {QStringLiteral("paid"), true},
                {QStringLiteral("status"), QStringLiteral("succeeded")},
                {QStringLiteral("payment_method"), TSql::Text(Rows[0][1])},
                {QStringLiteral("receipt_email"), Email.isEmpty() ? QJsonValue() : QJsonValue(Email)},
                {QStringLiteral("receipt_url"),
                 QStringLiteral("https://pay.tavix.example/receipts/") + ChargeID},
                {QStringLiteral("failure_message"), QJsonValue()},
                {QStringLiteral("livemode"), false}};
            ChargeJSON = QJsonDocument(Charge).toJson(QJsonDocument::Compact);
            return S.Exec("INSERT INTO charges (id, token, amount, reply, refunded, created_ms) "
                          "VALUES (?, ?, ?, ?, 0, ?)",
                          {ChargeID, Source, Amount, ChargeJSON, QDateTime::currentMSecsSinceEpoch()});
        },
        Error);
    // A store failure takes precedence over a refusal, and a refusal over the charge.
    if (Outcome != TServiceStore::TOutcome::Committed)
        return StoreFailed();
    if (Refusal.Status != 0)
        return Refusal;
    return {200, ChargeJSON};
}

TServiceProcessor::TReply TServiceProcessor::Refund(const QMap<QString, QString> &AForm) {
    const QString RequestError = QStringLiteral("invalid_request_error");
    const QString ChargeID = AForm.value(QStringLiteral("charge")).trimmed();
    if (ChargeID.isEmpty())
        return {400, ErrorJSON(RequestError, QStringLiteral("parameter_missing"),
                               QStringLiteral("Must provide charge."), QStringLiteral("charge"))};
    // Amount is optional: without it the whole remainder is refunded, and with it the value must
    // be a whole number of at least 1.
    const bool AmountGiven = AForm.contains(QStringLiteral("amount"));
    bool AmountOk = false;
    const qint64 Asked = AForm.value(QStringLiteral("amount")).toLongLong(&AmountOk);
    if (AmountGiven && (!AmountOk || Asked < 1))
        return {400, ErrorJSON(RequestError, QStringLiteral("parameter_invalid_integer"),
                               QStringLiteral("Invalid positive integer"), QStringLiteral("amount"))};
    if (!FStore)
        return StoreFailed();
    const QString RefundID = RandomID("re_");
    QByteArray RefundJSON;
    TReply Refusal;
    QString Error;
    const TServiceStore::TOutcome Outcome = FStore->Transact(
        true,
        [&](TServiceSqlSession &S) {
            Refusal = TReply();
            std::vector<TSqlRow> Rows;
            const QByteArray Sql =
                QByteArray("SELECT amount, refunded FROM charges WHERE id = ?") + FStore->ForUpdate();
            if (!S.Exec(Sql.constData(), {ChargeID}, &Rows))
                return false;
            if (Rows.empty()) {
                Refusal = {400, ErrorJSON(RequestError, QStringLiteral("resource_missing"),
                                          QStringLiteral("No such charge: '%1'").arg(ChargeID),
                                          QStringLiteral("charge"))};
                return true;
            }
            // What is left is the charged amount minus what was already refunded. A charge of 1000
            // with 300 refunded leaves 700: no amount refunds 700, 800 is too large, and 200
            // leaves 500 for later refunds.
            const qint64 Left = TSql::Int(Rows[0][0]) - TSql::Int(Rows[0][1]);
            // A charge with nothing left is refused before the asked amount is looked at.
            if (Left <= 0) {
                Refusal = {400,
                           ErrorJSON(RequestError, QStringLiteral("charge_already_refunded"),
                                     QStringLiteral("Charge %1 has already been refunded.").arg(ChargeID))};
                return true;
            }
            const qint64 Amount = AmountGiven ? Asked : Left;
            if (Amount > Left) {
                Refusal = {400, ErrorJSON(RequestError, QStringLiteral("amount_too_large"),
                                          QStringLiteral("Refund amount is greater than what is left of the "
                                                         "charge (%1).")
                                              .arg(Left),
                                          QStringLiteral("amount"))};
                return true;
            }
            QJsonObject Refund{{QStringLiteral("id"), RefundID},
                               {QStringLiteral("object"), QStringLiteral("refund")},
                               {QStringLiteral("charge"), ChargeID},
                               {QStringLiteral("amount"), Amount},
                               {QStringLiteral("created"), UnixSeconds()},
                               {QStringLiteral("status"), QStringLiteral("succeeded")}};
            RefundJSON = QJsonDocument(Refund).toJson(QJsonDocument::Compact);
            // The total is raised and the refund recorded in the same transaction. If either
            // statement fails the lambda returns false, and any outcome other than Committed gives
            // StoreFailed.
            return S.Exec("UPDATE charges SET refunded = refunded + ? WHERE id = ?", {Amount, ChargeID}) &&
                   S.Exec(
                       "INSERT INTO refunds (id, charge, amount, reply, created_ms) VALUES (?, ?, ?, ?, ?)",
                       {RefundID, ChargeID, Amount, RefundJSON, QDateTime::currentMSecsSinceEpoch()});
        },
        Error);
    if (Outcome != TServiceStore::TOutcome::Committed)
        return StoreFailed();
    if (Refusal.Status != 0)
        return Refusal;
    return {200, RefundJSON};
}
