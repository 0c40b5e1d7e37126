/*
 * A student-list panel for an event: a table over the event's student entries, with buttons and a
 * context menu to add, edit and delete students, to set, generate or clear passwords, to show
 * accommodations behind the event's PIN, to import IDs and to export the list. Setup binds a
 * borrowed event and client configuration, and Rebuild points the model at the event's list and
 * sizes the columns. Each action first checks that an event is bound, and destructive ones ask for
 * confirmation. Clipboard, file and other-event imports all end in MergeStudents, which matches
 * IDs case-folded, warns before overwriting data and appends unknown IDs. Students who have
 * started are never deleted and keep their availability window when edited.
 */
#include "TframeEventStudents.h"

#include "data/TDO_ClientConfig.h"
#include "ui/TCheckHeaderView.h"
#include "ui/TGridExport.h"
#include "ui/TKeyboardAccess.h"
#include "ui/TStudentListModel.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgAccommodationPINPrompt.h"
#include "ui/TdlgClassListImport.h"
#include "ui/TdlgEventEdit_Student.h"
#include "ui/TdlgEventOpen.h"
#include "ui/TdlgPasswordPrompt.h"
#include "util/TTimeText.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Editors for the three editable columns: the accommodation takes whole minutes only.
class TStudentCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Wraps the default editor: a line editor is given an object name so it can be found, and in
    // the accommodation column it accepts only whole numbers from 0 to 999999, so minus signs,
    // decimals and letters cannot be typed. The validator is parented to the editor and goes with
    // it.
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption,
                          const QModelIndex &AIndex) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setObjectName(QStringLiteral("txtCellEditor"));
            if (AIndex.column() == TStudentListModel::colAccommodation)
                line->setValidator(new QIntValidator(0, 999999, line));
        }
        return editor;
    }
};

// Plain decimal count for the "Unable to ..." messages; 3 gives "3".
QString CountText(int ACount) { return QString::number(ACount); }

} // namespace

