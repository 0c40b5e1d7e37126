// Proof of a completed card payment, kept by every event and uploaded file as a child record.
#pragma once

#include "data/TDOX_BasePlain.h"

class TzovPayment_Data_ChargeSuccessful : public TDOX_BasePlain {
public:
    TzovPayment_Data_ChargeSuccessful();
    TzovPayment_Data_ChargeSuccessful(TDateTime ACreatedUTC, const QString &AID, qint32 AAmount,
                                      const QString &AReceiptUrl);
    // Stamped with the current time.
    TzovPayment_Data_ChargeSuccessful(const QString &AID, qint32 AAmount, const QString &AReceiptUrl);
    TDOX_COPY_BY_DUPLICATE(TzovPayment_Data_ChargeSuccessful)
    // From any record, notably a TzovPayment_Stripe_Data_CreateChargeResponse (see Duplicate).
    TDOX_FROM_ANY_RECORD(TzovPayment_Data_ChargeSuccessful)

    void Initialize() override;
    // Also takes a charge reply: now, "Stripe ID: " + its ID, its amount and receipt address.
    void Duplicate(const TDOX_Base &AObj) override;
    void WriteToNode(TXmlNode ANode) const override;
    void ReadFromNode(TXmlNode ANode) override;

    TDateTime CreatedUTC() const { return FCreatedUTC; }
    void SetCreatedUTC(TDateTime AValue) { FCreatedUTC = AValue; }
    const QString &ID() const { return FID; }
    void SetID(const QString &AValue) { FID = TrimText(AValue); }
    qint32 Amount() const { return FAmount; }
    void SetAmount(qint32 AValue) { FAmount = AValue; }
    const QString &ReceiptUrl() const { return FReceiptUrl; }
    void SetReceiptUrl(const QString &AValue) { FReceiptUrl = TrimText(AValue); }

private:
    TDateTime FCreatedUTC;
    QString FID;
    qint32 FAmount = 0;
    QString FReceiptUrl;
};
