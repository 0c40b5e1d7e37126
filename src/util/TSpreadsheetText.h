// Text from outside made safe to write into a CSV or HTML file that a spreadsheet opens.
#pragma once

#include <QString>

class TSpreadsheetText {
public:
    TSpreadsheetText() = delete;

    // A spreadsheet reads a cell starting with "=", "+", "-", "@", a tab or a carriage return as a formula
    // (or a link); such a text gets a leading apostrophe so it stays text. A plain number ("-5", "+1.5") is
    // left alone: it cannot run anything and should stay a number.
    static QString Neutralised(const QString &AText);
    static bool NeedsNeutralising(const QString &AText);
};
