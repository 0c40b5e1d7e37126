/*
 * Normalises typed card details into four text fields and stores them as XML attributes. The
 * four-argument constructor and ReadFromNode pass outside text through the setters, which trim it
 * and either reformat it or leave the field empty. Because of that, IsValid only has to test each
 * field for emptiness. Duplicate copies fields that are already normalised, without change. The
 * test factories build cards through the same constructor, with a fixed month and a year kept
 * inside the setter's range.
 */
#include "TzovPayment_Stripe_Data_CardInformation.h"

#include <algorithm>

namespace {

// Parses the whole text as a base-10 integer and returns ADefault when that fails, for example on
// empty text or "1a".
int IntOr(const QString &AText, int ADefault) {
    bool ok = false;
    const int v = AText.toInt(&ok, 10);
    return ok ? v : ADefault;
}

} // namespace

TzovPayment_Stripe_Data_CardInformation::TzovPayment_Stripe_Data_CardInformation()
    : TDOX_BasePlain(QStringLiteral("stripe_card_information")) {
    TzovPayment_Stripe_Data_CardInformation::Initialize();
}

TzovPayment_Stripe_Data_CardInformation::TzovPayment_Stripe_Data_CardInformation(const QString &ANumber,
                                                                                 const QString &AExpMonth,
                                                                                 const QString &AExpYear,
                                                                                 const QString &ACVC)
    : TzovPayment_Stripe_Data_CardInformation() {
    SetNumber(ANumber);
    SetExpMonth(AExpMonth);
    SetExpYear(AExpYear);
    SetCVC(ACVC);
}

void TzovPayment_Stripe_Data_CardInformation::Initialize() {
    TDOX_Base::Initialize();
    FNumber.clear();
    FExpMonth.clear();
    FExpYear.clear();
    FCVC.clear();
}

void TzovPayment_Stripe_Data_CardInformation::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_Base::Duplicate(AObj);
    if (auto o = dynamic_cast<const TzovPayment_Stripe_Data_CardInformation *>(&AObj)) {
        FNumber = o->FNumber;
        FExpMonth = o->FExpMonth;
        FExpYear = o->FExpYear;
        FCVC = o->FCVC;
    }
    RestoreNodeName();
}

void TzovPayment_Stripe_Data_CardInformation::WriteToNode(TXmlNode ANode) const {
    TDOX_Base::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "number", FNumber);
    Attribute_Write_AsString(ANode, "exp_month", FExpMonth);
    Attribute_Write_AsString(ANode, "exp_year", FExpYear);
    Attribute_Write_AsString(ANode, "cvc", FCVC);
}

void TzovPayment_Stripe_Data_CardInformation::ReadFromNode(TXmlNode ANode) {
    TDOX_Base::ReadFromNode(ANode);
    if (!ANode)
        return;
    // The stored values pass through the setters again, so a node's attributes are normalised the
    // same way as typed input. Each fallback is the field's current value.
    SetNumber(Attribute_Read_AsString(ANode, "number", FNumber));
    SetExpMonth(Attribute_Read_AsString(ANode, "exp_month", FExpMonth));
    SetExpYear(Attribute_Read_AsString(ANode, "exp_year", FExpYear));
    SetCVC(Attribute_Read_AsString(ANode, "cvc", FCVC));
}

// For example, "4242-4242 4242.4242" becomes "4242424242424242". Letters and other characters are
// kept, and neither the length nor the digits are checked.
void TzovPayment_Stripe_Data_CardInformation::SetNumber(const QString &AValue) {
    QString s = TrimText(AValue);
    s.remove(u'-');
    s.remove(u' ');
    s.remove(u'.');
    s.remove(u'_');
    FNumber = s;
}

void TzovPayment_Stripe_Data_CardInformation::SetExpMonth(const QString &AValue) {
    // "7" gives "07" and "12" stays "12". "0", "13", empty text or non-numeric text leave the
    // field empty.
    const int m = IntOr(TrimText(AValue), 0);
    FExpMonth = (m >= 1 && m <= 12) ? QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) : QString();
}

void TzovPayment_Stripe_Data_CardInformation::SetExpYear(const QString &AValue) {
    // Only four-digit years in range are kept. A two-digit "25" parses as 25 and leaves the field
    // empty.
    const int y = IntOr(TrimText(AValue), 0);
    FExpYear = (y >= 2020 && y <= 2050) ? QString::number(y) : QString();
}

void TzovPayment_Stripe_Data_CardInformation::SetCVC(const QString &AValue) {
    const QString s = TrimText(AValue);
    // The fallback is -1 rather than 0 because 0 is an accepted code. Empty text therefore gives
    // -1 and an empty field. Padding to the typed length keeps "0123" as "0123", even though it
    // parses as 123.
    const int c = IntOr(s, -1);
    FCVC = (c >= 0 && c <= 9999) ? QString::number(c).rightJustified(s.size(), QLatin1Char('0')) : QString();
}

std::unique_ptr<TzovPayment_Stripe_Data_CardInformation>
TzovPayment_Stripe_Data_CardInformation::CreateTest(const char *ANumber, const char *ACVC) {
    // Any future expiry is accepted for test cards; keep it inside the range the setter allows.
    const int year = std::clamp(TClock::NowUTC().ToQDateTimeUTC().date().year() + 3, 2020, 2050);
    // Month "12" and a year three years ahead, capped at the setter's upper bound, always pass
    // SetExpMonth and SetExpYear. The text arguments are read as Latin-1.
    return std::make_unique<TzovPayment_Stripe_Data_CardInformation>(
        QString::fromLatin1(ANumber), QStringLiteral("12"), QString::number(year), QString::fromLatin1(ACVC));
}

// clang-format off
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Visa() { return CreateTest("4242424242424242", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_VisaDebit() { return CreateTest("4000056655665556", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Mastercard() { return CreateTest("5555555555554444", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Mastercard2Series() { return CreateTest("2223003122003222", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_MastercardDebit() { return CreateTest("5200828282828210", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_MastercardPrepaid() { return CreateTest("5105105105105100", "123"); }
// The two 15-digit numbers use the four-digit code "1234", which SetCVC accepts because it allows
// up to 9999.
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_AmericanExpress() { return CreateTest("378282246310005", "1234"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_AmericanExpress2() { return CreateTest("371449635398431", "1234"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Discover() { return CreateTest("6011111111111117", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Discover2() { return CreateTest("6011000990139424", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_DinersClub() { return CreateTest("3056930009020004", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_DinersClub14() { return CreateTest("36227206271667", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_JCB() { return CreateTest("3566002020360505", "123"); }
std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_UnionPay() { return CreateTest("6200000000000005", "123"); }
// clang-format on
