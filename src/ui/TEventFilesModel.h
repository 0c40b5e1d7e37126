// The download dialog's upload list as a table model: one row per uploaded file, a tick column and the narrow
// or the wide (accommodation) layout of columns.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class TDO_Event_WithUploadedList;
class TDO_UploadedFile;
class TDateTime;

class TEventFilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 is the tick column in both layouts; the others follow the layout.
    enum TColumn {
        colCheck,
        colStudentID,
        colStatus,
        colMinutesLate,
        colCheckOutDate,
        colCheckOutTime,
        colReceivedDate,
        colReceivedTime,
        colDueDate,
        colDueTime,
        colFilename
    };

    explicit TEventFilesModel(QObject *AParent = nullptr);

    // The event is borrowed and must outlive the model (or be replaced first). Clears every tick.
    void SetEvent(const TDO_Event_WithUploadedList *AEvent);
    // Wide layout with the check-out, received and due columns; keeps the ticks.
    void SetShowAccommodations(bool AShow);
    bool ShowAccommodations() const { return FShowAccomm; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

    // What a visible column shows, in the current layout.
    TColumn ColumnKind(int AColumn) const;
    QString ColumnTitle(int AColumn) const;
    QString CellText(int ARow, int AColumn) const;
    // The same in an export's fixed forms (TTimeText's export forms for moments).
    QString ExportCellText(int ARow, int AColumn) const;
    // Whether the column holds times of day.
    bool IsTimeColumn(int AColumn) const;
    const TDO_UploadedFile *Entry(int ARow) const;

    bool IsChecked(int ARow) const { return FChecks[size_t(ARow)] != 0; }
    void SetChecked(int ARow, bool AChecked);
    // Ticks exactly the rows whose entry passes the test (all rows for a null test).
    void CheckWhere(const std::function<bool(const TDO_UploadedFile &)> &ATest);
    void UncheckAll();
    int CheckedCount() const { return FCheckedCount; }
    // The ticked entries, top to bottom.
    std::vector<const TDO_UploadedFile *> CheckedEntries() const;

    int LateCount() const { return FLateCount; }
    int OnTimeCount() const { return rowCount() - FLateCount; }

    // "LATE" or "On-Time", with " (not started)" for a student who never got the question on an event with a
    // list of students.
    static QString StatusText(const TDO_UploadedFile &AEntry, bool AEventHasStudents);
    // The whole minutes late, or " -".
    static QString MinutesLateText(const TDO_UploadedFile &AEntry);
    // Local date and time (with the zone) in the user's locale; empty when unset.
    static QString LocalDateText(TDateTime AUTC);
    static QString LocalTimeText(TDateTime AUTC);

signals:
    // After every change of ticks, and after a new event or layout.
    void ChecksChanged();

private:
    const TDO_Event_WithUploadedList *FEvent = nullptr;
    bool FShowAccomm = false;
    bool FHasStudents = false;
    std::vector<char> FChecks;
    int FCheckedCount = 0;
    int FLateCount = 0;
};
