/*
 * Serves an event's uploads as table rows and keeps one tick per row beside the borrowed event.
 * ColumnKind maps each visible column to a TColumn kind, so titles, cell texts, data and flags
 * behave the same in either layout. SetEvent rebuilds the ticks and the late tally. Ticks change
 * only through SetChecked, CheckWhere or UncheckAll, which keep FCheckedCount in step and emit
 * ChecksChanged.
 */
#include "TEventFilesModel.h"

#include "data/TDO_Event_WithUploadedList.h"
#include "util/TDateTime.h"
#include "util/TLocaleText.h"
#include "util/TTimeText.h"

#include <QLocale>

namespace {
// Narrow layout: visible column i shows NarrowColumns[i], so column 4 is the filename; the wide
// layout uses the enum values directly.
constexpr TEventFilesModel::TColumn NarrowColumns[] = {
    TEventFilesModel::colCheck, TEventFilesModel::colStudentID, TEventFilesModel::colStatus,
    TEventFilesModel::colMinutesLate, TEventFilesModel::colFilename};
} // namespace

TEventFilesModel::TEventFilesModel(QObject *AParent) : QAbstractTableModel(AParent) {}

void TEventFilesModel::SetEvent(const TDO_Event_WithUploadedList *AEvent) {
    beginResetModel();
    FEvent = AEvent;
    // Cached so that StatusText need not ask the event for every cell.
    FHasStudents = AEvent && AEvent->HasStudents();
    const size_t count = AEvent ? AEvent->Uploads().size() : 0;
    // One zero per upload; the row count comes from this vector, not from the event.
    FChecks.assign(count, 0);
    FCheckedCount = 0;
    FLateCount = 0;
    // Late uploads are counted once here, and OnTimeCount derives the rest: 12 rows with 3 late
    // give 9 on time.
    if (AEvent)
        for (const auto &upload : AEvent->Uploads())
            FLateCount += upload->IsLate() ? 1 : 0;
    endResetModel();
    emit ChecksChanged();
}

void TEventFilesModel::SetShowAccommodations(bool AShow) {
    if (AShow == FShowAccomm)
        return;
    // A full reset because the number of columns changes; FChecks is left as it is, so the ticks
    // survive the switch.
    beginResetModel();
    FShowAccomm = AShow;
    endResetModel();
    emit ChecksChanged();
}

int TEventFilesModel::rowCount(const QModelIndex &AParent) const {
    return AParent.isValid() ? 0 : int(FChecks.size());
}

int TEventFilesModel::columnCount(const QModelIndex &AParent) const {
    if (AParent.isValid())
        return 0;
    // The wide layout shows every TColumn, colFilename + 1 = 11 columns; the narrow one shows the
    // 5 columns of NarrowColumns.
    return FShowAccomm ? colFilename + 1 : int(std::size(NarrowColumns));
}

TEventFilesModel::TColumn TEventFilesModel::ColumnKind(int AColumn) const {
    if (FShowAccomm)
        return TColumn(AColumn);
    return NarrowColumns[AColumn];
}

QString TEventFilesModel::ColumnTitle(int AColumn) const {
    switch (ColumnKind(AColumn)) {
    case colCheck:
        return QString();
    case colStudentID:
        return tr("Student ID");
    case colStatus:
        return tr("Status");
    case colMinutesLate:
        return tr("Minutes Late");
    case colCheckOutDate:
        return tr("Check Out Date");
    case colCheckOutTime:
        return tr("Check Out Time");
    case colReceivedDate:
        return tr("Received Date");
    case colReceivedTime:
        return tr("Received Time");
    case colDueDate:
        return tr("Due Date");
    case colDueTime:
        return tr("Due Time");
    case colFilename:
        return tr("Filename");
    }
    return QString();
}

const TDO_UploadedFile *TEventFilesModel::Entry(int ARow) const {
    // Null for rows outside 0..rowCount()-1 or when there is no event, so callers such as CellText
    // return empty text.
    if (!FEvent || ARow < 0 || ARow >= rowCount())
        return nullptr;
    return FEvent->Uploads()[size_t(ARow)].get();
}

QString TEventFilesModel::StatusText(const TDO_UploadedFile &AEntry, bool AEventHasStudents) {
    // A late upload that was not started, on an event with students, reads "LATE (not started)";
    // without students the suffix is never added.
    QString text = AEntry.IsLate() ? tr("LATE") : tr("On-Time");
    if (AEventHasStudents && AEntry.IsNOTStarted())
        text = tr("%1 (not started)").arg(text);
    return text;
}

QString TEventFilesModel::MinutesLateText(const TDO_UploadedFile &AEntry) {
    const int minutes = AEntry.MinutesLate();
    // Zero shows " -"; any other value, negative ones included, is printed as a number.
    return minutes != 0 ? QString::number(minutes) : QStringLiteral(" -");
}

QString TEventFilesModel::LocalDateText(TDateTime AUTC) { return TLocaleText::Date(AUTC); }

QString TEventFilesModel::LocalTimeText(TDateTime AUTC) { return TLocaleText::Time(AUTC); }

bool TEventFilesModel::IsTimeColumn(int AColumn) const {
    const TColumn kind = ColumnKind(AColumn);
    return kind == colCheckOutTime || kind == colReceivedTime || kind == colDueTime;
}

