/*
 * Turns the card processor's JSON replies into records that can be stored as XML. A reply enters
 * as text through SetRawJSON, which clears everything, parses the body, keeps an "error" object
 * when one is present, then calls the virtual ReadResponseFields so each reply type fills its own
 * fields with the static ReadJson helpers. The base stores only the raw body as a child node;
 * reading it back parses the body again, and descendants then lay their own stored values over the
 * parsed ones. ResetResponseFields must return every descendant field to empty, because
 * ClearResponse calls it before each parse.
 */
#include "TzovPayment_Stripe_Data_BaseResponse.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

// --- Error object

TzovPayment_Stripe_Data_ErrorResponse::TzovPayment_Stripe_Data_ErrorResponse()
    : TDOX_BasePlain(QStringLiteral("stripe_error_response")) {
    // The qualified call runs this class's own Initialize and leaves all five fields empty.
    TzovPayment_Stripe_Data_ErrorResponse::Initialize();
}

TzovPayment_Stripe_Data_ErrorResponse::TzovPayment_Stripe_Data_ErrorResponse(const QJsonObject &AData)
    : TzovPayment_Stripe_Data_ErrorResponse() {
    // If "error" is absent or is not an object, all five fields stay empty. Inside it, a member
    // that is a boolean, an array or an object is also left empty, because ReadJsonText rejects
    // it.
    const QJsonValue err = AData.value(QStringLiteral("error"));
    if (!err.isObject())
        return;
    const QJsonObject o = err.toObject();
    // Each member on its own: one unreadable member must not hide the others.
    using B = TzovPayment_Stripe_Data_BaseResponse;
    B::ReadJsonText(o, QStringLiteral("code"), FCode);
    B::ReadJsonText(o, QStringLiteral("doc_url"), FDocUrl);
    B::ReadJsonText(o, QStringLiteral("message"), FMessage);
    B::ReadJsonText(o, QStringLiteral("param"), FParam);
    B::ReadJsonText(o, QStringLiteral("type"), FType);
}

std::unique_ptr<TzovPayment_Stripe_Data_ErrorResponse>
TzovPayment_Stripe_Data_ErrorResponse::CreateFromJSON(const QJsonObject *AData) {
    // The check is made before anything is built, so a body without an "error" object yields
    // nullptr rather than an empty record, and Error() can be tested for null.
    if (!AData || !AData->value(QStringLiteral("error")).isObject())
        return nullptr;
    return std::make_unique<TzovPayment_Stripe_Data_ErrorResponse>(*AData);
}

void TzovPayment_Stripe_Data_ErrorResponse::Initialize() {
    TDOX_Base::Initialize();
    FCode.clear();
    FDocUrl.clear();
    FMessage.clear();
    FParam.clear();
    FType.clear();
}

void TzovPayment_Stripe_Data_ErrorResponse::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    if (auto o = dynamic_cast<const TzovPayment_Stripe_Data_ErrorResponse *>(&AObj)) {
        FCode = o->FCode;
        FDocUrl = o->FDocUrl;
        FMessage = o->FMessage;
        FParam = o->FParam;
        FType = o->FType;
    }
    RestoreNodeName();
}

void TzovPayment_Stripe_Data_ErrorResponse::WriteToNode(TXmlNode ANode) const {
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "code", FCode);
    Attribute_Write_AsString(ANode, "doc_url", FDocUrl);
    Attribute_Write_AsString(ANode, "message", FMessage);
    Attribute_Write_AsString(ANode, "param", FParam);
    Attribute_Write_AsString(ANode, "type", FType);
}

void TzovPayment_Stripe_Data_ErrorResponse::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    FCode = Attribute_Read_AsString(ANode, "code", FCode);
    FDocUrl = Attribute_Read_AsString(ANode, "doc_url", FDocUrl);
    FMessage = Attribute_Read_AsString(ANode, "message", FMessage);
    FParam = Attribute_Read_AsString(ANode, "param", FParam);
    FType = Attribute_Read_AsString(ANode, "type", FType);
}

// --- Base reply

TzovPayment_Stripe_Data_BaseResponse::TzovPayment_Stripe_Data_BaseResponse()
    : TzovPayment_Stripe_Data_BaseResponse(QStringLiteral("stripe_response_base")) {}

