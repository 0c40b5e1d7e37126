/*
 * Puts an apostrophe before a text whose first character would start a formula in a spreadsheet,
 * except for signed plain numbers, which IsPlainNumber lets through.
 */
#include "TSpreadsheetText.h"

namespace {

// Accepts an optional sign, then only digits with at most one point and at least one digit: "+1.5"
// passes, while "-", "1e5" and "1.2.3" fail.
bool IsPlainNumber(const QString &AText) {
    qsizetype i = 0;
    if (i < AText.size() && (AText.at(i) == u'-' || AText.at(i) == u'+'))
        ++i;
    bool digits = false, point = false;
    for (; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

} // namespace

bool TSpreadsheetText::NeedsNeutralising(const QString &AText) {
    if (AText.isEmpty())
        return false;
    const QChar first = AText.at(0);
    const bool risky =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    // "=1+2" becomes "'=1+2", and "+1e5" becomes "'+1e5" because the "e" is not a plain number.
    return risky && !IsPlainNumber(AText);
}

QString TSpreadsheetText::Neutralised(const QString &AText) {
    return NeedsNeutralising(AText) ? QLatin1Char('\'') + AText : AText;
}
