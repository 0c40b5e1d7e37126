/*
 * Builds the list of one event's students and shows it in a modal dialog that can export it.
 * TEventStudentsModel keeps one row per student, taken from the event's uploaded and not-uploaded
 * lists. It sorts those rows in place and moves persistent indexes so they follow each student.
 * The dialog copies the event and fills the model in Prepare, so Prepare (or Execute, which calls
 * it) must run first; until then the model has no rows. The Export button and the context-menu
 * action both build a TGridExportTable from the model's export-form cell text.
 */
#include "TdlgEventFiles_Students.h"

#include "data/TDO_Event_WithUploadedList.h"
#include "ui/TEventFilesModel.h"
#include "ui/TGridExport.h"
#include "ui/TKeyboardAccess.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "util/TTimeText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

TEventStudentsModel::TEventStudentsModel(QObject *AParent) : QAbstractTableModel(AParent) {}

// The reset brackets the whole refill so views drop every index into the old rows; FShowAccomm is
// set inside it because it changes columnCount.
void TEventStudentsModel::Fill(const TDO_Event_WithUploadedList &AEvent, bool AShowAccomm) {
    beginResetModel();
    FShowAccomm = AShowAccomm;
    FRows.clear();
    FRows.reserve(AEvent.Students_WhoHaveUploaded().size() + AEvent.Students_WithoutAnUpload().size());
    for (const auto &student : AEvent.Students_WhoHaveUploaded())
        FRows.push_back({student->ID(), tr("Uploaded"), student->CheckedOutUTC()});
    // A student without an upload counts as Started only when the check-out moment is above zero
    // milliseconds; zero or a negative value gives Not Started.
    for (const auto &student : AEvent.Students_WithoutAnUpload())
        FRows.push_back({student->ID(),
                         student->CheckedOutUTC().MSecs() > 0 ? tr("Started") : tr("Not Started"),
                         student->CheckedOutUTC()});
    endResetModel();
    // Sorting runs after endResetModel because its layout signals must not fall inside a reset; it
    // always orders by student ID ascending, whatever column the view sorted last.
    sort(0, Qt::AscendingOrder);
}

int TEventStudentsModel::rowCount(const QModelIndex &AParent) const {
    // The table is flat: a valid parent asks for children, and there are none.
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TEventStudentsModel::columnCount(const QModelIndex &AParent) const {
    // Two columns without accommodations; four with them, where columns 2 and 3 are the check-out
    // date and time, matching ColumnTitle.
    return AParent.isValid() ? 0 : (FShowAccomm ? 4 : 2);
}

QString TEventStudentsModel::ColumnTitle(int AColumn) const {
    switch (AColumn) {
    case 0:
        return tr("Student ID");
    case 1:
        return tr("Status");
    case 2:
        return tr("Check Out Date");
    case 3:
        return tr("Check Out Time");
    default:
        return QString();
    }
}

// An out-of-range row or column gives an empty string. AExport switches only the two check-out
// columns between the user's local form and the fixed export form.
QString TEventStudentsModel::CellText(int ARow, int AColumn, bool AExport) const {
    if (ARow < 0 || ARow >= rowCount())
        return QString();
    const TRow &row = FRows[size_t(ARow)];
    switch (AColumn) {
    case 0:
        return row.StudentID;
    case 1:
        return row.Status;
    case 2:
        return AExport ? TTimeText::ExportDate(row.CheckedOutUTC)
                       : TEventFilesModel::LocalDateText(row.CheckedOutUTC);
    case 3:
        return AExport ? TTimeText::ExportTime(row.CheckedOutUTC)
                       : TEventFilesModel::LocalTimeText(row.CheckedOutUTC);
    default:
        return QString();
    }
}

QVariant TEventStudentsModel::data(const QModelIndex &AIndex, int ARole) const {
    // Only display and tooltip roles have content; the tooltip repeats the cell text.
    if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
        return {};
    return CellText(AIndex.row(), AIndex.column());
}

QVariant TEventStudentsModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    // Vertical headers and other roles fall back to the base class.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    return ColumnTitle(ASection);
}

void TEventStudentsModel::sort(int AColumn, Qt::SortOrder AOrder) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Columns 2 and 3 both compare the check-out moment itself, not its text; column 0 compares
    // the ID and column 1 the status, ignoring case.
    auto key = [AColumn](const TRow &A, const TRow &B) {
        if (AColumn >= 2)
            return A.CheckedOutUTC < B.CheckedOutUTC;
        const QString &a = AColumn == 0 ? A.StudentID : A.Status;
        const QString &b = AColumn == 0 ? B.StudentID : B.Status;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    // Sorted as positions, so persistent indexes (the current cell, the selection) follow their student.
    std::vector<size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // stable_sort keeps tied rows in their current order, so two Uploaded rows keep the order of
    // the previous sort. Descending swaps the arguments instead of negating the result, which
    // keeps a strict ordering.
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) {
        return AOrder == Qt::AscendingOrder ? key(FRows[A], FRows[B]) : key(FRows[B], FRows[A]);
    });
    std::vector<TRow> sorted;
    sorted.reserve(FRows.size());
    // newRow maps each old position to its new one: with order [2, 0, 1], newRow[2] = 0, newRow[0]
    // = 1 and newRow[1] = 2.
    std::vector<int> newRow(FRows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRow[order[i]] = int(i);
        sorted.push_back(std::move(FRows[order[i]]));
    }
    FRows = std::move(sorted);
    // The persistent indexes still hold old row numbers after FRows is replaced; index() accepts
    // them because the row count has not changed.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newRow[size_t(i.row())], i.column()));
    // The indexes are moved before layoutChanged, so views see their current cell and selection at
    // the new rows.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------------------------------------------------------