TzovPayment_Stripe_Data_BaseResponse::TzovPayment_Stripe_Data_BaseResponse(const QString &ANodeName)
    : TDOX_BasePlain(ANodeName) {
    // While this base part is being constructed, the virtual ResetResponseFields reached through
    // ClearResponse resolves to the base's empty version. For that reason, descendant constructors
    // call Initialize a second time.
    TzovPayment_Stripe_Data_BaseResponse::Initialize();
}

std::unique_ptr<TzovPayment_Stripe_Data_BaseResponse>
TzovPayment_Stripe_Data_BaseResponse::CreateFromJSON(const QString &AJSON) {
    // An object is always returned, even for malformed text. Callers tell the cases apart through
    // JObj() and Error().
    auto r = std::make_unique<TzovPayment_Stripe_Data_BaseResponse>();
    r->SetRawJSON(AJSON);
    return r;
}

void TzovPayment_Stripe_Data_BaseResponse::ClearResponse() {
    FRawJSON.clear();
    FJObj.reset();
    FError.reset();
    ResetResponseFields();
}

void TzovPayment_Stripe_Data_BaseResponse::Initialize() {
    TDOX_Base::Initialize();
    ClearResponse();
}

// ClearResponse runs first so that nothing from a previous body survives. FRawJSON keeps the text
// even when it does not parse. A body that parses to an array or a scalar leaves FJObj null, so
// Error() is also null and the descendants' ReadResponseFields return false. That result is
// ignored here.
void TzovPayment_Stripe_Data_BaseResponse::SetRawJSON(const QString &AValue) {
    ClearResponse();
    FRawJSON = AValue;
    try {
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(AValue.toUtf8(), &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject())
            FJObj = std::make_unique<QJsonObject>(doc.object());
        // FJObj may still be null at this point; CreateFromJSON then returns nullptr.
        FError = TzovPayment_Stripe_Data_ErrorResponse::CreateFromJSON(FJObj.get());
        ReadResponseFields();
    } catch (...) {
        // A reply we cannot read keeps its body; callers look at Error and the parsed fields.
    }
}

void TzovPayment_Stripe_Data_BaseResponse::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    // The source's body is parsed again rather than its parsed members being shared, so this copy
    // owns its own object and error. Because SetRawJSON also calls the virtual ReadResponseFields,
    // a descendant's fields are filled from the body before the descendant's Duplicate copies the
    // source's stored values over them.
    if (auto o = dynamic_cast<const TzovPayment_Stripe_Data_BaseResponse *>(&AObj))
        SetRawJSON(o->FRawJSON);
    RestoreNodeName();
}

void TzovPayment_Stripe_Data_BaseResponse::WriteToNode(TXmlNode ANode) const {
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    // Only the body is written here. The parsed object and the error are rebuilt from it on
    // reading.
    ChildNode_Write_AsString(ANode, "json", FRawJSON);
}

void TzovPayment_Stripe_Data_BaseResponse::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    // The current body is the fallback, so a node without a "json" child parses the existing body
    // again instead of clearing it.
    SetRawJSON(ChildNode_Read_AsString(ANode, "json", FRawJSON));
}

// A string is copied as it is and a number is turned into its text. A null clears AValue and still
// counts as success. An absent member, a boolean, an array or an object returns false and leaves
// AValue untouched.
bool TzovPayment_Stripe_Data_BaseResponse::ReadJsonText(const QJsonObject &AObj, const QString &AName,
                                                        QString &AValue) {
    const auto it = AObj.constFind(AName);
    if (it == AObj.constEnd())
        return false;
    const QJsonValue v = it.value();
    if (v.isString()) {
        AValue = v.toString();
        return true;
    }
    if (v.isDouble()) {
        AValue = v.toVariant().toString();
        return true;
    }
    if (v.isNull()) {
        AValue.clear();
        return true;
    }
    return false;
}

