// Turns the rows of a class list into students: which column holds what, the header guess, and the rows left
// out (blank, refused, duplicate) each named by its row number.
#pragma once

#include "data/TDO_Event.h"
#include "import/TClassListReader.h"

#include <QString>

#include <vector>

// Which column (0-based, -1 for none) gives each value, and whether the first row holds titles.
struct TClassListColumns {
    int ID = 0;
    int Password = -1;
    int ExtraTime = -1;
    bool HeaderRow = false;
};

// A row left out because the service would refuse its value.
struct TClassListRefusal {
    int Row = 0;
    QString Value;
    QString Reason;
};

// A row whose ID (letter case aside) an earlier row already gave; the earlier row is the one imported.
struct TClassListDuplicate {
    int Row = 0;
    int FirstRow = 0;
    QString ID;
};

struct TClassListImportResult {
    TDO_Event_StudentEntries Students; // in the list's order, IDs cleaned, one per ID
    std::vector<int> Rows;             // the row each student came from
    std::vector<TClassListRefusal> Refused;
    std::vector<TClassListDuplicate> Duplicates;
    int BlankRows = 0; // rows with a blank ID cell
};

class TClassListImport {
public:
    // Titles and values that say the first row is a header and which columns hold what.
    static TClassListColumns Guess(const TClassListTable &ATable);
    static TClassListImportResult Apply(const TClassListTable &ATable, const TClassListColumns &AColumns);

    // Why the service would refuse this cell as a student ID, after cleaning; empty when it is fine.
    static QString IDProblem(const QString &ACell);
    // Extra minutes from a cell: blank is 0; anything but a whole number from 0 to MaxExtraMinutes is
    // refused.
    static bool ParseExtraMinutes(const QString &ACell, int &AMinutes, QString *AProblem);
    static constexpr int MaxExtraMinutes = 100000;

    // The report of left-out rows, one line each ("Row 7: ... (reason)"), at most AMaxLines lines.
    static QString RefusedText(const std::vector<TClassListRefusal> &ARefused, int AMaxLines);
    static QString DuplicatesText(const std::vector<TClassListDuplicate> &ADuplicates, int AMaxLines);
};