QString TEventFilesModel::ExportCellText(int ARow, int AColumn) const {
    const TDO_UploadedFile *entry = Entry(ARow);
    if (!entry)
        return QString();
    // Only the six moment columns differ from the screen; every other column, status and filename
    // included, falls back to CellText.
    switch (ColumnKind(AColumn)) {
    case colCheckOutDate:
        return TTimeText::ExportDate(entry->CheckedOutUTC());
    case colCheckOutTime:
        return TTimeText::ExportTime(entry->CheckedOutUTC());
    case colReceivedDate:
        return TTimeText::ExportDate(entry->CreatedUTC());
    case colReceivedTime:
        return TTimeText::ExportTime(entry->CreatedUTC());
    case colDueDate:
        return TTimeText::ExportDate(entry->SubmitDueUTC());
    case colDueTime:
        return TTimeText::ExportTime(entry->SubmitDueUTC());
    default:
        return CellText(ARow, AColumn);
    }
}

QString TEventFilesModel::CellText(int ARow, int AColumn) const {
    const TDO_UploadedFile *entry = Entry(ARow);
    if (!entry)
        return QString();
    switch (ColumnKind(AColumn)) {
    case colCheck:
        return QString();
    case colStudentID:
        return entry->FormattedUniqueIdentifier();
    case colStatus:
        return StatusText(*entry, FHasStudents);
    case colMinutesLate:
        return MinutesLateText(*entry);
    case colCheckOutDate:
        return LocalDateText(entry->CheckedOutUTC());
    case colCheckOutTime:
        return LocalTimeText(entry->CheckedOutUTC());
    case colReceivedDate:
        return LocalDateText(entry->CreatedUTC());
    case colReceivedTime:
        return LocalTimeText(entry->CreatedUTC());
    case colDueDate:
        return LocalDateText(entry->SubmitDueUTC());
    case colDueTime:
        return LocalTimeText(entry->SubmitDueUTC());
    case colFilename:
        return entry->Filename();
    }
    return QString();
}

QVariant TEventFilesModel::data(const QModelIndex &AIndex, int ARole) const {
    if (!AIndex.isValid() || AIndex.row() >= rowCount())
        return {};
    const TColumn kind = ColumnKind(AIndex.column());
    // The tick column has no text: it answers only CheckStateRole, taken from FChecks.
    if (kind == colCheck) {
        if (ARole == Qt::CheckStateRole)
            return IsChecked(AIndex.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return CellText(AIndex.row(), AIndex.column());
    case Qt::TextAlignmentRole:
        // Minutes late are right-aligned like numbers, and every other text column is
        // left-aligned.
        return kind == colMinutesLate ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool TEventFilesModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole) {
    // Only a check-state change on the tick column is accepted; any other cell or role returns
    // false.
    if (!AIndex.isValid() || ARole != Qt::CheckStateRole || ColumnKind(AIndex.column()) != colCheck)
        return false;
    // Returns true even when the state already matched and SetChecked changed nothing.
    SetChecked(AIndex.row(), AValue.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

QVariant TEventFilesModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    return ColumnTitle(ASection);
}

Qt::ItemFlags TEventFilesModel::flags(const QModelIndex &AIndex) const {
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (ColumnKind(AIndex.column()) == colCheck)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void TEventFilesModel::SetChecked(int ARow, bool AChecked) {
    // Returning on an unchanged state keeps FCheckedCount honest: ticking an already ticked row
    // would otherwise count it twice.
    if (ARow < 0 || ARow >= rowCount() || IsChecked(ARow) == AChecked)
        return;
    FChecks[size_t(ARow)] = AChecked ? 1 : 0;
    FCheckedCount += AChecked ? 1 : -1;
    // Column 0 holds the tick in either layout, so only that one cell is reported.
    const QModelIndex cell = index(ARow, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    emit ChecksChanged();
}

void TEventFilesModel::CheckWhere(const std::function<bool(const TDO_UploadedFile &)> &ATest) {
    // Recounts from zero and rewrites every row, so earlier ticks never survive: each row that
    // fails the test ends unticked.
    FCheckedCount = 0;
    for (size_t row = 0; row < FChecks.size(); ++row) {
        // FEvent is dereferenced only inside this loop, which runs only when SetEvent was given an
        // event, since FChecks is empty otherwise.
        const bool tick = !ATest || ATest(*FEvent->Uploads()[row]);
        FChecks[row] = tick ? 1 : 0;
        FCheckedCount += tick ? 1 : 0;
    }
    // A single dataChanged covers the whole tick column; with no rows there is no range to report,
    // yet ChecksChanged still fires.
    if (!FChecks.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit ChecksChanged();
}

void TEventFilesModel::UncheckAll() {
    // A test that always fails unticks every row and emits the same signals as CheckWhere.
    CheckWhere([](const TDO_UploadedFile &) { return false; });
}

std::vector<const TDO_UploadedFile *> TEventFilesModel::CheckedEntries() const {
    std::vector<const TDO_UploadedFile *> result;
    // FCheckedCount equals the number of non-zero FChecks entries, so the vector never
    // reallocates.
    result.reserve(size_t(FCheckedCount));
    for (size_t row = 0; row < FChecks.size(); ++row)
        if (FChecks[row])
            result.push_back(FEvent->Uploads()[row].get());
    return result;
}
