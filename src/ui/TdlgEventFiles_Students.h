// "Student Activity": each student of an event with whether they uploaded, started or not started yet.
#pragma once

#include "util/TDateTime.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <vector>

class QMenu;
struct TGridExportTable;
class QPushButton;
class QTableView;
class TDO_ClientConfig;
class TDO_Event_WithUploadedList;

// The activity list: "Student ID", "Status" and, with accommodations shown, the check-out date and time.
class TEventStudentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TRow {
        QString StudentID;
        QString Status;
        TDateTime CheckedOutUTC;
    };

    explicit TEventStudentsModel(QObject *AParent = nullptr);

    // Uploaded students first, then the others as started or not started; then sorted by student ID.
    void Fill(const TDO_Event_WithUploadedList &AEvent, bool AShowAccomm);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    // By the column's text, ignoring letter case (check-out columns by the moment itself).
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

    QString ColumnTitle(int AColumn) const;
    // AExport: moments in the fixed forms of an export (TTimeText) instead of the user's locale.
    QString CellText(int ARow, int AColumn, bool AExport = false) const;

private:
    std::vector<TRow> FRows;
    bool FShowAccomm = false;
};

// Usage: TdlgEventFiles_Students dlg(this); dlg.Execute(config, event, showAccommodations);
class TdlgEventFiles_Students : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEventFiles_Students(QWidget *AParent = nullptr);
    ~TdlgEventFiles_Students() override;

    int Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event_WithUploadedList &AEvent,
                bool AShowAccomm);
    // Execute without running the dialog.
    void Prepare(const TDO_ClientConfig &AClientConfig, const TDO_Event_WithUploadedList &AEvent,
                 bool AShowAccomm);

    TEventStudentsModel &Model() const { return *FModel; }
    QMenu *ContextMenu() const { return FMenu; }

    // Every column, the title row and every row.
    TGridExportTable ExportTable() const;
    // Writes the export to AFilename; the extension picks the format. False with AError.
    bool ExportTo(const QString &AFilename, QString &AError) const;
    // "<event code>_Students_yyyyMMdd-HHmm", from the program's clock.
    QString ProposedExportName() const;

public slots:
    // Asks for a file and exports; true when a file was written.
    bool actExportExecute();
    // Exports, then closes the dialog once a file was written.
    void btnExportClick();

private:
    const TDO_ClientConfig *FClientConfig = nullptr;
    bool FShowAccomm = false;
    std::unique_ptr<TDO_Event_WithUploadedList> FEvent;
    TEventStudentsModel *FModel = nullptr;
    QTableView *gridStudents = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;
    QMenu *FMenu = nullptr;
};
