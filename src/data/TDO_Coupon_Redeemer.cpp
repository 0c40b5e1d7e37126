/*
 * Holds one institution record and moves it to and from XML attributes, with the institution kind
 * kept as its display text. Setters trim text, and ReadFromNode goes through them, so loaded
 * values are trimmed the same way as typed ones. IsValid and InvalidReason apply the same five
 * checks; InvalidReason reports only the first that fails, in the order name, state, zip, country,
 * kind.
 */
#include "TDO_Coupon_Redeemer.h"

#include <QCoreApplication>

TDO_Coupon_Redeemer::TDO_Coupon_Redeemer() : TDOX_BaseQuenmark(QStringLiteral("coupon_redeemer")) {
    TDO_Coupon_Redeemer::Initialize();
}

void TDO_Coupon_Redeemer::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FInstitutionName.clear();
    FInstitutionKind = TInstitutionKind::ikInvalid;
    FState.clear();
    FZip.clear();
    FCountry.clear();
}

// A self-copy returns at once. When AObj is not a redeemer, only the base part is copied and the
// redeemer fields keep their values.
void TDO_Coupon_Redeemer::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Coupon_Redeemer *>(&AObj)) {
        FInstitutionName = o->FInstitutionName;
        FInstitutionKind = o->FInstitutionKind;
        FState = o->FState;
        FZip = o->FZip;
        FCountry = o->FCountry;
    }
    RestoreNodeName();
}

void TDO_Coupon_Redeemer::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "institution_name", FInstitutionName);
    Attribute_Write_AsString(ANode, "institution_kind", InstitutionKind_ToString(FInstitutionKind));
    Attribute_Write_AsString(ANode, "state", FState);
    Attribute_Write_AsString(ANode, "zip", FZip);
    Attribute_Write_AsString(ANode, "country", FCountry);
}

// Each attribute defaults to the current value, so a missing attribute leaves the field as
// Initialize or an earlier read set it.
void TDO_Coupon_Redeemer::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    SetInstitutionName(Attribute_Read_AsString(ANode, "institution_name", FInstitutionName));
    // The kind travels as its display text. A stored text that matches no kind, e.g. "College",
    // becomes ikInvalid and makes IsValid false.
    FInstitutionKind = InstitutionKind_FromString(
        Attribute_Read_AsString(ANode, "institution_kind", InstitutionKind_ToString(FInstitutionKind)));
    SetState(Attribute_Read_AsString(ANode, "state", FState));
    SetZip(Attribute_Read_AsString(ANode, "zip", FZip));
    SetCountry(Attribute_Read_AsString(ANode, "country", FCountry));
}

bool TDO_Coupon_Redeemer::IsValid() const {
    return !FInstitutionName.isEmpty() && !FState.isEmpty() && !FZip.isEmpty() && !FCountry.isEmpty() &&
           FInstitutionKind != TInstitutionKind::ikInvalid;
}

QString TDO_Coupon_Redeemer::InvalidReason() const {
    if (FInstitutionName.isEmpty())
        return QCoreApplication::translate("TDO_Coupon_Redeemer", "Institution name is required");
    if (FState.isEmpty())
        return QCoreApplication::translate("TDO_Coupon_Redeemer", "State (provence) is required");
    if (FZip.isEmpty())
        return QCoreApplication::translate("TDO_Coupon_Redeemer", "Zip (postal code) is required");
    if (FCountry.isEmpty())
        return QCoreApplication::translate("TDO_Coupon_Redeemer", "Country is required");
    if (FInstitutionKind == TInstitutionKind::ikInvalid)
        return QCoreApplication::translate("TDO_Coupon_Redeemer", "Institution kind is required");
    return {};
}

// These texts are the stored form of a kind, so renaming one makes kinds written earlier read back
// as ikInvalid.
QString TDO_Coupon_Redeemer::InstitutionKind_ToString(TInstitutionKind AKind) {
    switch (AKind) {
    case TInstitutionKind::ikLawSchool:
        return QStringLiteral("Law School");
    case TInstitutionKind::ikTertiary:
        return QStringLiteral("University/Tertiary");
    case TInstitutionKind::ikSecondary:
        return QStringLiteral("HighSchool/Secondary");
    case TInstitutionKind::ikPrimary:
        return QStringLiteral("Elementary/Primary");
    case TInstitutionKind::ikProfessional:
        return QStringLiteral("Professional");
    case TInstitutionKind::ikCorporate:
        return QStringLiteral("Corporate");
    case TInstitutionKind::ikGovernment:
        return QStringLiteral("Government");
    case TInstitutionKind::ikUnspecified:
        return QStringLiteral("Other/Unspecified");
    case TInstitutionKind::ikInvalid:
        break;
    }
    return {};
}

TDO_Coupon_Redeemer::TInstitutionKind TDO_Coupon_Redeemer::InstitutionKind_FromString(const QString &AKind) {
    if (AKind.isEmpty())
        return TInstitutionKind::ikInvalid;
    // The loop walks the enum by its integer values from ikLawSchool to ikUnspecified, so it
    // relies on those kinds staying contiguous in that order. For example, "law school" matches
    // ikLawSchool because case is ignored.
    for (int i = int(TInstitutionKind::ikLawSchool); i <= int(TInstitutionKind::ikUnspecified); ++i)
        if (AKind.compare(InstitutionKind_ToString(TInstitutionKind(i)), Qt::CaseInsensitive) == 0)
            return TInstitutionKind(i);
    return TInstitutionKind::ikInvalid;
}

// Every required field is set, so the sample passes IsValid.
std::unique_ptr<TDO_Coupon_Redeemer> TDO_Coupon_Redeemer::CreateTest() {
    auto r = std::make_unique<TDO_Coupon_Redeemer>();
    r->SetInstitutionName(QStringLiteral("Springfield College of Law"));
    r->SetInstitutionKind(TInstitutionKind::ikLawSchool);
    r->SetState(QStringLiteral("IL"));
    r->SetZip(QStringLiteral("62701"));
    r->SetCountry(QStringLiteral("United States"));
    return r;
}
