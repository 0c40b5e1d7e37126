/*
 * Holds the payment settings and the data of one charge as XML-serializable objects, together with
 * the conversion between the processor enum and its text label. Both classes follow the same
 * cycle: the constructor names the XML node and calls Initialize for defaults, Duplicate copies
 * field by field from another object of the same class, and WriteToNode and ReadFromNode map the
 * fields to attributes or child nodes. The processor is always stored as its label, so
 * PaymentProcessor_ToString and PaymentProcessor_FromString must stay inverse of each other for
 * all three enumerators.
 */
#include "TDO_Config_Payment.h"

#include "TavixDeployment.h"

// Returns the label stored in XML; ppNone, and any value outside the three enumerators, reaches
// the final return and yields "None".
QString PaymentProcessor_ToString(TzovPaymentProcessor AValue) {
    switch (AValue) {
    case TzovPaymentProcessor::ppStripeTest:
        return QStringLiteral("Stripe Test");
    case TzovPaymentProcessor::ppStripeLive:
        return QStringLiteral("Stripe LIVE");
    case TzovPaymentProcessor::ppNone:
        break;
    }
    return QStringLiteral("None");
}

// Tries only the two real processors, so "None", an empty string or any unknown label falls
// through to ppNone. The compare ignores case, so an all lower-case spelling of the live label
// still yields ppStripeLive. FromString(ToString(x)) gives back x for each of the three values.
TzovPaymentProcessor PaymentProcessor_FromString(const QString &AValue) {
    for (TzovPaymentProcessor v : {TzovPaymentProcessor::ppStripeTest, TzovPaymentProcessor::ppStripeLive})
        if (AValue.compare(PaymentProcessor_ToString(v), Qt::CaseInsensitive) == 0)
            return v;
    return TzovPaymentProcessor::ppNone;
}

// --- Fee configuration

TDO_Config_Payment::TDO_Config_Payment() : TDOX_BasePlain(QStringLiteral("payment_processing")) {
    // The qualified call runs this class's Initialize directly, which resets the base part and
    // then sets the fee defaults and the placeholder coupon address.
    TDO_Config_Payment::Initialize();
}

QString TDO_Config_Payment::CouponServerPlaceholderURL() {
    return QString::fromUtf8(TavixDeployment::coupon_placeholder_address);
}

// Keeps the processor and fee defaults equal to the in-class initializers (live account, 500 and
// 100 cents), and adds the descriptions and the placeholder address, which those initializers
// leave empty.
void TDO_Config_Payment::Initialize() {
    TDOX_Base::Initialize();
    FProcessor = TzovPaymentProcessor::ppStripeLive;
    FCreateEvent_FeeInCents = 500;
    FCreateEvent_Description = QStringLiteral("Tavix Event Fee");
    FUploadFile_FeeInCents = 100;
    FUploadFile_Description = QStringLiteral("Tavix Upload Fee");
    FCouponServerBaseURL = CouponServerPlaceholderURL();
}

// The self-copy guard comes before the base Duplicate runs. If AObj is some other TDOX_Base
// subclass, only the base part is copied and this object's payment fields stay as they were;
// RestoreNodeName runs in either case.
void TDO_Config_Payment::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Config_Payment *>(&AObj)) {
        FProcessor = o->FProcessor;
        FCreateEvent_FeeInCents = o->FCreateEvent_FeeInCents;
        FCreateEvent_Description = o->FCreateEvent_Description;
        FUploadFile_FeeInCents = o->FUploadFile_FeeInCents;
        FUploadFile_Description = o->FUploadFile_Description;
        FCouponServerBaseURL = o->FCouponServerBaseURL;
    }
    RestoreNodeName();
}

