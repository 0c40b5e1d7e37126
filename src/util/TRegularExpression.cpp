/*
 * Wraps QRegularExpression with option flags fixed at construction and keeps the result of the
 * last Exec, which MatchCount and GetMatch read. SetExpression rebuilds the pattern with those
 * same flags and forgets the last match.
 */
#include "TRegularExpression.h"

TRegularExpression::TRegularExpression(const QString &AExpression, TRegExOptions AOptions)
    : FOptions(AOptions) {
    SetExpression(AExpression);
}

void TRegularExpression::SetExpression(const QString &AExpression) {
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (FOptions.testFlag(roIgnoreCase))
        options |= QRegularExpression::CaseInsensitiveOption;
    if (FOptions.testFlag(roMultiLine))
        options |= QRegularExpression::MultilineOption;
    if (FOptions.testFlag(roSingleLine))
        options |= QRegularExpression::DotMatchesEverythingOption;
    FRegex = QRegularExpression(AExpression, options);
    FMatch = QRegularExpressionMatch();
}

bool TRegularExpression::Exec(const QString &AValue) {
    if (!FRegex.isValid()) {
        FMatch = QRegularExpressionMatch();
        return false;
    }
    FMatch = FRegex.match(AValue);
    return FMatch.hasMatch();
}

// The count is the groups plus the whole match at index 0, so "(a)(b)" matched gives 3. No match
// gives 0, and GetMatch then returns empty for every index.
int TRegularExpression::MatchCount() const { return FMatch.hasMatch() ? FRegex.captureCount() + 1 : 0; }

QString TRegularExpression::GetMatch(int AIndex) const {
    if (AIndex < 0 || AIndex >= MatchCount())
        return {};
    return FMatch.captured(AIndex);
}

QString TRegularExpression::Replace(const QString &AInputStr, const QString &AReplaceStr) const {
    // An invalid pattern leaves the input unchanged; Replace neither reads nor changes the stored
    // match.
    if (!FRegex.isValid())
        return AInputStr;
    QString result = AInputStr;
    return result.replace(FRegex, AReplaceStr);
}