// A string must hold a whole integer after trimming, so " 42 " gives 42 and "12.5" fails. On
// failure, AValue keeps its previous value.
bool TzovPayment_Stripe_Data_BaseResponse::ReadJsonInteger(const QJsonObject &AObj, const QString &AName,
                                                           qint32 &AValue) {
    const auto it = AObj.constFind(AName);
    if (it == AObj.constEnd())
        return false;
    const QJsonValue v = it.value();
    if (v.isString()) {
        bool ok = false;
        const qint32 n = v.toString().trimmed().toInt(&ok);
        if (ok)
            AValue = n;
        return ok;
    }
    if (!v.isDouble())
        return false;
    // Worked cases: 1500 is accepted; 12.5 truncates to 12, which differs from 12.5, so it is
    // rejected; 3e9 is above 2147483647 and is rejected.
    const double d = v.toDouble();
    // Cents are whole numbers; a fraction or an out-of-range amount is not an amount we can book.
    if (!std::isfinite(d) || std::trunc(d) != d || d < double(std::numeric_limits<qint32>::min()) ||
        d > double(std::numeric_limits<qint32>::max()))
        return false;
    // The cast is exact here, because the value was just checked to be whole and within the qint32
    // range.
    AValue = qint32(d);
    return true;
}

bool TzovPayment_Stripe_Data_BaseResponse::ReadJsonBoolean(const QJsonObject &AObj, const QString &AName,
                                                           bool &AValue) {
    const auto it = AObj.constFind(AName);
    // Only a JSON true or false is accepted. The string "true" or the number 1 returns false.
    if (it == AObj.constEnd() || !it.value().isBool())
        return false;
    AValue = it.value().toBool();
    return true;
}

// --- Card token reply

TzovPayment_Stripe_Data_CreateCardResponse::TzovPayment_Stripe_Data_CreateCardResponse()
    : TzovPayment_Stripe_Data_BaseResponse(QStringLiteral("stripe_response_create_card")) {
    // This second call reaches ClearResponse with the derived ResetResponseFields now in effect.
    Initialize();
}

std::unique_ptr<TzovPayment_Stripe_Data_CreateCardResponse>
TzovPayment_Stripe_Data_CreateCardResponse::CreateFromJSON(const QString &AJSON) {
    auto r = std::make_unique<TzovPayment_Stripe_Data_CreateCardResponse>();
    r->SetRawJSON(AJSON);
    return r;
}

void TzovPayment_Stripe_Data_CreateCardResponse::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    // The base Duplicate has already parsed the source's body and filled FToken from it. The copy
    // below then replaces it with the source's stored token, so a token set through SetToken is
    // kept.
    TzovPayment_Stripe_Data_BaseResponse::Duplicate(AObj);
    if (auto o = dynamic_cast<const TzovPayment_Stripe_Data_CreateCardResponse *>(&AObj))
        FToken = o->FToken;
    RestoreNodeName();
}

void TzovPayment_Stripe_Data_CreateCardResponse::WriteToNode(TXmlNode ANode) const {
    TzovPayment_Stripe_Data_BaseResponse::WriteToNode(ANode);
    if (!ANode)
        return;
    // The token is stored both inside the "json" child and in a child of its own.
    ChildNode_Write_AsString(ANode, "token", FToken);
}

void TzovPayment_Stripe_Data_CreateCardResponse::ReadFromNode(TXmlNode ANode) {
    TzovPayment_Stripe_Data_BaseResponse::ReadFromNode(ANode);
    if (!ANode)
        return;
    // The fallback is the token just parsed from the body, so a node without a "token" child keeps
    // that value.
    FToken = ChildNode_Read_AsString(ANode, "token", FToken);
}

void TzovPayment_Stripe_Data_CreateCardResponse::ResetResponseFields() { FToken.clear(); }

bool TzovPayment_Stripe_Data_CreateCardResponse::ReadResponseFields() {
    ResetResponseFields();
    // If the reply carries an "error" object, this returns false and FToken stays empty, even if
    // the body has an "id".
    if (!JObj() || Error())
        return false;
    QString token;
    // The value is read into a local, so FToken is written only when "id" was read.
    if (!ReadJsonText(*JObj(), QStringLiteral("id"), token))
        return false;
    FToken = token;
    return true;
}

// --- Charge reply

TzovPayment_Stripe_Data_CreateChargeResponse::TzovPayment_Stripe_Data_CreateChargeResponse()
    : TzovPayment_Stripe_Data_BaseResponse(QStringLiteral("stripe_charge_response")) {
    // Called again for the same reason as in the card reply's constructor: it clears this class's
    // fields through its own ResetResponseFields.
    Initialize();
}

