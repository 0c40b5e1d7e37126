/*
 * Table model for previewing a class-list import: the file's columns plus a last column saying
 * what happened to each row. It points at a table and result it does not own. SetContent resets
 * the model and builds a map from file row number to outcome text. A header row is hidden from the
 * data but supplies column titles, and rows are capped at MaxPreviewRows.
 */
#include "TClassListPreviewModel.h"

#include "data/TDOX_Base.h"

#include <QFont>

#include <algorithm>

TClassListPreviewModel::TClassListPreviewModel(QObject *AParent) : QAbstractTableModel(AParent) {}

// The table and result must stay alive until the next SetContent, since only pointers are kept.
void TClassListPreviewModel::SetContent(const TClassListTable *ATable, const TClassListColumns &AColumns,
                                        const TClassListImportResult *AResult) {
    beginResetModel();
    FTable = ATable;
    FColumns = AColumns;
    FResult = AResult;
    // FFirst is 1 only when the columns mark a header row and the table has at least one row, so
    // an empty table never skips a row it lacks.
    FFirst = FTable && AColumns.HeaderRow && !FTable->Rows.empty() ? 1 : 0;
    FColumnCount = FTable ? FTable->ColumnCount : 0;
    FOutcomes.clear();
    if (FResult) {
        for (const TClassListRefusal &r : FResult->Refused)
            FOutcomes.insert(r.Row, tr("Left out: %1").arg(r.Reason));
        for (const TClassListDuplicate &d : FResult->Duplicates)
            FOutcomes.insert(d.Row, tr("Duplicate of row %1").arg(d.FirstRow));
    }
    endResetModel();
}

// Bijective base 26, so 0 gives A, 25 gives Z and 26 gives AA. For example, column 27: n=28 gives
// 'B', then n=1 gives 'A', so the result is "AB".
QString TClassListPreviewModel::ColumnLetters(int AColumn) {
    QString letters;
    for (int n = AColumn + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The heading is the header row's cell, with blanks collapsed and cut to 40 characters. For
// example, column 2 headed "Name" gives "C: Name", and without a heading it gives "Column C".
QString TClassListPreviewModel::ColumnTitle(int AColumn) const {
    const QString heading =
        FFirst == 1 ? FTable->Rows.front().Cells.value(AColumn).simplified().left(40) : QString();
    return heading.isEmpty() ? tr("Column %1").arg(ColumnLetters(AColumn))
                             : tr("%1: %2").arg(ColumnLetters(AColumn), heading);
}

// Model row r is table row r+FFirst, and RowAt returns null outside the shown rows.
const TClassListRow *TClassListPreviewModel::RowAt(int ARow) const {
    if (!FTable || ARow < 0 || ARow >= rowCount())
        return nullptr;
    return &FTable->Rows[size_t(ARow + FFirst)];
}

QString TClassListPreviewModel::Outcome(int ARowNumber) const {
    const auto found = FOutcomes.constFind(ARowNumber);
    if (found != FOutcomes.constEnd())
        return found.value();
    return tr("Imported");
}

// Counts the rows after any header row, capped at MaxPreviewRows.
int TClassListPreviewModel::rowCount(const QModelIndex &AParent) const {
    if (AParent.isValid() || !FTable)
        return 0;
    return std::min(int(FTable->Rows.size()) - FFirst, MaxPreviewRows);
}

// One extra column for the outcome, at index FColumnCount.
int TClassListPreviewModel::columnCount(const QModelIndex &AParent) const {
    return AParent.isValid() || !FTable ? 0 : FColumnCount + 1;
}

QVariant TClassListPreviewModel::data(const QModelIndex &AIndex, int ARole) const {
    const TClassListRow *row = AIndex.isValid() ? RowAt(AIndex.row()) : nullptr;
    if (!row || AIndex.column() >= columnCount())
        return QVariant();
    const bool outcome = AIndex.column() == FColumnCount;
    switch (ARole) {
    case Qt::DisplayRole: {
        // A blank ID cell shows "Blank ID: skipped" before the outcome map is consulted. A row
        // missing from the map shows "Imported".
        if (outcome)
            return TrimText(row->Cells.value(FColumns.ID)).isEmpty() ? tr("Blank ID: skipped")
                                                                     : Outcome(row->Number);
        // One line per cell, so a cell with line breaks keeps the row's height.
        QString text = row->Cells.value(AIndex.column());
        text.replace(u'\n', u' ');
        return text;
    }
    case Qt::ToolTipRole:
        // The tooltip gives the raw cell, line breaks kept, and the looked-up outcome even for a
        // blank ID.
        return outcome ? Outcome(row->Number) : row->Cells.value(AIndex.column());
    case Qt::FontRole:
        if (AIndex.column() == FColumns.ID) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TClassListPreviewModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole || ASection < 0)
        return QVariant();
    // The vertical header shows the file's own row number rather than the model index.
    if (AOrientation == Qt::Vertical) {
        const TClassListRow *row = RowAt(ASection);
        return row ? QVariant(row->Number) : QVariant();
    }
    if (ASection >= columnCount())
        return QVariant();
    if (ASection == FColumnCount)
        return tr("Import");
    // The role on a second line, so the file's own title stays readable.
    const QString title = ColumnTitle(ASection);
    if (ASection == FColumns.ID)
        return tr("%1\n(Student ID)").arg(title);
    if (ASection == FColumns.Password)
        return tr("%1\n(Password)").arg(title);
    if (ASection == FColumns.ExtraTime)
        return tr("%1\n(Extra time)").arg(title);
    return title;
}

// Valid cells are enabled and selectable but never editable.
Qt::ItemFlags TClassListPreviewModel::flags(const QModelIndex &AIndex) const {
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
