// Reads exported lists back with independent readers (Python's csv, html.parser, lxml, xlrd, openpyxl).
#pragma once

#include "ui/TGridExport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The cells of every row, title row included, as the reader for the file's format sees them (CSV, HTML,
// XLS, XLSX); empty cells as empty texts, rows padded to the widest. Fails the running test on a reader
// error.
QList<QStringList> ReadBackGrid(const QString &AFileName, TGridExportFormat AFormat);

struct TXmlReadBack {
    QString Encoding;                              // as the parser saw the declaration
    QString ListName;                              // root element
    QList<QList<QPair<QString, QString>>> Records; // per record: (element name, text) in document order
    QStringList RecordNames;
};
// Parses strictly with lxml; Encoding empty and a test failure on a parse error.
TXmlReadBack ReadBackXml(const QString &AFileName);
