// Reads a class list file (CSV, TSV, XLSX or ODS) or pasted text into rows of cell texts, without widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One non-blank row of a sheet: its number as the file shows it (1-based) and its cells as text.
struct TClassListRow {
    int Number = 0;
    QStringList Cells;
};

// The rows of one sheet, blank rows left out, and the widest row's cell count.
struct TClassListTable {
    std::vector<TClassListRow> Rows;
    int ColumnCount = 0;
};

// A read file: the sheet names (empty for text files), the sheet read and its rows, and how text was read.
struct TClassListBook {
    enum TFormat { fmtText, fmtXlsx, fmtOds };
    TFormat Format = fmtText;
    QStringList SheetNames;
    int Sheet = 0;
    TClassListTable Table;
    QString Encoding; // text files: "UTF-8", "UTF-16" or "Windows-1252"
    QChar Delimiter;  // text files: ',', ';' or '\t'; null for a single column
};

class TClassListReader {
public:
    // What is read at most: larger files and longer lists are refused with a reason, not truncated.
    static constexpr qint64 MaxFileBytes = 32ll * 1024 * 1024;
    static constexpr qint64 MaxXmlBytes = 128ll * 1024 * 1024;
    static constexpr int MaxRows = 100000;
    static constexpr int MaxColumns = 256;

    // Reads sheet ASheet (0 = the first) of the file; false with the reason when it cannot be read.
    static bool ReadFile(const QString &AFileName, int ASheet, TClassListBook &ABook, QString *AError);
    // The same from the file's bytes (AFileName only names it in reasons).
    static bool ReadBytes(const QByteArray &ABytes, const QString &AFileName, int ASheet,
                          TClassListBook &ABook, QString *AError);

    // Pasted or decoded text as delimited values; the delimiter is detected (null when one column).
    static bool ParseText(const QString &AText, TClassListTable &ATable, QChar *ADelimiter, QString *AError);
    // Bytes of a text file as text: a byte-order mark decides, else valid UTF-8, else Windows-1252.
    static QString DecodeText(const QByteArray &ABytes, QString *AEncoding);
    // The delimiter that splits the first lines most consistently into several columns; null for none.
    static QChar DetectDelimiter(const QString &AText);
};