// The header's check box and the model are wired both ways: a header click checks or unchecks
// every row, and each change to a row's check redraws the header box from the model's title state.
TframeEventStudents::TframeEventStudents(QWidget *AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("frameEventStudents"));
    FModel = new TStudentListModel(this);

    gridStudents = new QTableView(this);
    gridStudents->setObjectName(QStringLiteral("gridStudents"));
    auto *header = new TCheckHeaderView(gridStudents);
    header->setObjectName(QStringLiteral("hdrStudents"));
    header->SetStateSource([this] { return FModel->TitleCheckState(); });
    connect(header, &TCheckHeaderView::CheckBoxClicked, FModel, &TStudentListModel::SetAllChecked);
    connect(FModel, &TStudentListModel::CheckedChanged, header, &TCheckHeaderView::UpdateCheckBox);
    gridStudents->setHorizontalHeader(header);
    gridStudents->setModel(FModel);
    gridStudents->setItemDelegate(new TStudentCellDelegate(gridStudents));
    // One cell at a time. Typing any key starts an edit, except Return and Space, which the event
    // filter may take first.
    gridStudents->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridStudents->setSelectionMode(QAbstractItemView::SingleSelection);
    gridStudents->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Clicking a column title sorts it, but no sort arrow is drawn.
    gridStudents->setSortingEnabled(true);
    gridStudents->horizontalHeader()->setSortIndicatorShown(false);
    gridStudents->verticalHeader()->setVisible(false);
    // Fixed row heights: no measuring of every row, whatever the list's length.
    gridStudents->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 8 pixels, so a 16-pixel font gives 24-pixel rows.
    gridStudents->verticalHeader()->setDefaultSectionSize(gridStudents->fontMetrics().height() + 8);
    gridStudents->horizontalHeader()->setStretchLastSection(true);
    gridStudents->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Two filters are needed: right-clicks arrive at the viewport, while key presses arrive at the
    // grid itself.
    gridStudents->installEventFilter(this);
    gridStudents->viewport()->installEventFilter(this);
    gridStudents->setMinimumHeight(160);
    TKeyboardAccess::SetupGrid(gridStudents, tr("Students"));

    btnAdd = new QPushButton(tr("Add..."), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(tr("Edit..."), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(tr("Delete..."), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnAccomm = new QPushButton(tr("Show Accommodations..."), this);
    btnAccomm->setObjectName(QStringLiteral("btnAccomm"));
    btnImportFile = new QPushButton(tr("Import from File..."), this);
    btnImportFile->setObjectName(QStringLiteral("btnImportFile"));
    btnImportFile->setToolTip(tr("Import student IDs from a CSV, TSV, XLSX or ODS class list"));
    // The grid's whole menu from a button, for those who do not right-click.
    btnMore = new QPushButton(tr("More..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setAccessibleName(tr("More student options"));
    // The menu opens at the button's lower-left corner. It is built afresh on each click, so its
    // enabled states match the current checks, and the unique_ptr deletes it once exec returns.
    connect(btnMore, &QPushButton::clicked, this, [this] {
        std::unique_ptr<QMenu> menu = CreateContextMenu();
        menu->exec(btnMore->mapToGlobal(QPoint(0, btnMore->height())));
    });
    // With auto-default off, none of these buttons becomes the dialog's default on focus, so Enter
    // pressed elsewhere never presses one of them.
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnAccomm, btnImportFile, btnMore})
        b->setAutoDefault(false);
    connect(btnAdd, &QPushButton::clicked, this, &TframeEventStudents::actAddExecute);
    connect(btnEdit, &QPushButton::clicked, this, &TframeEventStudents::actEditExecute);
    connect(btnDelete, &QPushButton::clicked, this, &TframeEventStudents::actDeleteExecute);
    connect(btnImportFile, &QPushButton::clicked, this, &TframeEventStudents::actImportFileExecute);
    // One button toggles between showing and hiding. Showing may still ask for the PIN.
    connect(btnAccomm, &QPushButton::clicked, this, [this] {
        if (AccommMode() == amShow)
            actHideAccommExecute();
        else
            actShowAccommExecute();
    });

    lblHint = new QLabel(tr("Right-click, the Menu key or \"More...\" to import student IDs and for other "
                            "options."),
                         this);
    lblHint->setWordWrap(true);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    // Muted rather than disabled: a disabled label's grey is far too faint to read.
    TUiStyle::SetTextColor(lblHint, TUiColor::TextMuted);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnAccomm);
    // A row of its own under the grid, so the dialog stays narrow enough for a small screen.
    auto *more = new QHBoxLayout;
    more->setContentsMargins(0, 0, 0, 0);
    more->addWidget(btnImportFile);
    more->addWidget(btnMore);
    more->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(gridStudents, 1);
    layout->addLayout(more);
    layout->addWidget(lblHint);

    connect(FModel, &TStudentListModel::CheckedChanged, this, &TframeEventStudents::UpdateActions);
    connect(FModel, &TStudentListModel::StudentsEdited, this, &TframeEventStudents::StudentsChanged);

    // The default fetcher for "Clone from Event". It returns null when no client configuration is
    // set or the dialog yields no event. Otherwise it copies the event, because the dialog and
    // whatever it returned end with this scope.
    FEventFetcher = [this](QWidget *AParent) -> std::unique_ptr<TDO_Event> {
        if (!FClientConfig)
            return nullptr;
        TdlgEventOpen dlg(AParent);
        const TDO_Event *event = dlg.GetEvent(*FClientConfig, QString(), QString());
        return event ? std::make_unique<TDO_Event>(*event) : nullptr;
    };
    // No event is bound yet, so this sets the buttons for the unbound state.
    UpdateActions();
}

TframeEventStudents::~TframeEventStudents() = default;

// Both pointers are borrowed. The model is set straight to hidden accommodations, without the
// frame's SetAccommMode, so a newly bound event never starts with them showing and no
// AccommModeChanged is emitted.
void TframeEventStudents::Setup(TDO_Event *AEvent, TOperationMode AOperation,
                                const TDO_ClientConfig *AClientConfig) {
    FEvent = AEvent;
    FOperation = AOperation;
    FClientConfig = AClientConfig;
    FModel->SetAccommMode(amHide);
    Rebuild();
}

// The model is rebound only when the event's student list is a different object; otherwise it just
// reloads the same list.
void TframeEventStudents::Rebuild() {
    if (FModel->Students() != (FEvent ? &FEvent->Students() : nullptr))
        FModel->SetStudents(FEvent ? &FEvent->Students() : nullptr);
    else
        FModel->Reload();
    // Columns as wide as their title and their widest text, up to a cap, so a long ID shows whole where it
    // can and never pushes the other columns out of the window. Measuring the texts is cheap (advances, not
    // the view's own per-cell size hints), also for a large class.
    const QFontMetrics fm(gridStudents->font());
    auto *header = gridStudents->horizontalHeader();
    // The check column keeps a fixed 32 pixels. Every other column is measured: its title plus 24
    // pixels and each cell's text plus 16 pixels. For example, a 50-pixel title gives 74 and a
    // 100-pixel widest ID gives 116, which the ID column's 160 minimum then raises to 160.
    header->resizeSection(TStudentListModel::colCheck, 32);
    for (int c = TStudentListModel::colID; c < FModel->columnCount(); ++c) {
        int width = fm.horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < FModel->rowCount(); ++r)
            width = std::max(width, fm.horizontalAdvance(FModel->index(r, c).data().toString()) + 16);
        const int minimum = c == TStudentListModel::colID         ? 160
                            : c == TStudentListModel::colPassword ? 110
                                                                  : 80;
        // The upper bound is at least the minimum, as std::clamp needs lo <= hi, even if
        // MaxColumnWidth is smaller.
        header->resizeSection(c, std::clamp(width, minimum, std::max(minimum, MaxColumnWidth)));
    }
    UpdateActions();
}

