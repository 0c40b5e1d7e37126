/*
 * Presents an event's student list as an editable table: a check column, then ID and password,
 * and, when accommodations are shown, minutes and open, close and check-out date and time. The
 * model holds only a pointer to the list and a set of ticked entries keyed by entry pointer, so
 * ticks follow their students through sorts but must be pruned whenever entries are removed or
 * reloaded. Edits, additions and removals change the list in place and emit StudentsEdited; tick
 * changes refresh the header's tri-state check and emit CheckedChanged. Export helpers give the
 * same cells without the check column.
 */
#include "TStudentListModel.h"

#include "data/TDO_Event.h"
#include "util/TLocaleText.h"
#include "util/TTimeText.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace {

// Stable, so rows equal in the key keep their order.
template <typename TKey> void SortEntries(TDO_Event_StudentEntries &AEntries, bool AAscending, TKey AKey) {
    // Descending order swaps the operands instead of using >, so a key needs only operator<, and
    // equal keys still keep their order.
    std::stable_sort(AEntries.begin(), AEntries.end(), [&](const auto &L, const auto &R) {
        return AAscending ? AKey(*L) < AKey(*R) : AKey(*R) < AKey(*L);
    });
}

} // namespace

TStudentListModel::TStudentListModel(QObject *AParent) : QAbstractTableModel(AParent) {}

void TStudentListModel::SetStudents(TDO_Event_StudentList *AStudents) {
    beginResetModel();
    // Ticks belong to entries of the previous list, so they are dropped with it.
    FStudents = AStudents;
    FChecked.clear();
    endResetModel();
    // After the reset, so the header check and listeners see the emptied tick set.
    EmitTitleCheck();
}

void TStudentListModel::SetAccommMode(TAccommMode AMode) {
    // Returns early because a reset clears the views' current cell and selection.
    if (AMode == FAccommMode)
        return;
    beginResetModel();
    // columnCount depends on the mode, so the mode is switched inside the reset.
    FAccommMode = AMode;
    endResetModel();
}

TDO_Event_StudentEntry *TStudentListModel::EntryAt(int ARow) const {
    // Any row outside 0 to Count-1, or no list at all, gives null; the callers here use this as
    // their bounds check.
    if (!FStudents || ARow < 0 || ARow >= FStudents->Count())
        return nullptr;
    return FStudents->Entries()[size_t(ARow)].get();
}

int TStudentListModel::RowOf(const TDO_Event_StudentEntry *AEntry) const {
    if (!FStudents || !AEntry)
        return -1;
    const auto &entries = FStudents->Entries();
    // Search by identity across the whole list; -1 when the entry is not in it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == AEntry)
            return int(i);
    }
    return -1;
}

bool TStudentListModel::IsChecked(int ARow) const {
    const TDO_Event_StudentEntry *entry = EntryAt(ARow);
    return entry && FChecked.count(entry) > 0;
}

void TStudentListModel::SetChecked(int ARow, bool AChecked) {
    const TDO_Event_StudentEntry *entry = EntryAt(ARow);
    // No change, no signals: repeated calls with the same state emit nothing.
    if (!entry || IsChecked(ARow) == AChecked)
        return;
    if (AChecked)
        FChecked.insert(entry);
    else
        FChecked.erase(entry);
    const QModelIndex cell = index(ARow, colCheck);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    EmitTitleCheck();
}

void TStudentListModel::SetAllChecked(bool AChecked) {
    // Rebuilt from the list, so one dataChanged covers the whole check column; unticking all
    // leaves the set empty.
    FChecked.clear();
    if (AChecked && FStudents) {
        FChecked.reserve(size_t(FStudents->Count()));
        for (const auto &e : FStudents->Entries())
            FChecked.insert(e.get());
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, colCheck), index(rowCount() - 1, colCheck), {Qt::CheckStateRole});
    EmitTitleCheck();
}

QList<int> TStudentListModel::CheckedRows() const {
    QList<int> rows;
    // Rows come in list order, not in the order they were ticked.
    if (!FStudents || FChecked.empty())
        return rows;
    rows.reserve(qsizetype(FChecked.size()));
    const auto &entries = FStudents->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (FChecked.count(entries[i].get()))
            rows.append(int(i));
    }
    return rows;
}

Qt::CheckState TStudentListModel::TitleCheckState() const {
    if (FChecked.empty())
        return Qt::Unchecked;
    // Checked only when every row is ticked: 3 ticks of 3 rows gives Checked, 2 of 3
    // PartiallyChecked. This relies on the set holding only entries of the current list.
    return int(FChecked.size()) == rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}

