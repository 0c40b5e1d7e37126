// Writes a list shown in a grid (a title row and rows of texts) to CSV, HTML, XML, XLS or XLSX.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The texts to export, as the grid shows them. Every row has as many cells as there are headings.
struct TGridExportTable {
    QStringList Headings;
    QList<QStringList> Rows;
    // XML: the list element (for example "students_" + the event code) and the element of one row.
    QString XmlListElement;
    QString XmlRecordElement = QStringLiteral("file");
    // Web page title and spreadsheet sheet name.
    QString Title;
};

enum TGridExportFormat { gefCSV, gefXLS, gefXML, gefHTML, gefXLSX };

// Which CSV values are put in double quotes.
enum TCsvQuoting {
    cqWhenNeeded, // only values holding a comma, a double quote or a line break
    cqAlways      // every value
};

class TGridExport {
    Q_DECLARE_TR_FUNCTIONS(TGridExport)
public:
    // The save chooser's filter list, one format per entry, CSV first.
    static QString FilterText();
    // Added when the user types a name without an extension.
    static QString DefaultSuffix() { return QStringLiteral("csv"); }
    // By the extension, letter case ignored; anything unknown gives CSV.
    static TGridExportFormat FormatForFileName(const QString &AFileName);
    // The local "now" as used in proposed file names: yyyymmdd-hhnn.
    static QString TimeStamp();

    // UTF-8 with a byte-order mark (so spreadsheets read the accents), CR LF between rows. A cell that a
    // spreadsheet would run as a formula is written with a leading apostrophe (TSpreadsheetText).
    static QByteArray ToCsv(const TGridExportTable &ATable, TCsvQuoting AQuoting);
    // UTF-8 page with one table, title row in <th>; every text escaped, formula-like cells as in CSV.
    static QByteArray ToHtml(const TGridExportTable &ATable);
    // Declared and encoded as ISO-8859-1; other characters as character references. Data rows only;
    // empty cells are left out.
    static QByteArray ToXml(const TGridExportTable &ATable);
    // Excel 97 workbook (BIFF8 in an OLE2 compound file). Empty with AError set on failure.
    static QByteArray ToXls(const TGridExportTable &ATable, QString *AError = nullptr);
    // Excel workbook written by libxlsxwriter straight to AFileName (not atomic by itself).
    static bool WriteXlsxFile(const TGridExportTable &ATable, const QString &AFileName,
                              QString *AError = nullptr);

    // Writes the format chosen by the name's extension so that a failure never leaves a partial file
    // under AFileName (an existing file stays as it was).
    static bool Save(const TGridExportTable &ATable, const QString &AFileName, TCsvQuoting AQuoting,
                     QString *AError = nullptr);

    // The whole "Export..." action: the save chooser (proposing AProposedName, without extension, in the
    // documents folder), ".csv" added when no extension is given, the overwrite question, the atomic
    // save, and an error message on failure. True when a file was written.
    static bool Execute(QWidget *AParent, const TGridExportTable &ATable, const QString &AProposedName,
                        TCsvQuoting AQuoting);

    // The XML element name for a column title: blanks and characters a name may not hold removed.
    static QString XmlName(const QString &ATitle);
};