// The order in which focus moves through the frame's controls: the top buttons, then the grid,
// then the buttons below it.
QList<QWidget *> TframeEventStudents::TabChain() const {
    return {btnAdd, btnEdit, btnDelete, btnAccomm, gridStudents, btnImportFile, btnMore};
}

TAccommMode TframeEventStudents::AccommMode() const { return FModel->AccommMode(); }

QString TframeEventStudents::RandomPIN() { return RandomPIN(*QRandomGenerator::global()); }

// bounded excludes its upper bound, so this gives 1000 to 9998, always four digits with no leading
// zero.
QString TframeEventStudents::RandomPIN(QRandomGenerator &AGenerator) {
    return QString::number(AGenerator.bounded(1000, 9999));
}

// Only offered while accommodations are hidden. A new event (add mode) may always show them; an
// existing event only when it has an accommodation PIN.
bool TframeEventStudents::CanShowAccommodations() const {
    if (AccommMode() != amHide)
        return false;
    return FOperation == omAdd || (FEvent && !FEvent->AccommPIN().isEmpty());
}

// Edit and Delete need a bound event and at least one checked row. Add and Import need only a
// bound event.
void TframeEventStudents::UpdateActions() {
    const bool any = FModel->CheckedCount() > 0;
    btnEdit->setEnabled(FEvent && any);
    btnDelete->setEnabled(FEvent && any);
    btnAdd->setEnabled(FEvent != nullptr);
    btnImportFile->setEnabled(FEvent != nullptr);
    if (AccommMode() == amShow) {
        btnAccomm->setText(tr("Hide Accommodations"));
        btnAccomm->setEnabled(true);
        btnAccomm->setToolTip(QString());
    } else {
        btnAccomm->setText(tr("Show Accommodations..."));
        btnAccomm->setEnabled(FEvent && CanShowAccommodations());
        // The tooltip explains only the disabled state; an enabled button gets none.
        btnAccomm->setToolTip(btnAccomm->isEnabled() ? QString()
                                                     : tr("This event does not support accommodations."));
    }
}

