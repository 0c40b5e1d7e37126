// A grid's text as the download dialogs export it: titles, rows, the XML list name and the CSV quoting rule.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoreApplication>

struct TEventFilesExport {
    Q_DECLARE_TR_FUNCTIONS(TEventFilesExport)
public:
    QStringList Titles;
    QList<QStringList> Rows;
    // The XML document's list element.
    QString ListName;
    // CSV: every value in double quotes, or only values holding a comma, a double quote or a line break.
    bool QuoteEveryValue = false;

    // The format follows the extension (any letter case): .xml, .html, .xls, .xlsx, else CSV. False with
    // AError.
    bool WriteTo(const QString &AFilename, QString &AError) const;
    // The save dialog's filters.
    static QString FileFilter();
};