void TStudentListModel::EmitTitleCheck() {
    // The header view redraws the check column's title from TitleCheckState.
    emit headerDataChanged(Qt::Horizontal, colCheck, colCheck);
    emit CheckedChanged();
}

void TStudentListModel::Reload() {
    beginResetModel();
    // Ticks of students that are gone would point at freed entries.
    if (FStudents) {
        // Walks the list rather than the set, so a stale pointer is only compared, never
        // dereferenced.
        std::unordered_set<const TDO_Event_StudentEntry *> kept;
        for (const auto &e : FStudents->Entries()) {
            if (FChecked.count(e.get()))
                kept.insert(e.get());
        }
        FChecked.swap(kept);
    } else {
        FChecked.clear();
    }
    endResetModel();
    EmitTitleCheck();
}

void TStudentListModel::RefreshRow(int ARow) {
    if (ARow < 0 || ARow >= rowCount())
        return;
    // Every column of the row, all roles.
    emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
}

// RowOf gives -1 for an entry not in the list, which RefreshRow ignores.
void TStudentListModel::RefreshEntry(const TDO_Event_StudentEntry *AEntry) { RefreshRow(RowOf(AEntry)); }

int TStudentListModel::AddNewStudent() {
    if (!FStudents)
        return -1;
    // The name as typed would be "New Student_Copy"; its cleaned form is what counts as used.
    QString id = TDO_Event_StudentEntry::CleanID(QStringLiteral("New Student_Copy"));
    // If the cleaned name is taken, "_Copy" is appended, then again, until FindIndex no longer
    // finds it.
    while (FStudents->FindIndex(id) >= 0)
        id += QStringLiteral("_Copy");
    auto entry = std::make_unique<TDO_Event_StudentEntry>();
    entry->SetID(id);
    // The new row is the last one, numbered before AddEntry raises Count.
    const int row = FStudents->Count();
    beginInsertRows(QModelIndex(), row, row);
    FStudents->AddEntry(std::move(entry));
    endInsertRows();
    // The new student is unticked, so a title that was Checked becomes PartiallyChecked.
    EmitTitleCheck();
    emit StudentsEdited();
    return row;
}

void TStudentListModel::RemoveRows(QList<int> ARows) {
    if (!FStudents || ARows.isEmpty())
        return;
    // Sorted and deduplicated so runs can be found by comparing neighbours: {5, 2, 3, 3, 7}
    // becomes {2, 3, 5, 7} and is removed as 7, then 5, then 2 to 3.
    std::sort(ARows.begin(), ARows.end());
    ARows.erase(std::unique(ARows.begin(), ARows.end()), ARows.end());
    auto &entries = FStudents->Entries();
    // Contiguous runs from the bottom, so each removal is one model signal and row numbers stay valid.
    qsizetype i = ARows.size() - 1;
    while (i >= 0) {
        const int last = ARows.at(i);
        int first = last;
        while (i > 0 && ARows.at(i - 1) == first - 1) {
            --i;
            --first;
        }
        --i;
        // A run that reaches outside the list is skipped as a whole.
        if (first < 0 || last >= int(entries.size()))
            continue;
        beginRemoveRows(QModelIndex(), first, last);
        // Ticks are erased before their entries, so the set keeps no pointers to removed students.
        for (int r = first; r <= last; ++r)
            FChecked.erase(entries[size_t(r)].get());
        entries.erase(entries.begin() + first, entries.begin() + last + 1);
        endRemoveRows();
    }
    EmitTitleCheck();
    emit StudentsEdited();
}

