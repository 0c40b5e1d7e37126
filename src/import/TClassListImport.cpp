/*
 * Turns a table of class-list rows into student entries. Guess picks the header row and the ID,
 * password and extra-time columns from the first row's titles, and Apply walks the rows using
 * those columns. Apply skips blank IDs, refuses rows with control characters, overlong IDs or bad
 * minutes, and drops repeats of an ID that differ only in case, keeping the first. RefusedText and
 * DuplicatesText turn the refused and duplicate lists into capped reports with one line per row.
 */
#include "TClassListImport.h"

#include "data/TDO_TextRules.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Gives the free functions here translatable text under the TClassListImport context.
struct TText {
    Q_DECLARE_TR_FUNCTIONS(TClassListImport)
};

bool HasControlCharacter(const QString &AValue) {
    // Counts C0 controls below 0x20 and DEL; tabs and line breaks count too.
    return std::any_of(AValue.begin(), AValue.end(),
                       [](QChar C) { return C.unicode() < 0x20 || C.unicode() == 0x7f; });
}

// The words of a column title in lower case: "Student_ID" gives student, id.
QStringList TitleWords(const QString &ATitle) {
    static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return ATitle.toLower().split(split, Qt::SkipEmptyParts);
}

// Matches whole words only: "Student_ID" matches id, while "Valid" does not.
bool HasWord(const QString &ATitle, std::initializer_list<const char16_t *> AWords) {
    const QStringList words = TitleWords(ATitle);
    return std::any_of(AWords.begin(), AWords.end(),
                       [&](const char16_t *W) { return words.contains(QString::fromUtf16(W)); });
}

bool IsIDTitle(const QString &T) {
    return HasWord(T, {u"id", u"ids", u"identifier", u"matriculation", u"matric", u"number", u"no", u"nr",
                       u"login", u"username", u"userid", u"studentid", u"examineeid"});
}
bool IsPersonTitle(const QString &T) {
    return HasWord(T, {u"student", u"students", u"examinee", u"candidate"});
}
bool IsPasswordTitle(const QString &T) {
    return HasWord(T, {u"password", u"passwords", u"pin", u"pins", u"passcode", u"passwort", u"kennwort"});
}
bool IsExtraTimeTitle(const QString &T) {
    return HasWord(T, {u"extra", u"minutes", u"accommodation", u"accomodation", u"additional", u"time"});
}

bool HasDigit(const QString &AValue) {
    return std::any_of(AValue.begin(), AValue.end(), [](QChar C) { return C.isDigit(); });
}

} // namespace

TClassListColumns TClassListImport::Guess(const TClassListTable &ATable) {
    TClassListColumns result;
    if (ATable.Rows.empty())
        return result;
    const QStringList &first = ATable.Rows.front().Cells;
    // Returns the first column whose title matches, or -1.
    auto findColumn = [&](auto APredicate) {
        for (qsizetype c = 0; c < first.size(); ++c)
            if (APredicate(first.at(c)))
                return int(c);
        return -1;
    };
    const int idTitle = findColumn(IsIDTitle);
    const int personTitle = findColumn(IsPersonTitle);
    const int passwordTitle = findColumn(IsPasswordTitle);
    // A title such as "Extra time ID" counts as an ID column, not as extra time.
    const int extraTitle = findColumn([&](const QString &T) { return IsExtraTimeTitle(T) && !IsIDTitle(T); });
    const bool titled = idTitle >= 0 || personTitle >= 0 || passwordTitle >= 0 || extraTitle >= 0;
    // Without known titles: a first row without any digit above a row whose first cell has some is a header.
    const bool digitsBelow = ATable.Rows.size() > 1 && !ATable.Rows[1].Cells.isEmpty() &&
                             HasDigit(ATable.Rows[1].Cells.constFirst());
    const bool wordsOnly = std::none_of(first.begin(), first.end(), HasDigit);
    // A first row "Name","Email" above a row starting "12345" has no known titles, no digits on
    // top and digits below, so it is taken as a header.
    result.HeaderRow = titled || (wordsOnly && digitsBelow);
    if (!result.HeaderRow)
        return result;
    // Without an ID title, the student column serves as the ID; failing that, the first column
    // does.
    result.ID = idTitle >= 0 ? idTitle : personTitle >= 0 ? personTitle : 0;
    // A column already used as the ID is never also the password or extra time. For example,
    // "Student PIN" in column 0 is both a person and a password title, so the password column is
    // dropped.
    result.Password = passwordTitle != result.ID ? passwordTitle : -1;
    result.ExtraTime = extraTitle != result.ID && extraTitle != result.Password ? extraTitle : -1;
    return result;
}

