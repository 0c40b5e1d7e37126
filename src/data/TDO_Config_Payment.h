// The fee configuration the server hands out, the processor account choice, and what one payment is to
// collect.
#pragma once

#include "data/TDOX_BasePlain.h"

// ppNone comes first, so a value-initialized TzovPaymentProcessor is ppNone.
enum class TzovPaymentProcessor { ppNone, ppStripeTest, ppStripeLive };

// "None", "Stripe Test", "Stripe LIVE"; reading compares without regard to case, anything else is ppNone.
QString PaymentProcessor_ToString(TzovPaymentProcessor AValue);
TzovPaymentProcessor PaymentProcessor_FromString(const QString &AValue);

class TDO_Config_Payment : public TDOX_BasePlain {
public:
    TDO_Config_Payment();
    TDOX_COPY_BY_DUPLICATE(TDO_Config_Payment)

    void Initialize() override;
    void Duplicate(const TDOX_Base &AObj) override;
    void WriteToNode(TXmlNode ANode) const override;
    void ReadFromNode(TXmlNode ANode) override;

    TzovPaymentProcessor Processor() const { return FProcessor; }
    void SetProcessor(TzovPaymentProcessor AValue) { FProcessor = AValue; }
    qint32 CreateEvent_FeeInCents() const { return FCreateEvent_FeeInCents; }
    void SetCreateEvent_FeeInCents(qint32 AValue) { FCreateEvent_FeeInCents = AValue; }
    const QString &CreateEvent_Description() const { return FCreateEvent_Description; }
    // The description setters and the coupon address setter trim their input; the fee setters
    // accept any value, zero and negative included.
    void SetCreateEvent_Description(const QString &AValue) { FCreateEvent_Description = TrimText(AValue); }
    qint32 UploadFile_FeeInCents() const { return FUploadFile_FeeInCents; }
    void SetUploadFile_FeeInCents(qint32 AValue) { FUploadFile_FeeInCents = AValue; }
    const QString &UploadFile_Description() const { return FUploadFile_Description; }
    void SetUploadFile_Description(const QString &AValue) { FUploadFile_Description = TrimText(AValue); }
    const QString &CouponServerBaseURL() const { return FCouponServerBaseURL; }
    void SetCouponServerBaseURL(const QString &AValue) { FCouponServerBaseURL = TrimText(AValue); }

    // The loopback placeholder the coupon address starts as; the client configuration replaces it.
    static QString CouponServerPlaceholderURL();

private:
    // The live account is the default, so it stays selected until something sets or reads another
    // processor.
    TzovPaymentProcessor FProcessor = TzovPaymentProcessor::ppStripeLive;
    // Fees are whole cents in a qint32: 500 here is five currency units, the upload fee of 100 is
    // one.
    qint32 FCreateEvent_FeeInCents = 500;
    QString FCreateEvent_Description;
    qint32 FUploadFile_FeeInCents = 100;
    QString FUploadFile_Description;
    // Empty only until Initialize stores the placeholder address.
    QString FCouponServerBaseURL;
};

// One charge to make: which processor account, how many cents, and the text shown for it.
class TzovPayment_Data_PaymentRequirements : public TDOX_BasePlain {
public:
    TzovPayment_Data_PaymentRequirements();
    TzovPayment_Data_PaymentRequirements(TzovPaymentProcessor APaymentProcessor,
                                         qint32 AProductAmount_inCents, const QString &AProductDescription);
    TDOX_COPY_BY_DUPLICATE(TzovPayment_Data_PaymentRequirements)

    void Initialize() override;
    void Duplicate(const TDOX_Base &AObj) override;
    void WriteToNode(TXmlNode ANode) const override;
    void ReadFromNode(TXmlNode ANode) override;

    TzovPaymentProcessor PaymentProcessor() const { return FPaymentProcessor; }
    void SetPaymentProcessor(TzovPaymentProcessor AValue) { FPaymentProcessor = AValue; }
    qint32 ProductAmount_inCents() const { return FProductAmount_inCents; }
    void SetProductAmount_inCents(qint32 AValue) { FProductAmount_inCents = AValue; }
    const QString &ProductDescription() const { return FProductDescription; }
    // Because of the trimming, a description of only blanks becomes empty and fails IsValid.
    void SetProductDescription(const QString &AValue) { FProductDescription = TrimText(AValue); }

    // Example: (ppStripeTest, 250, "Upload") is valid; (ppStripeTest, 0, "Upload") is not, since
    // the amount must be above zero; and ppNone never is, whatever the other fields hold.
    bool IsValid() const {
        return FPaymentProcessor != TzovPaymentProcessor::ppNone && FProductAmount_inCents > 0 &&
               !FProductDescription.isEmpty();
    }

private:
    TzovPaymentProcessor FPaymentProcessor = TzovPaymentProcessor::ppNone;
    qint32 FProductAmount_inCents = 0;
    QString FProductDescription;
};