std::unique_ptr<TzovPayment_Stripe_Data_CreateChargeResponse>
TzovPayment_Stripe_Data_CreateChargeResponse::CreateFromJSON(const QString &AJSON) {
    auto r = std::make_unique<TzovPayment_Stripe_Data_CreateChargeResponse>();
    r->SetRawJSON(AJSON);
    return r;
}

void TzovPayment_Stripe_Data_CreateChargeResponse::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    // The same order as in the card reply: the base re-parses the body and fills the fields, then
    // the source's stored values overwrite them.
    TzovPayment_Stripe_Data_BaseResponse::Duplicate(AObj);
    if (auto o = dynamic_cast<const TzovPayment_Stripe_Data_CreateChargeResponse *>(&AObj)) {
        FID = o->FID;
        FAmount = o->FAmount;
        FPaid = o->FPaid;
        FStatus = o->FStatus;
        FPaymentMethod = o->FPaymentMethod;
        FReceiptEmail = o->FReceiptEmail;
        FReceiptUrl = o->FReceiptUrl;
        FFailureMsg = o->FFailureMsg;
    }
    RestoreNodeName();
}

void TzovPayment_Stripe_Data_CreateChargeResponse::WriteToNode(TXmlNode ANode) const {
    TzovPayment_Stripe_Data_BaseResponse::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "id", FID);
    Attribute_Write_AsInteger(ANode, "amount", FAmount);
    Attribute_Write_AsBoolean(ANode, "paid", FPaid);
    Attribute_Write_AsString(ANode, "status", FStatus);
    Attribute_Write_AsString(ANode, "payment_method", FPaymentMethod);
    Attribute_Write_AsString(ANode, "receipt_email", FReceiptEmail);
    Attribute_Write_AsString(ANode, "receipt_url", FReceiptUrl);
    Attribute_Write_AsString(ANode, "failure_msg", FFailureMsg);
}

void TzovPayment_Stripe_Data_CreateChargeResponse::ReadFromNode(TXmlNode ANode) {
    TzovPayment_Stripe_Data_BaseResponse::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Each fallback is the value just parsed from the "json" child, so an absent attribute keeps
    // the parsed value.
    FID = Attribute_Read_AsString(ANode, "id", FID);
    FAmount = Attribute_Read_AsInteger(ANode, "amount", FAmount);
    FPaid = Attribute_Read_AsBoolean(ANode, "paid", FPaid);
    FStatus = Attribute_Read_AsString(ANode, "status", FStatus);
    FPaymentMethod = Attribute_Read_AsString(ANode, "payment_method", FPaymentMethod);
    FReceiptEmail = Attribute_Read_AsString(ANode, "receipt_email", FReceiptEmail);
    FReceiptUrl = Attribute_Read_AsString(ANode, "receipt_url", FReceiptUrl);
    FFailureMsg = Attribute_Read_AsString(ANode, "failure_msg", FFailureMsg);
}

void TzovPayment_Stripe_Data_CreateChargeResponse::ResetResponseFields() {
    FID.clear();
    FAmount = 0;
    FPaid = false;
    FStatus.clear();
    FPaymentMethod.clear();
    FReceiptEmail.clear();
    FReceiptUrl.clear();
    FFailureMsg.clear();
}

bool TzovPayment_Stripe_Data_CreateChargeResponse::ReadResponseFields() {
    ResetResponseFields();
    if (!JObj() || Error())
        return false;
    const QJsonObject &o = *JObj();
    // The && chain stops at the first failure. For a reply with "id" and "amount" but no "paid",
    // FID and FAmount are set and the later fields stay reset, with a result of false. A null
    // "receipt_email" or "failure_message" counts as present and gives empty text.
    return ReadJsonText(o, QStringLiteral("id"), FID) &&
           ReadJsonInteger(o, QStringLiteral("amount"), FAmount) &&
           ReadJsonBoolean(o, QStringLiteral("paid"), FPaid) &&
           ReadJsonText(o, QStringLiteral("status"), FStatus) &&
           ReadJsonText(o, QStringLiteral("payment_method"), FPaymentMethod) &&
           ReadJsonText(o, QStringLiteral("receipt_email"), FReceiptEmail) &&
           ReadJsonText(o, QStringLiteral("receipt_url"), FReceiptUrl) &&
           ReadJsonText(o, QStringLiteral("failure_message"), FFailureMsg);
}
