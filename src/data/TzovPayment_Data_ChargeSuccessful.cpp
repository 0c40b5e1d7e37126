/*
 * Holds the proof of a completed charge as a record that writes itself to XML attributes and reads
 * itself back: the creation time, an identifier text, a whole amount and a receipt address. It can
 * be built from values, or filled by Duplicate from another such record or from a parsed charge
 * reply. When the source is a charge reply, the time is taken when the copy is made, not from the
 * reply.
 */
#include "TzovPayment_Data_ChargeSuccessful.h"

#include "data/TzovPayment_Stripe_Data_BaseResponse.h"

// The element name is spelled this way in every stored event and on the wire.
TzovPayment_Data_ChargeSuccessful::TzovPayment_Data_ChargeSuccessful()
    : TDOX_BasePlain(QStringLiteral("payment_charge_succssful")) {
    TzovPayment_Data_ChargeSuccessful::Initialize();
}

TzovPayment_Data_ChargeSuccessful::TzovPayment_Data_ChargeSuccessful(TDateTime ACreatedUTC,
                                                                     const QString &AID, qint32 AAmount,
                                                                     const QString &AReceiptUrl)
    : TzovPayment_Data_ChargeSuccessful() {
    // The fields are assigned directly rather than through SetID and SetReceiptUrl, so text passed
    // here is stored untrimmed.
    FCreatedUTC = ACreatedUTC;
    FID = AID;
    FAmount = AAmount;
    FReceiptUrl = AReceiptUrl;
}

TzovPayment_Data_ChargeSuccessful::TzovPayment_Data_ChargeSuccessful(const QString &AID, qint32 AAmount,
                                                                     const QString &AReceiptUrl)
    : TzovPayment_Data_ChargeSuccessful(TClock::NowUTC(), AID, AAmount, AReceiptUrl) {}

void TzovPayment_Data_ChargeSuccessful::Initialize() {
    TDOX_Base::Initialize();
    FCreatedUTC = TDateTime();
    FID.clear();
    FAmount = 0;
    FReceiptUrl.clear();
}

void TzovPayment_Data_ChargeSuccessful::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    // A source of any other record type copies only what TDOX_Base::Duplicate copies, and this
    // record's four fields keep their previous values.
    if (auto o = dynamic_cast<const TzovPayment_Data_ChargeSuccessful *>(&AObj)) {
        FCreatedUTC = o->FCreatedUTC;
        FID = o->FID;
        FAmount = o->FAmount;
        FReceiptUrl = o->FReceiptUrl;
    } else if (auto c = dynamic_cast<const TzovPayment_Stripe_Data_CreateChargeResponse *>(&AObj)) {
        FCreatedUTC = TClock::NowUTC();
        // The prefix is part of the stored text, so a reply ID of "ch_1" becomes "Stripe ID: ch_1"
        // here and in every node written afterwards.
        FID = QStringLiteral("Stripe ID: ") + c->ID();
        FAmount = c->Amount();
        FReceiptUrl = c->ReceiptUrl();
    }
    RestoreNodeName();
}

void TzovPayment_Data_ChargeSuccessful::WriteToNode(TXmlNode ANode) const {
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsDateTime(ANode, "created_utc", FCreatedUTC);
    Attribute_Write_AsString(ANode, "id", FID);
    Attribute_Write_AsInteger(ANode, "amount", FAmount);
    Attribute_Write_AsString(ANode, "receipt_url", FReceiptUrl);
}

void TzovPayment_Data_ChargeSuccessful::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Each read is given the field's current value as its fallback. The values are assigned
    // directly, so they are not trimmed as the setters would do.
    FCreatedUTC = Attribute_Read_AsDateTime(ANode, "created_utc", FCreatedUTC);
    FID = Attribute_Read_AsString(ANode, "id", FID);
    FAmount = Attribute_Read_AsInteger(ANode, "amount", FAmount);
    FReceiptUrl = Attribute_Read_AsString(ANode, "receipt_url", FReceiptUrl);
}