// Built on each request, so enabled states reflect the checks and mode of that moment. "bound"
// gates the actions that need an event, and "any" also needs a checked row.
std::unique_ptr<QMenu> TframeEventStudents::CreateContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("mnuStudents"));
    const bool bound = FEvent != nullptr;
    const bool any = bound && FModel->CheckedCount() > 0;
    // A generic helper: it adds an action connected to ASlot on AThis, names it so it can be found
    // by name, sets its enabled state and returns it so visibility can be set after.
    auto add = [](QMenu *AMenu, const QString &AText, const char *AName, bool AEnabled, auto ASlot,
                  auto *AThis) {
        QAction *a = AMenu->addAction(AText, AThis, ASlot);
        a->setObjectName(QLatin1String(AName));
        a->setEnabled(AEnabled);
        return a;
    };
    add(menu.get(), tr("Add..."), "actAdd", bound, &TframeEventStudents::actAddExecute, this);
    add(menu.get(), tr("Edit..."), "actEdit", any, &TframeEventStudents::actEditExecute, this);
    menu->addSeparator();
    add(menu.get(), tr("Delete..."), "actDelete", any, &TframeEventStudents::actDeleteExecute, this);
    menu->addSeparator();
    QMenu *password = menu->addMenu(tr("Password"));
    password->setObjectName(QStringLiteral("mnuPassword"));
    add(password, tr("Set..."), "actPasswordSet", any, &TframeEventStudents::actPasswordSetExecute, this);
    add(password, tr("Generate... (random 4-digit PIN)"), "actPasswordGenerate", any,
        &TframeEventStudents::actPasswordGenerateExecute, this);
    password->addSeparator();
    add(password, tr("Clear..."), "actPasswordClear", any, &TframeEventStudents::actPasswordClearExecute,
        this);
    menu->addSeparator();
    QAction *show = add(menu.get(), tr("Show Accommodations..."), "actShowAccomm",
                        bound && CanShowAccommodations(), &TframeEventStudents::actShowAccommExecute, this);
    // Show and Hide both exist in the menu, but only the one matching the current mode is visible.
    show->setVisible(AccommMode() == amHide);
    QAction *hide = add(menu.get(), tr("Hide Accommodations"), "actHideAccomm",
                        bound && AccommMode() == amShow, &TframeEventStudents::actHideAccommExecute, this);
    hide->setVisible(AccommMode() == amShow);
    menu->addSeparator();
    QMenu *import = menu->addMenu(tr("Import Student IDs"));
    import->setObjectName(QStringLiteral("mnuImport"));
    QMenu *clipboard = import->addMenu(tr("From Clipboard"));
    clipboard->setObjectName(QStringLiteral("mnuFromClipboard"));
    add(clipboard, tr("List of IDs..."), "actImportIDs", bound,
        &TframeEventStudents::actImportClipboardExecute, this);
    add(clipboard, tr("List of IDs... (generate PINs)"), "actImportIDsWithPINs", bound,
        &TframeEventStudents::actImportClipboardWithPINsExecute, this);
    add(import, tr("From File..."), "actImportFile", bound, &TframeEventStudents::actImportFileExecute, this);
    QMenu *fromEvent = import->addMenu(tr("From Event"));
    fromEvent->setObjectName(QStringLiteral("mnuFromEvent"));
    add(fromEvent, tr("Clone from Event..."), "actCloneFromEvent", bound,
        &TframeEventStudents::actCloneFromEventExecute, this);
    add(menu.get(), tr("Export..."), "actExport", bound, &TframeEventStudents::actExportExecute, this);
    return menu;
}

