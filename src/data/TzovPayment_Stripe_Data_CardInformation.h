// The payment card as typed, normalised by its setters, with the processor's published test cards.
#pragma once

#include "data/TDOX_BasePlain.h"

#include <memory>

// Each field holds either normalised text or nothing. A setter that rejects its input empties its
// field instead of keeping the old value.
class TzovPayment_Stripe_Data_CardInformation : public TDOX_BasePlain {
public:
    TzovPayment_Stripe_Data_CardInformation();
    // Runs the four normalising setters.
    TzovPayment_Stripe_Data_CardInformation(const QString &ANumber, const QString &AExpMonth,
                                            const QString &AExpYear, const QString &ACVC);
    TDOX_COPY_BY_DUPLICATE(TzovPayment_Stripe_Data_CardInformation)

    void Initialize() override;
    // Copies the four fields as stored, without running the setters again, and only when the
    // source is a card record.
    void Duplicate(const TDOX_Base &AObj) override;
    void WriteToNode(TXmlNode ANode) const override;
    void ReadFromNode(TXmlNode ANode) override;

    // Holds the number with separators removed. No check is made on its digits or length.
    const QString &Number() const { return FNumber; }
    // Trimmed; "-", "." and "_" removed; inner blanks kept.
    void SetNumber(const QString &AValue);
    const QString &ExpMonth() const { return FExpMonth; }
    // "01" .. "12", else empty.
    void SetExpMonth(const QString &AValue);
    const QString &ExpYear() const { return FExpYear; }
    // 2020 .. 2050, else empty.
    void SetExpYear(const QString &AValue);
    const QString &CVC() const { return FCVC; }
    // 0 .. 9999 keeping the leading zeros as typed, else empty.
    void SetCVC(const QString &AValue);

    // Only tests that each field is non-empty. A number made of letters, or of the wrong length,
    // still passes.
    bool IsValid() const {
        return !FNumber.isEmpty() && !FExpMonth.isEmpty() && !FExpYear.isEmpty() && !FCVC.isEmpty();
    }

    // The processor's published test card numbers, for the developer test buttons.
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_Visa();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_VisaDebit();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_Mastercard();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_Mastercard2Series();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_MastercardDebit();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_MastercardPrepaid();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_AmericanExpress();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_AmericanExpress2();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_Discover();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_Discover2();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_DinersClub();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_DinersClub14();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_JCB();
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest_OK_UnionPay();

private:
    // Shared by all the test factories. It takes plain C strings and builds through the
    // four-argument constructor, so the test values are normalised like typed ones.
    static std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> CreateTest(const char *ANumber,
                                                                               const char *ACVC);

    // The fields are written through the setters by the four-argument constructor and by
    // ReadFromNode. Initialize clears them, and Duplicate copies them as they are.
    QString FNumber;
    QString FExpMonth;
    QString FExpYear;
    QString FCVC;
};