void TDO_Config_Payment::WriteToNode(TXmlNode ANode) const {
    // The base part is written first; nothing of this class is written to a null node.
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    // The processor is an attribute holding its label, while fees and texts are child nodes;
    // ReadFromNode reads back the same names and kinds.
    Attribute_Write_AsString(ANode, "payment_processor", PaymentProcessor_ToString(FProcessor));
    ChildNode_Write_AsInteger(ANode, "create_event_fee_in_cents", FCreateEvent_FeeInCents);
    ChildNode_Write_AsString(ANode, "create_event_description", FCreateEvent_Description);
    ChildNode_Write_AsInteger(ANode, "upload_file_fee_in_cents", FUploadFile_FeeInCents);
    ChildNode_Write_AsString(ANode, "upload_file_description", FUploadFile_Description);
    ChildNode_Write_AsString(ANode, "coupon_server_base_url", FCouponServerBaseURL);
}

void TDO_Config_Payment::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Each read is given the current value as its fallback; for the processor that fallback is the
    // current label, which maps back to the same enumerator.
    FProcessor = PaymentProcessor_FromString(
        Attribute_Read_AsString(ANode, "payment_processor", PaymentProcessor_ToString(FProcessor)));
    FCreateEvent_FeeInCents =
        ChildNode_Read_AsInteger(ANode, "create_event_fee_in_cents", FCreateEvent_FeeInCents);
    FCreateEvent_Description =
        ChildNode_Read_AsString(ANode, "create_event_description", FCreateEvent_Description);
    FUploadFile_FeeInCents =
        ChildNode_Read_AsInteger(ANode, "upload_file_fee_in_cents", FUploadFile_FeeInCents);
    FUploadFile_Description =
        ChildNode_Read_AsString(ANode, "upload_file_description", FUploadFile_Description);
    // Goes through the setter so the address read from the node is trimmed.
    SetCouponServerBaseURL(ChildNode_Read_AsString(ANode, "coupon_server_base_url", FCouponServerBaseURL));
}

// --- Payment requirements

TzovPayment_Data_PaymentRequirements::TzovPayment_Data_PaymentRequirements()
    : TDOX_BasePlain(QStringLiteral("payment_requirements")) {
    TzovPayment_Data_PaymentRequirements::Initialize();
}

TzovPayment_Data_PaymentRequirements::TzovPayment_Data_PaymentRequirements(
    TzovPaymentProcessor APaymentProcessor, qint32 AProductAmount_inCents, const QString &AProductDescription)
    : TzovPayment_Data_PaymentRequirements() {
    // Delegating first means Initialize has already reset everything; the description passes
    // through its trimming setter.
    FPaymentProcessor = APaymentProcessor;
    FProductAmount_inCents = AProductAmount_inCents;
    SetProductDescription(AProductDescription);
}

void TzovPayment_Data_PaymentRequirements::Initialize() {
    TDOX_Base::Initialize();
    // These values keep IsValid false until a processor, a positive amount and a description are
    // set.
    FPaymentProcessor = TzovPaymentProcessor::ppNone;
    FProductAmount_inCents = 0;
    FProductDescription.clear();
}

void TzovPayment_Data_PaymentRequirements::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    if (auto o = dynamic_cast<const TzovPayment_Data_PaymentRequirements *>(&AObj)) {
        FPaymentProcessor = o->FPaymentProcessor;
        FProductAmount_inCents = o->FProductAmount_inCents;
        FProductDescription = o->FProductDescription;
    }
    RestoreNodeName();
}

void TzovPayment_Data_PaymentRequirements::WriteToNode(TXmlNode ANode) const {
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    // Unlike the fee configuration, all three values are attributes of the node itself.
    Attribute_Write_AsString(ANode, "payment_processor", PaymentProcessor_ToString(FPaymentProcessor));
    Attribute_Write_AsInteger(ANode, "product_amount_in_cents", FProductAmount_inCents);
    Attribute_Write_AsString(ANode, "product_description", FProductDescription);
}

void TzovPayment_Data_PaymentRequirements::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    FPaymentProcessor = PaymentProcessor_FromString(
        Attribute_Read_AsString(ANode, "payment_processor", PaymentProcessor_ToString(FPaymentProcessor)));
    FProductAmount_inCents =
        Attribute_Read_AsInteger(ANode, "product_amount_in_cents", FProductAmount_inCents);
    SetProductDescription(Attribute_Read_AsString(ANode, "product_description", FProductDescription));
}