QString TStudentListModel::UniqueID(const QString &ATyped, const TDO_Event_StudentEntry *AExcept) const {
    QString id = TDO_Event_StudentEntry::CleanID(ATyped);
    // An empty cleaned ID is returned as it is; setData refuses it.
    if (id.isEmpty() || !FStudents)
        return id;
    // Case-insensitive and skipping AExcept, so a student can be renamed to a case variant of
    // their own ID without a suffix.
    auto usedByOther = [&](const QString &AID) {
        for (const auto &e : FStudents->Entries()) {
            if (e.get() != AExcept && e->ID().compare(AID, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    while (usedByOther(id))
        id += QStringLiteral("_Copy");
    return id;
}

QString TStudentListModel::LocalDateText(qint64 AUtcMSecs, bool AExport) {
    const TDateTime value = TDateTime::FromMSecs(AUtcMSecs);
    // AExport picks the TTimeText export form instead of the locale's display form; the same UTC
    // instant feeds both.
    return AExport ? TTimeText::ExportDate(value) : TLocaleText::Date(value);
}

QString TStudentListModel::LocalTimeText(qint64 AUtcMSecs, bool AExport) {
    const TDateTime value = TDateTime::FromMSecs(AUtcMSecs);
    return AExport ? TTimeText::ExportTime(value) : TLocaleText::Time(value);
}

QString TStudentListModel::CellText(const TDO_Event_StudentEntry &AEntry, int AColumn, bool AExport) const {
    switch (AColumn) {
    case colID:
        return AEntry.ID();
    case colPassword:
        return AEntry.Password();
    case colAccommodation:
        return QString::number(AEntry.Accomodation_Time_InMinutes());
    case colOpenDate:
        return LocalDateText(AEntry.AvailabilityStartUTC().MSecs(), AExport);
    case colOpenTime:
        return LocalTimeText(AEntry.AvailabilityStartUTC().MSecs(), AExport);
    case colCloseDate:
        return LocalDateText(AEntry.AvailabilityStopUTC().MSecs(), AExport);
    case colCloseTime:
        return LocalTimeText(AEntry.AvailabilityStopUTC().MSecs(), AExport);
    case colCheckOutDate:
        return LocalDateText(AEntry.CheckedOutUTC().MSecs(), AExport);
    case colCheckOutTime:
        return LocalTimeText(AEntry.CheckedOutUTC().MSecs(), AExport);
    // The check column and unknown columns have no text.
    default:
        return QString();
    }
}

QStringList TStudentListModel::ExportHeadings() const {
    QStringList result;
    // Starts at colID, so the check column is left out and headings line up with ExportRow cell by
    // cell; their number follows the accommodation mode.
    for (int c = colID; c < columnCount(); ++c)
        result.append(headerData(c, Qt::Horizontal).toString());
    return result;
}

QList<qsizetype> TStudentListModel::ExportTimeColumns() const {
    QList<qsizetype> result;
    for (int c = colID; c < columnCount(); ++c) {
        if (c == colOpenTime || c == colCloseTime || c == colCheckOutTime)
            result.append(c - colID);
    }
    return result;
}

QStringList TStudentListModel::ExportRow(int ARow) const {
    QStringList result;
    const TDO_Event_StudentEntry *entry = EntryAt(ARow);
    if (!entry)
        return result;
    const int columns = columnCount();
    result.reserve(columns - 1);
    for (int c = colID; c < columns; ++c)
        result.append(CellText(*entry, c, true));
    return result;
}

int TStudentListModel::rowCount(const QModelIndex &AParent) const {
    // Flat table: a valid parent has no rows.
    return AParent.isValid() || !FStudents ? 0 : FStudents->Count();
}

int TStudentListModel::columnCount(const QModelIndex &AParent) const {
    if (AParent.isValid())
        return 0;
    // With accommodations hidden, only the columns up to colPassword exist, which also limits
    // sorting and export to them.
    return FAccommMode == amShow ? int(colCount) : int(colPassword) + 1;
}

QVariant TStudentListModel::data(const QModelIndex &AIndex, int ARole) const {
    const TDO_Event_StudentEntry *entry = AIndex.isValid() ? EntryAt(AIndex.row()) : nullptr;
    if (!entry)
        return QVariant();
    const int column = AIndex.column();
    if (column == colCheck)
        return ARole == Qt::CheckStateRole ? QVariant(FChecked.count(entry) ? Qt::Checked : Qt::Unchecked)
                                           : QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(*entry, column);
    // A column has a width cap: an ID or password longer than it is elided, and shown whole here.
    case Qt::ToolTipRole:
        return column == colID || column == colPassword ? QVariant(CellText(*entry, column)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == colAccommodation ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

bool TStudentListModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole) {
    TDO_Event_StudentEntry *entry = AIndex.isValid() ? EntryAt(AIndex.row()) : nullptr;
    if (!entry)
        return false;
    const int column = AIndex.column();
    if (column == colCheck) {
        if (ARole != Qt::CheckStateRole)
            return false;
        SetChecked(AIndex.row(),
                   AValue.value<Qt::CheckState>() == Qt::Checked || AValue.toInt() == int(Qt::Checked));
        return true;
    }
    if (ARole != Qt::EditRole)
        return false;
    const QString text = AValue.toString();
    switch (column) {
    case colID: {
        // Checked against every other student, this one excluded.
        const QString id = UniqueID(text, entry);
        if (id.isEmpty())
            return false; // an empty ID is refused; the cell keeps its value
        entry->SetID(id);
        break;
    }
    case colPassword:
        entry->SetPassword(text);
        break;
    case colAccommodation: {
        bool ok = false;
        // Text that is not a whole number stores 0, and negatives are raised to 0: "15 " gives 15,
        // "-5" gives 0, "abc" gives 0.
        const int minutes = text.trimmed().toInt(&ok);
        entry->SetAccomodation_Time_InMinutes(ok ? std::max(minutes, 0) : 0);
        break;
    }
    default:
        return false;
    }
    // The stored (cleaned) value is what the cell shows from now on.
    emit dataChanged(AIndex, AIndex);
    emit StudentsEdited();
    return true;
}

QVariant TStudentListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (AOrientation != Qt::Horizontal)
        return ARole == Qt::DisplayRole ? QVariant(ASection + 1) : QVariant();
    if (ASection == colCheck)
        return ARole == Qt::CheckStateRole ? QVariant(TitleCheckState()) : QVariant();
    // Every section numbered colOpenDate or higher gets the local-time tooltip.
    if (ARole == Qt::ToolTipRole && ASection >= colOpenDate)
        return tr("Local time of this computer");
    if (ARole != Qt::DisplayRole)
        return QVariant();
    switch (ASection) {
    case colID:
        return tr("Student ID");
    case colPassword:
        return tr("Password");
    case colAccommodation:
        return tr("Accommodation (in minutes)");
    case colOpenDate:
        return tr("Question OPEN Date");
    case colOpenTime:
        return tr("Question OPEN Time");
    case colCloseDate:
        return tr("Question CLOSE Date");
    case colCloseTime:
        return tr("Question CLOSE Time");
    case colCheckOutDate:
        return tr("Check Out Date");
    case colCheckOutTime:
        return tr("Check Out Time");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TStudentListModel::flags(const QModelIndex &AIndex) const {
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    // Columns not listed below are read-only.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (AIndex.column()) {
    case colCheck:
        return f | Qt::ItemIsUserCheckable;
    case colID:
    case colPassword:
    case colAccommodation:
        return f | Qt::ItemIsEditable;
    default:
        return f;
    }
}

void TStudentListModel::sort(int AColumn, Qt::SortOrder AOrder) {
    // The check column and columns not shown are ignored.
    if (!FStudents || AColumn <= colCheck || AColumn >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (current cell, selection) follow their student.
    const QModelIndexList before = persistentIndexList();
    std::vector<const TDO_Event_StudentEntry *> owners;
    owners.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        owners.push_back(EntryAt(i.row()));

    const bool up = AOrder == Qt::AscendingOrder;
    auto &entries = FStudents->Entries();
    switch (AColumn) {
    case colID:
        // ID order comes from the list's own sort.
        FStudents->Sort_ByID(up);
        break;
    case colPassword:
        SortEntries(entries, up,
                    [](const TDO_Event_StudentEntry &E) { return FoldAsciiUpper(E.Password()); });
        break;
    case colAccommodation:
        SortEntries(entries, up,
                    [](const TDO_Event_StudentEntry &E) { return E.Accomodation_Time_InMinutes(); });
        break;
    case colOpenDate:
    // Date and time columns of one instant sort by the same UTC value.
    case colOpenTime:
        SortEntries(entries, up, [](const TDO_Event_StudentEntry &E) { return E.AvailabilityStartUTC(); });
        break;
    case colCloseDate:
    case colCloseTime:
        SortEntries(entries, up, [](const TDO_Event_StudentEntry &E) { return E.AvailabilityStopUTC(); });
        break;
    // Any other column in range sorts by the check-out instant.
    default:
        SortEntries(entries, up, [](const TDO_Event_StudentEntry &E) { return E.CheckedOutUTC(); });
        break;
    }

    if (!before.isEmpty()) {
        QHash<const TDO_Event_StudentEntry *, int> rowOf;
        rowOf.reserve(qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            rowOf.insert(entries[i].get(), int(i));
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOf.value(owners[size_t(i)], before.at(i).row()), before.at(i).column()));
        changePersistentIndexList(before, after);
    }
    // The persistent indexes are already moved, so views redraw with the current cell and
    // selection on the same students.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