QString TClassListImport::IDProblem(const QString &ACell) {
    const QString trimmed = TrimText(ACell);
    if (HasControlCharacter(trimmed))
        return TText::tr("the ID contains a control character");
    // The length limit applies to CleanID's result, not to the trimmed text.
    if (TDO_Event_StudentEntry::CleanID(trimmed).size() > TDO_Event_StudentEntry::MaxIDLength)
        return TText::tr("the ID is longer than %1 characters").arg(TDO_Event_StudentEntry::MaxIDLength);
    return QString();
}

bool TClassListImport::ParseExtraMinutes(const QString &ACell, int &AMinutes, QString *AProblem) {
    const QString text = ACell.trimmed();
    AMinutes = 0;
    // An empty cell means no extra time and is not a problem.
    if (text.isEmpty())
        return true;
    bool ok = false;
    // Spreadsheets store whole numbers of a number column as "30" or "30.0".
    const double value = text.toDouble(&ok);
    // Accepts "30" and "30.0" but refuses "30.5", "-5", non-numbers and anything above
    // MaxExtraMinutes.
    if (!ok || value < 0 || value > MaxExtraMinutes || value != std::floor(value)) {
        if (AProblem)
            *AProblem = TText::tr("the extra time \"%1\" is not a whole number of minutes from 0 to %2")
                            .arg(text)
                            .arg(MaxExtraMinutes);
        return false;
    }
    AMinutes = int(value);
    return true;
}

TClassListImportResult TClassListImport::Apply(const TClassListTable &ATable,
                                               const TClassListColumns &AColumns) {
    TClassListImportResult result;
    QHash<QString, int> firstRowOf;
    // The header row, when there is one, is the first row and is skipped.
    const size_t start = AColumns.HeaderRow && !ATable.Rows.empty() ? 1 : 0;
    for (size_t i = start; i < ATable.Rows.size(); ++i) {
        const TClassListRow &row = ATable.Rows[i];
        const QString idCell = TrimText(row.Cells.value(AColumns.ID));
        if (idCell.isEmpty()) {
            ++result.BlankRows;
            continue;
        }
        QString problem = IDProblem(idCell);
        QString password;
        // Checks stop at the first problem, so a row is refused for one reason only.
        if (problem.isEmpty() && AColumns.Password >= 0) {
            password = TrimText(row.Cells.value(AColumns.Password));
            if (HasControlCharacter(password))
                problem = TText::tr("the password contains a control character");
        }
        int minutes = 0;
        if (problem.isEmpty() && AColumns.ExtraTime >= 0)
            ParseExtraMinutes(row.Cells.value(AColumns.ExtraTime), minutes, &problem);
        if (!problem.isEmpty()) {
            result.Refused.push_back({row.Number, idCell, problem});
            continue;
        }
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->SetID(idCell);
        // The event matches IDs without regard to case, so a second spelling is the same student.
        const QString key = entry->ID().toCaseFolded();
        const auto seen = firstRowOf.constFind(key);
        if (seen != firstRowOf.constEnd()) {
            result.Duplicates.push_back({row.Number, seen.value(), entry->ID()});
            continue;
        }
        firstRowOf.insert(key, row.Number);
        entry->SetPassword(password);
        entry->SetAccomodation_Time_InMinutes(minutes);
        result.Rows.push_back(row.Number);
        result.Students.push_back(std::move(entry));
    }
    return result;
}

QString TClassListImport::RefusedText(const std::vector<TClassListRefusal> &ARefused, int AMaxLines) {
    QStringList lines;
    for (const TClassListRefusal &r : ARefused) {
        if (lines.size() >= AMaxLines) {
            // With AMaxLines 10 and 13 refusals, ten lines are shown, then "... (3 more)".
            lines.append(TText::tr("... (%1 more)").arg(qsizetype(ARefused.size()) - AMaxLines));
            break;
        }
        // Long values are cut so the list stays readable; the row number finds the whole one.
        const QString value = r.Value.size() > 40 ? r.Value.left(40) + QStringLiteral("...") : r.Value;
        QString shown = value;
        // Control characters are replaced with a visible symbol so the report keeps one line per
        // row.
        shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("\u2423"));
        lines.append(TText::tr("Row %1: %2 (%3)").arg(r.Row).arg(shown, r.Reason));
    }
    return lines.join(u'\n');
}

QString TClassListImport::DuplicatesText(const std::vector<TClassListDuplicate> &ADuplicates, int AMaxLines) {
    QStringList lines;
    for (const TClassListDuplicate &d : ADuplicates) {
        if (lines.size() >= AMaxLines) {
            lines.append(TText::tr("... (%1 more)").arg(qsizetype(ADuplicates.size()) - AMaxLines));
            break;
        }
        // Each duplicate names its own row, the ID as stored, and the row that kept it.
        lines.append(TText::tr("Row %1: %2 (as row %3)").arg(d.Row).arg(d.ID).arg(d.FirstRow));
    }
    return lines.join(u'\n');
}
