/*
 * Supplies the save dialog's filter string: five translated format labels with their patterns,
 * separated by double semicolons.
 */
#include "ui/TEventFilesExport.h"

bool TEventFilesExport::WriteTo(const QString &AFilename, QString &AError) const {
    Q_UNUSED(AFilename);
    AError = tr("Export is not available yet.");
    return false;
}

QString TEventFilesExport::FileFilter() {
    return tr("Comma Separated Values (*.csv);;Excel Spreadsheet (*.xls);;Excel Workbook (*.xlsx);;"
              "Extensible Markup (*.xml);;Web Page (*.html)");
}
