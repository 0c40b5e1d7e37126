// The grid model over an event's student list: tick column, ID, password and, shown on request, the
// accommodation columns. Rows are the list's entries in list order; the list stays the event's.
#pragma once

#include "ui/TInstructorModes.h"

#include <QAbstractTableModel>

#include <unordered_set>

class TDO_Event_StudentEntry;
class TDO_Event_StudentList;

class TStudentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn {
        colCheck,
        colID,
        colPassword,
        colAccommodation,
        colOpenDate,
        colOpenTime,
        colCloseDate,
        colCloseTime,
        colCheckOutDate,
        colCheckOutTime,
        colCount
    };

    explicit TStudentListModel(QObject *AParent = nullptr);

    // The list the rows show (not owned); null shows nothing. Resets the model and clears the ticks.
    void SetStudents(TDO_Event_StudentList *AStudents);
    TDO_Event_StudentList *Students() const { return FStudents; }
    TAccommMode AccommMode() const { return FAccommMode; }
    // Rebuilds the columns for the mode; the same mode does nothing.
    void SetAccommMode(TAccommMode AMode);

    TDO_Event_StudentEntry *EntryAt(int ARow) const;
    // The row showing AEntry, -1 when none (a linear search).
    int RowOf(const TDO_Event_StudentEntry *AEntry) const;

    // Ticks ("selected" rows).
    bool IsChecked(int ARow) const;
    void SetChecked(int ARow, bool AChecked);
    void SetAllChecked(bool AChecked);
    int CheckedCount() const { return int(FChecked.size()); }
    // Ticked rows, top to bottom.
    QList<int> CheckedRows() const;
    Qt::CheckState TitleCheckState() const;

    // After the list changed outside the model: the whole list (rows added or removed), or single rows.
    void Reload();
    void RefreshRow(int ARow);
    void RefreshEntry(const TDO_Event_StudentEntry *AEntry);

    // Appends a new entry named "NewStudent_Copy" (more "_Copy" until unused) and its row; its row.
    int AddNewStudent();
    // Removes the rows (any order); their entries are freed.
    void RemoveRows(QList<int> ARows);

    // What an accepted ID edit stores: cleaned, made unique among the other students by "_Copy"; empty when
    // refused (nothing left after cleaning). AExcept is the student being edited, not counted as another.
    QString UniqueID(const QString &ATyped, const TDO_Event_StudentEntry *AExcept) const;

    // Column titles of the current mode (from column 1) and the row texts, for exports.
    QStringList ExportHeadings() const;
    // Where ExportHeadings has the columns of times of day.
    QList<qsizetype> ExportTimeColumns() const;
    QStringList ExportRow(int ARow) const;

    // Local date and time (with the zone's abbreviation) in the user's locale, or in an export's fixed forms
    // (TTimeText); empty for an unset value.
    static QString LocalDateText(qint64 AUtcMSecs, bool AExport = false);
    static QString LocalTimeText(qint64 AUtcMSecs, bool AExport = false);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

signals:
    // Any change of the students themselves (not of ticks or sorting).
    void StudentsEdited();
    void CheckedChanged();

private:
    QString CellText(const TDO_Event_StudentEntry &AEntry, int AColumn, bool AExport = false) const;
    void EmitTitleCheck();

    TDO_Event_StudentList *FStudents = nullptr;
    TAccommMode FAccommMode = amHide;
    std::unordered_set<const TDO_Event_StudentEntry *> FChecked;
};
