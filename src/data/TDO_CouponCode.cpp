/*
 * Keeps a coupon code in one normal form and derives its display form and new random codes from
 * it. Every way a code comes in (the constructor, SetCode, ReadFromNode) passes through
 * NormalizeCode, so Code always holds the normal form. PrettifyCode normalizes again before
 * grouping, so it accepts raw input too.
 */
#include "TDO_CouponCode.h"

#include <QRandomGenerator>

TDO_CouponCode::TDO_CouponCode() : TDOX_BaseQuenmark(QStringLiteral("coupon_code")) {
    TDO_CouponCode::Initialize();
}

TDO_CouponCode::TDO_CouponCode(const QString &ACode) : TDO_CouponCode() { SetCode(ACode); }

void TDO_CouponCode::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FCode.clear();
}

void TDO_CouponCode::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_CouponCode *>(&AObj))
        FCode = o->FCode;
    RestoreNodeName();
}

void TDO_CouponCode::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "code", FCode);
}

void TDO_CouponCode::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    SetCode(Attribute_Read_AsString(ANode, "code", FCode));
}

void TDO_CouponCode::SetCode(const QString &AValue) { FCode = NormalizeCode(AValue); }

QString TDO_CouponCode::NormalizeCode(const QString &ACode) {
    QString s = TrimText(ACode);
    // Only the plain space character is removed, and only a to z change case, so other letters
    // keep theirs. Example: " ab 12c " becomes "AB12C".
    s.remove(u' ');
    for (QChar &c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

QString TDO_CouponCode::PrettifyCode(const QString &ACode) {
    const QString s = NormalizeCode(ACode);
    QString r;
    // The reserve leaves room for one separator per four characters. Example: "ABCDEFGHI" gives
    // "ABCD EFGH I"; for "ABCDEFGH" the blank added after the last group is cut by trimmed(),
    // giving "ABCD EFGH".
    r.reserve(s.size() + s.size() / 4);
    for (qsizetype i = 0; i < s.size(); ++i) {
        r.append(s.at(i));
        if ((i + 1) % 4 == 0)
            r.append(u' ');
    }
    return r.trimmed();
}

std::unique_ptr<TDO_CouponCode> TDO_CouponCode::Generate(const QString &APrefix) {
    // Codes are money: drawn from the system's generator, never a seeded sequence someone could replay.
    const quint32 n = QRandomGenerator::system()->bounded(1u, 999999u);
    // The number is padded with leading zeros to six digits. For example, prefix "ev" and 42 give
    // "ev000042", which the constructor normalizes to "EV000042".
    return std::make_unique<TDO_CouponCode>(APrefix + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
}