TdlgEventFiles_Students::TdlgEventFiles_Students(QWidget *AParent)
    : QDialog(AParent), FEvent(std::make_unique<TDO_Event_WithUploadedList>()) {
    setObjectName(QStringLiteral("dlgEventFiles_Students"));
    setWindowTitle(tr("Student Activity"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    FModel = new TEventStudentsModel(this);
    gridStudents = new QTableView(this);
    gridStudents->setObjectName(QStringLiteral("gridStudents"));
    gridStudents->setModel(FModel);
    gridStudents->verticalHeader()->hide();
    // Rows are the font's height plus 8 pixels of padding.
    gridStudents->verticalHeader()->setDefaultSectionSize(gridStudents->fontMetrics().height() + 8);
    gridStudents->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridStudents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridStudents->setAlternatingRowColors(true);
    gridStudents->setWordWrap(false);
    gridStudents->horizontalHeader()->setStretchLastSection(true);
    // The indicator matches the order Fill leaves, so the header shows Student ID ascending before
    // any click.
    gridStudents->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // With sorting enabled the view calls the model's sort when a header is clicked.
    gridStudents->setSortingEnabled(true);
    gridStudents->setContextMenuPolicy(Qt::CustomContextMenu);
    gridStudents->setMinimumSize(420, 320);
    TKeyboardAccess::SetupGrid(gridStudents, tr("Student activity"));

    btnExport = new QPushButton(tr("Export..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    // Close is the default button, so Enter closes the dialog instead of starting an export.
    btnExport->setAutoDefault(false);
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    auto *hint = new QLabel(tr("Right-click any cell or press the Menu key for more options."), this);
    hint->setWordWrap(true);
    buttons->addWidget(hint, 1);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridStudents, 1);
    layout->addLayout(buttons);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("mnuGrid"));
    // The menu action ignores actExportExecute's result, so exporting from the menu never closes
    // the dialog; only btnExportClick does.
    QAction *exportAction = FMenu->addAction(tr("Export..."));
    exportAction->setObjectName(QStringLiteral("actExport"));
    connect(exportAction, &QAction::triggered, this, &TdlgEventFiles_Students::actExportExecute);
    connect(gridStudents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { FMenu->popup(gridStudents->viewport()->mapToGlobal(APos)); });
    connect(btnExport, &QPushButton::clicked, this, &TdlgEventFiles_Students::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TdlgEventFiles_Students::~TdlgEventFiles_Students() = default;

void TdlgEventFiles_Students::Prepare(const TDO_ClientConfig &AClientConfig,
                                      const TDO_Event_WithUploadedList &AEvent, bool AShowAccomm) {
    // Only the configuration's address is kept.
    FClientConfig = &AClientConfig;
    FShowAccomm = AShowAccomm;
    FEvent->Duplicate(AEvent);
    FModel->Fill(*FEvent, AShowAccomm);
    // The indicator is set again because Fill sorted by ID, and a reused dialog's header may still
    // show a different column.
    gridStudents->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    gridStudents->resizeColumnsToContents();
    // The wider window leaves room for the two extra check-out columns.
    resize(AShowAccomm ? 620 : 460, 480);
}

int TdlgEventFiles_Students::Execute(const TDO_ClientConfig &AClientConfig,
                                     const TDO_Event_WithUploadedList &AEvent, bool AShowAccomm) {
    Prepare(AClientConfig, AEvent, AShowAccomm);
    return exec();
}

QString TdlgEventFiles_Students::ProposedExportName() const {
    // For an event ID "ABC123" this gives "ABC123_Students_" followed by TGridExport's time stamp.
    return QStringLiteral("%1_Students_%2").arg(FEvent->ID(), TGridExport::TimeStamp());
}

TGridExportTable TdlgEventFiles_Students::ExportTable() const {
    TGridExportTable table;
    // The XML element uses the raw ID and the title uses the prettified one.
    table.XmlListElement = QStringLiteral("uploaded_") + FEvent->ID();
    table.Title = tr("Student activity of %1").arg(FEvent->ID_Pretty());
    for (int col = 0; col < FModel->columnCount(); ++col)
        table.Headings << FModel->ColumnTitle(col);
    // Column 3 is the check-out time.
    if (FModel->columnCount() > 3)
        table.TimeColumns = {3};
    table.TimeZone = TTimeText::ExportZone();
    table.Rows.reserve(FModel->rowCount());
    for (int row = 0; row < FModel->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < FModel->columnCount(); ++col)
            cells << FModel->CellText(row, col, true);
        table.Rows.push_back(cells);
    }
    return table;
}

bool TdlgEventFiles_Students::ExportTo(const QString &AFilename, QString &AError) const {
    // This is the same export as the dialog's, but with no file prompt; it writes straight to
    // AFilename.
    return TGridExport::Save(ExportTable(), AFilename, cqWhenNeeded, &AError);
}

bool TdlgEventFiles_Students::actExportExecute() {
    // Only values that need them get double quotes here.
    return TGridExport::Execute(this, ExportTable(), ProposedExportName(), cqWhenNeeded);
}

void TdlgEventFiles_Students::btnExportClick() {
    // A cancelled or failed export leaves the dialog open.
    if (actExportExecute())
        accept();
}