// A context menu on the viewport opens the same menu the "More..." button opens, at the pointer,
// and is consumed.
bool TframeEventStudents::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == gridStudents->viewport() && AEvent->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(AEvent);
        std::unique_ptr<QMenu> menu = CreateContextMenu();
        menu->exec(e->globalPos());
        return true;
    }
    // Keys reach the grid itself only while no cell editor has the focus.
    if (AWatched == gridStudents && AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the last row starts a new student, as in a spreadsheet.
        if (enter && FEvent && gridStudents->currentIndex().isValid() &&
            gridStudents->currentIndex().row() == FModel->rowCount() - 1) {
            AddRowAndEdit();
            return true;
        }
        // Space toggles the current row's check whatever column the cell is in, and is consumed so
        // it does not start an edit.
        if (key->key() == Qt::Key_Space && gridStudents->currentIndex().isValid()) {
            const int row = gridStudents->currentIndex().row();
            FModel->SetChecked(row, !FModel->IsChecked(row));
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// A negative row means the model added nothing. Otherwise the new row's ID cell is scrolled into
// view and made current, so typing starts editing it.
void TframeEventStudents::AddRowAndEdit() {
    const int row = FModel->AddNewStudent();
    if (row < 0)
        return;
    const QModelIndex cell = FModel->index(row, TStudentListModel::colID);
    gridStudents->scrollTo(cell);
    gridStudents->setCurrentIndex(cell);
}

void TframeEventStudents::actAddExecute() {
    if (!FEvent)
        return;
    AddRowAndEdit();
    gridStudents->setFocus();
}

// The dialog gets const views of the checked entries and hands back edited copies. They are
// written back by position, up to the shorter of the two lists.
void TframeEventStudents::actEditExecute() {
    const QList<int> rows = FModel->CheckedRows();
    if (!FEvent || rows.isEmpty())
        return;
    std::vector<TDO_Event_StudentEntry *> targets;
    std::vector<const TDO_Event_StudentEntry *> given;
    for (int r : rows) {
        targets.push_back(FModel->EntryAt(r));
        given.push_back(targets.back());
    }
    TdlgEventEdit_Student dlg(this);
    dlg.SetEventDurationLimit(FEvent->Covid19().DurationLimit_InMinutes());
    if (!dlg.Execute(given, AccommMode() == amShow))
        return;
    // The editor keeps the order it was given, so each copy goes back onto the student it came from.
    int startedKept = 0;
    const TDO_Event_StudentEntries &edited = dlg.Students();
    for (size_t i = 0; i < targets.size() && i < edited.size(); ++i) {
        TDO_Event_StudentEntry *target = targets[i];
        // Read before Duplicate overwrites them, so a started student's window can be put back.
        const TDateTime start = target->AvailabilityStartUTC();
        const TDateTime stop = target->AvailabilityStopUTC();
        target->Duplicate(*edited[i]);
        // A student who has started keeps the window they started under.
        if (target->IsStarted() &&
            (target->AvailabilityStartUTC() != start || target->AvailabilityStopUTC() != stop)) {
            target->SetAvailabilityStartUTC(start);
            target->SetAvailabilityStopUTC(stop);
            ++startedKept;
        }
        FModel->RefreshEntry(target);
    }
    emit StudentsChanged();
    if (startedKept > 0)
        Ui().ShowError(this, tr("Unable to edit the deferral of %1 students who have already started.")
                                 .arg(CountText(startedKept)));
}

// The confirmation counts every checked row. Started students are then skipped. For example, with
// 5 checked and 2 started, 3 are removed and the error names 2.
void TframeEventStudents::actDeleteExecute() {
    const QList<int> rows = FModel->CheckedRows();
    if (!FEvent || rows.isEmpty())
        return;
    if (!Ui().AskYesNo(
            this, TUiServices::DefaultTitle(),
            tr("You are about to delete %1 students from this event.\nThis cannot be undone.\n\nProceed?")
                .arg(rows.size()),
            false))
        return;
    QList<int> removable;
    int started = 0;
    for (int r : rows) {
        if (FModel->EntryAt(r)->IsStarted())
            ++started;
        else
            removable.append(r);
    }
    FModel->RemoveRows(removable);
    if (started > 0)
        Ui().ShowError(this,
                       tr("Unable to delete %1 students who have already started.").arg(CountText(started)));
}

// The generator is called once per checked row, so "Generate" gives each student a separate PIN
// while "Set" repeats one value. Each row is refreshed, then StudentsChanged is emitted once.
void TframeEventStudents::ReplacePasswords(const std::function<QString()> &ANewPassword) {
    const QList<int> rows = FModel->CheckedRows();
    for (int r : rows) {
        FModel->EntryAt(r)->SetPassword(ANewPassword());
        FModel->RefreshRow(r);
    }
    emit StudentsChanged();
}

void TframeEventStudents::actPasswordSetExecute() {
    const QList<int> rows = FModel->CheckedRows();
    if (!FEvent || rows.isEmpty())
        return;
    // The password is asked for before the confirmation. The lambda captures the local by
    // reference, which outlives the call.
    TdlgPasswordPrompt prompt(this);
    if (!prompt.Execute())
        return;
    const QString password = prompt.Password();
    if (!Ui().AskYesNo(this, TUiServices::DefaultTitle(),
                       tr("You are about to replace the password on %1 students in this event.\nThis cannot "
                          "be undone.\n\nProceed?")
                           .arg(rows.size()),
                       false))
        return;
    ReplacePasswords([&] { return password; });
}

void TframeEventStudents::actPasswordGenerateExecute() {
    const QList<int> rows = FModel->CheckedRows();
    if (!FEvent || rows.isEmpty())
        return;
    if (!Ui().AskYesNo(this, TUiServices::DefaultTitle(),
                       tr("You are about to replace the password on %1 students in this event.\nThis cannot "
                          "be undone.\n\nProceed?")
                           .arg(rows.size()),
                       false))
        return;
    ReplacePasswords([] { return RandomPIN(); });
}

void TframeEventStudents::actPasswordClearExecute() {
    const QList<int> rows = FModel->CheckedRows();
    if (!FEvent || rows.isEmpty())
        return;
    if (!Ui().AskYesNo(this, TUiServices::DefaultTitle(),
                       tr("You are about to remove the password from %1 students in this event.\nThis cannot "
                          "be undone.\n\nProceed?")
                           .arg(rows.size()),
                       false))
        return;
    ReplacePasswords([] { return QString(); });
}

// Setting the same mode does nothing, so no repeated signal. The model's columns change with the
// mode, so Rebuild measures them again.
void TframeEventStudents::SetAccommMode(TAccommMode AMode) {
    if (AMode == AccommMode())
        return;
    FModel->SetAccommMode(AMode);
    Rebuild();
    emit AccommModeChanged(AMode);
}

void TframeEventStudents::actShowAccommExecute() {
    if (!FEvent || AccommMode() == amShow)
        return;
    // A new event has no stored PIN to check, so add mode shows accommodations at once.
    if (FOperation == omAdd) {
        SetAccommMode(amShow);
        return;
    }
    if (FEvent->AccommPIN().isEmpty()) {
        Ui().ShowError(this, tr("This event does not support accommodations."));
        return;
    }
    TdlgAccommodationPINPrompt prompt(this);
    if (!prompt.Execute())
        return;
    // Exact comparison: letter case counts.
    if (prompt.AccommodationPIN() != FEvent->AccommPIN()) {
        Ui().ShowError(this, tr("Invalid PIN"));
        return;
    }
    SetAccommMode(amShow);
}

void TframeEventStudents::actHideAccommExecute() { SetAccommMode(amHide); }

// Returns the distinct non-blank lines sorted with a case-sensitive collator, and reports how many
// repeats were dropped. Lines are split on CRLF, LF or CR. Repeats are matched exactly, so "ab"
// and "AB" both stay. For example, "b\r\n a\n\nb" yields "a" and "b" with 1 duplicate, and the
// blank line is not counted.
QStringList TframeEventStudents::DistinctLines(const QString &AText, int *ADuplicates) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = AText.split(lineBreak);
    QStringList distinct;
    QSet<QString> seen;
    seen.reserve(lines.size());
    int duplicates = 0;
    for (const QString &raw : lines) {
        // Blanks and control characters at both ends, as the records' text setters trim.
        qsizetype b = 0, e = raw.size();
        while (b < e && raw.at(b).unicode() <= 0x20)
            ++b;
        while (e > b && raw.at(e - 1).unicode() <= 0x20)
            --e;
        if (b == e)
            continue; // a blank line is no student, and no duplicate either
        const QString line = raw.mid(b, e - b);
        if (seen.contains(line)) {
            ++duplicates;
            continue;
        }
        seen.insert(line);
        distinct.append(line);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::sort(distinct.begin(), distinct.end(),
              [&](const QString &L, const QString &R) { return collator.compare(L, R) < 0; });
    // The duplicate count is optional; a null pointer skips it.
    if (ADuplicates)
        *ADuplicates = duplicates;
    return distinct;
}

// Does nothing without a bound event or clipboard text. Text that parses as a table with several
// columns, or that looks like it has a title row, goes through the preview dialog. Anything else
// is read as one ID per line.
void TframeEventStudents::ImportClipboard(bool AGeneratePINs) {
    if (!FEvent)
        return;
    const std::optional<QString> text = Ui().ClipboardText();
    if (!text)
        return;
    // A pasted table (several columns, or a title row) goes through the same preview as a file.
    TClassListTable table;
    if (TClassListReader::ParseText(*text, table, nullptr, nullptr) &&
        (table.ColumnCount > 1 || TClassListImport::Guess(table).HeaderRow)) {
        TdlgClassListImport dlg(this);
        QString error;
        if (!dlg.LoadText(*text, AGeneratePINs, &error)) {
            Ui().ShowError(this, error);
            return;
        }
        if (dlg.Execute())
            ImportPreviewed(dlg);
        return;
    }
    int duplicates = 0;
    const QStringList ids = DistinctLines(*text, &duplicates);
    if (duplicates > 0 &&
        !Ui().AskYesNo(this, TUiServices::DefaultTitle(), Text_DuplicatesQuestion(duplicates), true))
        return;
    TDO_Event_StudentEntries incoming;
    incoming.reserve(size_t(ids.size()));
    for (const QString &id : ids) {
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->SetID(id);
        // The setter may reduce an ID to empty; such entries are dropped.
        if (entry->ID().isEmpty())
            continue;
        if (AGeneratePINs)
            entry->SetPassword(RandomPIN());
        incoming.push_back(std::move(entry));
    }
    // Passwords are copied only when PINs were generated, so plain IDs never clear existing
    // passwords. Extra time is not copied.
    MergeStudents(incoming, AGeneratePINs);
}

void TframeEventStudents::actImportClipboardExecute() { ImportClipboard(false); }

void TframeEventStudents::actImportClipboardWithPINsExecute() { ImportClipboard(true); }

// An empty file name means the chooser was cancelled. A load failure shows the dialog's error text
// and stops.
void TframeEventStudents::actImportFileExecute() {
    if (!FEvent)
        return;
    const QString fileName =
        Ui().GetOpenFileName(this, tr("Import Student IDs from File"), TUiServices::StartPath(),
                             tr("Class lists (*.csv *.tsv *.txt *.xlsx *.ods);;All files (*)"));
    if (fileName.isEmpty())
        return;
    TUiServices::RememberChosen(fileName);
    TdlgClassListImport dlg(this);
    QString error;
    if (!dlg.LoadFile(fileName, &error)) {
        Ui().ShowError(this, error);
        return;
    }
    if (dlg.Execute())
        ImportPreviewed(dlg);
}

// The duplicates listed by the dialog must be accepted before anything is merged. With generated
// PINs, each cloned student's password is replaced by a fresh PIN, whatever the file held.
void TframeEventStudents::ImportPreviewed(const TdlgClassListImport &ADialog) {
    const TClassListImportResult &result = ADialog.Result();
    const int duplicates = int(result.Duplicates.size());
    if (duplicates > 0 &&
        !Ui().AskYesNo(
            this, TUiServices::DefaultTitle(),
            (duplicates == 1
                 ? tr("Data contains 1 duplicate entry\n(which will be ignored):")
                 : tr("Data contains %1 duplicate entries\n(which will be ignored):").arg(duplicates)) +
                QStringLiteral("\n\n") + TClassListImport::DuplicatesText(result.Duplicates, 8) +
                QStringLiteral("\n\n") + tr("Proceed?"),
            true))
        return;
    TDO_Event_StudentEntries incoming;
    incoming.reserve(result.Students.size());
    for (const auto &s : result.Students) {
        incoming.push_back(s->Clone());
        if (ADialog.GeneratePINsChosen())
            incoming.back()->SetPassword(RandomPIN());
    }
    const TClassListColumns columns = ADialog.Columns();
    // Passwords are copied only when a password column was mapped (index >= 0) or PINs were
    // generated, and extra time only when its column was mapped. If the user declines the
    // overwrite prompt, the refused-rows note is not shown either.
    if (!MergeStudents(incoming, columns.Password >= 0 || ADialog.GeneratePINsChosen(),
                       columns.ExtraTime >= 0))
        return;
    // Never silently: the rows the service would refuse are named once more after the import.
    if (!result.Refused.empty())
        Ui().ShowMessage(this, mkWarning, TUiServices::DefaultTitle(),
                         (result.Refused.size() == 1
                              ? tr("1 row of the list was left out:")
                              : tr("%1 rows of the list were left out:").arg(result.Refused.size())) +
                             QStringLiteral("\n\n") + TClassListImport::RefusedText(result.Refused, 12));
}

// Copies the other event's IDs and passwords. Extra time stays untouched.
void TframeEventStudents::actCloneFromEventExecute() {
    if (!FEvent || !FEventFetcher)
        return;
    const std::unique_ptr<TDO_Event> other = FEventFetcher(this);
    if (other)
        MergeStudents(other->Students().Entries(), true);
}

// Returns false only when the user declines the overwrite prompt. An unbound event or an empty
// import counts as done. IDs are compared case-folded, so "AB12" in the import updates an existing
// "ab12".
bool TframeEventStudents::MergeStudents(const TDO_Event_StudentEntries &AIncoming, bool ACopyPasswords,
                                        bool ACopyExtraTime) {
    if (!FEvent || AIncoming.empty())
        return true;
    TDO_Event_StudentList &students = FEvent->Students();
    // The first student with each ID (as FindEntry finds it), by case-folded ID, so a large import stays
    // linear.
    QHash<QString, TDO_Event_StudentEntry *> byID;
    // Only the first existing entry for each folded ID is kept, so later duplicates in the list
    // are never targeted.
    byID.reserve(students.Count() + qsizetype(AIncoming.size()));
    for (const auto &e : students.Entries()) {
        const QString key = e->ID().toCaseFolded();
        if (!byID.contains(key))
            byID.insert(key, e.get());
    }

    if (ACopyPasswords || ACopyExtraTime) {
        QStringList overwritten;
        QSet<const TDO_Event_StudentEntry *> listed;
        for (const auto &in : AIncoming) {
            TDO_Event_StudentEntry *existing = byID.value(in->ID().toCaseFolded(), nullptr);
            // A password counts as lost whenever the existing one is non-empty, even if the
            // incoming one is equal. Extra time counts only when the existing value is non-zero
            // and differs.
            const bool loses =
                existing && ((ACopyPasswords && !existing->Password().isEmpty()) ||
                             (ACopyExtraTime && existing->Accomodation_Time_InMinutes() != 0 &&
                              existing->Accomodation_Time_InMinutes() != in->Accomodation_Time_InMinutes()));
            // Each existing student is listed once, even if the import names it several times.
            if (loses && !listed.contains(existing)) {
                listed.insert(existing);
                overwritten.append(existing->ID());
            }
        }
        if (!overwritten.isEmpty()) {
            std::sort(overwritten.begin(), overwritten.end(), [](const QString &L, const QString &R) {
                return L.compare(R, Qt::CaseInsensitive) < 0;
            });
            QString text = tr("The following IDs already exist and \nhave data which will be overwritten:") +
                           QStringLiteral("\n\n");
            // At most four IDs are shown. For example, 6 overwritten IDs show 4 names and "... (2
            // more)".
            for (qsizetype i = 0; i < std::min<qsizetype>(4, overwritten.size()); ++i)
                text += overwritten.at(i) + QLatin1Char('\n');
            if (overwritten.size() > 4)
                text += tr("... (%1 more)").arg(overwritten.size() - 4) + QLatin1Char('\n');
            text += QLatin1Char('\n') + tr("Proceed?");
            if (!Ui().AskYesNo(this, TUiServices::DefaultTitle(), text, true))
                return false;
        }
    }

    // Empty IDs are skipped. Unknown IDs become new entries carrying only the ID plus whatever is
    // copied below.
    for (const auto &in : AIncoming) {
        if (in->ID().isEmpty())
            continue;
        const QString key = in->ID().toCaseFolded();
        TDO_Event_StudentEntry *target = byID.value(key, nullptr);
        if (!target) {
            auto entry = std::make_unique<TDO_Event_StudentEntry>();
            entry->SetID(in->ID());
            target = entry.get();
            students.AddEntry(std::move(entry));
            // Added to the map, so a repeat of this ID later in the same import updates this entry
            // instead of adding a second one, and its values win.
            byID.insert(key, target);
        }
        if (ACopyPasswords)
            target->SetPassword(in->Password());
        if (ACopyExtraTime)
            target->SetAccomodation_Time_InMinutes(in->Accomodation_Time_InMinutes());
    }
    // Rebuild re-reads the list and sizes the columns for the new rows before listeners hear of
    // the change.
    Rebuild();
    emit StudentsChanged();
    return true;
}

QString TframeEventStudents::Text_DuplicatesQuestion(int ACount) {
    // English has two forms; no translation catalogue is loaded, so "%n" alone would read "1 ... entries".
    if (ACount == 1)
        return tr("Data contains 1 duplicate entry\n(which will be ignored).\n\nProceed?");
    return tr("Data contains %1 duplicate entries\n(which will be ignored).\n\nProceed?").arg(ACount);
}

// Exports every row the model holds, in the model's order. Time columns are marked so they are
// written in the export time zone. The XML list element, title and file name are all built from
// the event ID, and the file name ends in a time stamp.
void TframeEventStudents::actExportExecute() {
    if (!FEvent)
        return;
    TGridExportTable table;
    table.Headings = FModel->ExportHeadings();
    table.TimeColumns = FModel->ExportTimeColumns();
    table.TimeZone = TTimeText::ExportZone();
    const int rows = FModel->rowCount();
    table.Rows.reserve(rows);
    for (int r = 0; r < rows; ++r)
        table.Rows.append(FModel->ExportRow(r));
    table.XmlListElement = QStringLiteral("students_") + FEvent->ID();
    table.Title = tr("Tavix %1 Students").arg(FEvent->ID());
    TGridExport::Execute(this, table,
                         QStringLiteral("Tavix ") + FEvent->ID() + QStringLiteral(" Students ") +
                             TGridExport::TimeStamp(),
                         cqWhenNeeded);
}
