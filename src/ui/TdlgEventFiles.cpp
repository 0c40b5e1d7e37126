/*
 * Shows one event's uploaded answer files in a checkable table, with the event's header details,
 * counts of students by progress, and a download of the ticked files into a folder the user picks.
 * The constructor builds the whole form, the actions and the shared right-click menu; Prepare (or
 * Execute) copies the given event into the dialog's own event object, which the model then reads.
 * Refresh runs a network agent and, on success, replaces that copy; the model is detached before
 * each replacement and reattached by FillAll. Whether the dialog is busy comes from the pending
 * agent or the running download, and SetBusy re-derives every button's text and enablement through
 * UpdateSelection and UpdateActions. The check handlers test their own action's enabled state, so
 * the buttons, the header checkbox and the menu all follow one rule.
 */
#include "TdlgEventFiles.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "flow/TFlowAgent.h"
#include "flow/TFlow_Download.h"
#include "net/TAgent_Client_Event.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TCheckHeaderView.h"
#include "ui/TElidedLabel.h"
#include "ui/TEventFilesModel.h"
#include "ui/TGridExport.h"
#include "ui/TKeyboardAccess.h"
#include "ui/TTransferProgress.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgAccommodationPINPrompt.h"
#include "ui/TdlgEventFiles_Students.h"
#include "util/TLocaleText.h"
#include "util/TTimeText.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The header's moments: the short form; empty when unset.
QString HeaderMoment(TDateTime AUTC) { return TLocaleText::Short(AUTC); }

// The "list fetched" line names the second.
QString MomentWithZone(TDateTime AUTC) { return TLocaleText::Long(AUTC); }

// At most this many failed files are named one by one in the completion message.
constexpr int MaxFailuresListed = 20;

} // namespace

// FEvent starts as an empty event rather than null, because SetBusy(false) at the end of the
// constructor already reads it through UpdateActions, before any Prepare.
TdlgEventFiles::TdlgEventFiles(QWidget *AParent)
    : QDialog(AParent), FEvent(std::make_unique<TDO_Event_WithUploadedList>()) {
    setObjectName(QStringLiteral("dlgEventFiles"));
    // The download flow is created once and owned by the dialog; its Progress signal feeds the
    // transfer panel and its Finished signal produces the completion message.
    FDownload = new TFlow_Download(this);
    connect(FDownload, &TFlow_Download::Progress, this, &TdlgEventFiles::DownloadProgress);
    connect(FDownload, &TFlow_Download::Finished, this, &TdlgEventFiles::DownloadCompleted);
    setWindowTitle(tr("Download Files"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    // Header band: name of the program, caption and the customer's branding.
    QGridLayout *bandLayout = nullptr;
    // CreateHeaderBand hands back the band's grid through the out-parameter; the addWidget calls
    // below rely on it being set.
    auto *band = TUiStyle::CreateHeaderBand(this, QMargins(14, 10, 14, 8), &bandLayout);
    auto *logo = TUiStyle::CreateHeaderLabel(tr("Tavix"), band, 1.8, true);
    auto *title = TUiStyle::CreateHeaderLabel(tr("Download Files"), band, 1.5, true);
    title->setAlignment(Qt::AlignCenter);
    auto *maker = TUiStyle::CreateHeaderLabel(tr("by Tavix"), band, 0.8, false, TUiColor::HeaderMakerText);
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rectBrand = new TBrandingStrip(band);
    rectBrand->setObjectName(QStringLiteral("rectBrand"));
    bandLayout->addWidget(logo, 0, 0);
    bandLayout->addWidget(title, 0, 1);
    bandLayout->addWidget(maker, 0, 2);
    bandLayout->addWidget(rectBrand, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    // Only the title's column stretches, so the logo and the maker keep their natural widths at
    // the two ends of the band.
    bandLayout->setColumnStretch(1, 1);

    // The event: code, name, question window, time limit, and when this list was fetched.
    auto makeValue = [this](const char *AName, bool ABig = false) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(AName));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (ABig)
            TUiStyle::ScaleFont(label, 1.4, true);
        return label;
    };
    auto makeCaption = [this](const QString &AText) {
        auto *label = new QLabel(AText, this);
        TUiStyle::ScaleFont(label, 0.85);
        TUiStyle::SetTextColor(label, TUiColor::TextMuted);
        return label;
    };
    lblEventCode = makeValue("lblEventCode", true);
    // The name comes from outside: elided on one line, never widening the window nor pushing the list down.
    lblEventName = new TElidedLabel(this);
    lblEventName->setObjectName(QStringLiteral("lblEventName"));
    TUiStyle::ScaleFont(lblEventName, 1.4, true);
    lblOpen = makeValue("lblOpen");
    lblClose = makeValue("lblClose");
    lblLimit = makeValue("lblLimit");
    lblLimitTitle = makeCaption(tr("Time LIMIT"));
    lblLimitTitle->setObjectName(QStringLiteral("lblLimitTitle"));
    lblFetched = makeValue("lblFetched");
    lblFetched->setWordWrap(true);
    btnRefresh = new QPushButton(tr("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setAutoDefault(false);

    auto *info = new QGridLayout;
    info->setHorizontalSpacing(18);
    info->setVerticalSpacing(2);
    // Each caption labels its value for screen readers.
    auto captionOf = [&makeCaption](const QString &AText, QLabel *AValue) {
        QLabel *caption = makeCaption(AText);
        caption->setBuddy(AValue);
        return caption;
    };
    info->addWidget(captionOf(tr("Event Code"), lblEventCode), 0, 0);
    info->addWidget(lblEventCode, 1, 0);
    info->addWidget(captionOf(tr("Event"), lblEventName), 0, 1);
    info->addWidget(lblEventName, 1, 1);
    info->addWidget(captionOf(tr("Question OPEN"), lblOpen), 0, 2);
    info->addWidget(lblOpen, 1, 2);
    info->addWidget(captionOf(tr("Question CLOSE"), lblClose), 0, 3);
    info->addWidget(lblClose, 1, 3);
    // The limit's caption is a member, not built through captionOf, because FillHeader hides it
    // together with the value when the event has no limit.
    lblLimitTitle->setBuddy(lblLimit);
    info->addWidget(lblLimitTitle, 0, 4);
    info->addWidget(lblLimit, 1, 4);
    info->setColumnStretch(1, 1);

    auto *fetched = new QHBoxLayout;
    fetched->addWidget(lblFetched, 1);
    fetched->addWidget(btnRefresh);

    // Counts of students by progress; any of them opens the student activity list.
    pnlCounts = new QWidget(this);
    pnlCounts->setObjectName(QStringLiteral("pnlCounts"));
    auto *counts = new QGridLayout(pnlCounts);
    counts->setContentsMargins(0, 0, 0, 0);
    counts->setHorizontalSpacing(18);
    counts->setVerticalSpacing(0);
    // Each pair holds the address of the member pointer to fill; the loop writes the new number
    // label through it. The running column also indexes countNames, so both arrays must keep the
    // same order and length.
    const std::pair<QLabel **, QString> countLabels[] = {{&lblNotStarted, tr("Not started")},
                                                         {&lblStarted, tr("Started")},
                                                         {&lblSubmitted, tr("Submitted")},
                                                         {&lblTotal, tr("Total expected")}};
    const char *countNames[] = {"lblNotStarted", "lblStarted", "lblSubmitted", "lblTotal"};
    int column = 0;
    for (const auto &[target, text] : countLabels) {
        auto *caption = new QLabel(text, pnlCounts);
        auto *number = new QLabel(pnlCounts);
        number->setObjectName(QLatin1String(countNames[column]));
        caption->setBuddy(number);
        TUiStyle::ScaleFont(number, 1.5, true);
        // Both the caption and the number get the event filter, so a click on either opens the
        // activity list; eventFilter recognises them by their parent pnlCounts.
        for (QLabel *label : {caption, number}) {
            label->setAlignment(Qt::AlignCenter);
            label->setCursor(Qt::PointingHandCursor);
            label->setToolTip(tr("Show the students' activity"));
            label->installEventFilter(this);
        }
        counts->addWidget(number, 0, column);
        counts->addWidget(caption, 1, column);
        *target = number;
        ++column;
    }
    // The empty column after the last count takes the spare width, keeping the counts packed to
    // the left.
    counts->setColumnStretch(column, 1);

    // Selection shortcuts.
    btnCheckAll = new QPushButton(this);
    btnCheckAll->setObjectName(QStringLiteral("btnCheckAll"));
    btnCheckOnTime = new QPushButton(this);
    btnCheckOnTime->setObjectName(QStringLiteral("btnCheckOnTime"));
    btnCheckLate = new QPushButton(this);
    btnCheckLate->setObjectName(QStringLiteral("btnCheckLate"));
    auto *select = new QHBoxLayout;
    select->setSpacing(6);
    select->addWidget(new QLabel(tr("Select:"), this));
    for (QPushButton *button : {btnCheckAll, btnCheckOnTime, btnCheckLate}) {
        button->setAutoDefault(false);
        select->addWidget(button);
    }
    select->addStretch(1);
    // The grid's whole menu from a button, for those who do not right-click.
    btnMore = new QPushButton(tr("More..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setAccessibleName(tr("More options for the answer files"));
    btnMore->setAutoDefault(false);
    select->addWidget(btnMore);

    // The list.
    FModel = new TEventFilesModel(this);
    gridUploads = new QTableView(this);
    gridUploads->setObjectName(QStringLiteral("gridUploads"));
    FHeader = new TCheckHeaderView(gridUploads);
    // With nothing ticked the header box is unchecked; with every row ticked it is checked;
    // otherwise partial, e.g. 3 of 5 gives PartiallyChecked. An empty list hits the first test and
    // shows unchecked.
    FHeader->SetStateSource([this] {
        const int checked = FModel->CheckedCount();
        if (checked == 0)
            return Qt::Unchecked;
        return checked == FModel->rowCount() ? Qt::Checked : Qt::PartiallyChecked;
    });
    gridUploads->setHorizontalHeader(FHeader);
    gridUploads->setModel(FModel);
    gridUploads->verticalHeader()->hide();
    // Rows get one fixed height, the font's height plus 8 pixels, so they never resize to content.
    gridUploads->verticalHeader()->setDefaultSectionSize(gridUploads->fontMetrics().height() + 8);
    gridUploads->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridUploads->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridUploads->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridUploads->setAlternatingRowColors(true);
    gridUploads->setWordWrap(false);
    // CustomContextMenu makes the grid emit customContextMenuRequested, which is connected below
    // to pop up FMenu.
    gridUploads->setContextMenuPolicy(Qt::CustomContextMenu);
    FHeader->setStretchLastSection(true);
    FHeader->setHighlightSections(false);
    gridUploads->setMinimumSize(620, 200);
    TKeyboardAccess::SetupGrid(gridUploads, tr("Answer files"));
    lblHint =
        new QLabel(tr("Right-click any cell, press the Menu key or \"More...\" for more options."), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    TUiStyle::SetTextColor(lblHint, TUiColor::TextMuted);

    // Download, progress and close.
    aniBusy = new TBusyIndicator(this);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(true);
    btnDownload = new QPushButton(this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setMinimumWidth(180);
    btnDownload->setAutoDefault(false);
    TUiStyle::SetButtonFace(btnDownload, TUiColor::ActionBlue);
    // Blue behind the button while it can be pressed, grey otherwise.
    auto *downloadBacking = TUiStyle::CreateBacking(btnDownload, this, QStringLiteral("pnlDownload"));
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(aniBusy);
    bottom->addWidget(barProgress, 1);
    // The plain bar and the transfer panel share the bottom row: SetBusy shows the bar while busy,
    // and btnDownloadClick hides it again in favour of the panel.
    pnlTransfer = new TTransferProgress(this);
    bottom->addWidget(pnlTransfer, 1);
    bottom->addStretch(0);
    bottom->addWidget(downloadBacking);
    bottom->addWidget(btnClose);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 10, 16, 14);
    body->setSpacing(8);
    body->addLayout(info);
    body->addLayout(fetched);
    body->addWidget(pnlCounts);
    body->addLayout(select);
    body->addWidget(gridUploads, 1);
    body->addWidget(lblHint);
    body->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);

    // Actions, in the order of the right-click menu.
    auto makeAction = [this](QAction *&AAction, const char *AName, const QString &AText,
                             void (TdlgEventFiles::*ASlot)()) {
        AAction = new QAction(AText, this);
        AAction->setObjectName(QLatin1String(AName));
        connect(AAction, &QAction::triggered, this, ASlot);
    };
    makeAction(actRefresh, "actRefresh", tr("Refresh..."), &TdlgEventFiles::actRefreshExecute);
    makeAction(actCheckAll, "actCheckAll", tr("Check All"), &TdlgEventFiles::actCheckAllExecute);
    makeAction(actCheckOnTime, "actCheckOnTime", tr("Check On-Time"), &TdlgEventFiles::actCheckOnTimeExecute);
    makeAction(actCheckLate, "actCheckLate", tr("Check Late"), &TdlgEventFiles::actCheckLateExecute);
    makeAction(actCheckUnstarted, "actCheckUnstarted", tr("Check \"Unstarted\""),
               &TdlgEventFiles::actCheckUnstartedExecute);
    makeAction(actUncheckAll, "actUncheckAll", tr("Uncheck All"), &TdlgEventFiles::actUncheckAllExecute);
    makeAction(actShowAccomm, "actShowAccomm", tr("Show Accommodations..."),
               &TdlgEventFiles::actShowAccommExecute);
    makeAction(actHideAccomm, "actHideAccomm", tr("Hide Accommodations"),
               &TdlgEventFiles::actHideAccommExecute);
    makeAction(actExport, "actExport", tr("Export..."), &TdlgEventFiles::actExportExecute);
    makeAction(actStudentStatus, "actStudentStatus", tr("Student Status..."),
               &TdlgEventFiles::actStudentStatusExecute);
    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("mnuGrid"));
    FMenu->addAction(actRefresh);
    FMenu->addSeparator();
    FMenu->addActions({actCheckAll, actCheckOnTime, actCheckLate, actCheckUnstarted, actUncheckAll});
    FMenu->addSeparator();
    FMenu->addActions({actShowAccomm, actHideAccomm});
    FMenu->addSeparator();
    FMenu->addAction(actExport);
    FMenu->addSeparator();
    FMenu->addAction(actStudentStatus);

    connect(gridUploads, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { ContextMenu()->popup(gridUploads->viewport()->mapToGlobal(APos)); });
    connect(FHeader, &TCheckHeaderView::CheckBoxClicked, this,
            [this](bool AChecked) { AChecked ? actCheckAllExecute() : actUncheckAllExecute(); });
    // Every change of the ticks refreshes the counts on the buttons, the download button and the
    // header box.
    connect(FModel, &TEventFilesModel::ChecksChanged, this, &TdlgEventFiles::UpdateSelection);
    connect(btnCheckAll, &QPushButton::clicked, this, &TdlgEventFiles::actCheckAllExecute);
    connect(btnCheckOnTime, &QPushButton::clicked, this, &TdlgEventFiles::actCheckOnTimeExecute);
    connect(btnCheckLate, &QPushButton::clicked, this, &TdlgEventFiles::actCheckLateExecute);
    connect(btnRefresh, &QPushButton::clicked, this, &TdlgEventFiles::actRefreshExecute);
    connect(btnMore, &QPushButton::clicked, this,
            [this] { ContextMenu()->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height()))); });
    connect(btnDownload, &QPushButton::clicked, this, &TdlgEventFiles::btnDownloadClick);
    // Closing goes through reject and therefore through the done override, which stops any running
    // work.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs UpdateSelection against the still-empty event, so the buttons get their texts and their
    // disabled state before Prepare.
    SetBusy(false);
    resize(860, 620);
}

// Work is stopped first so no completion reaches a dialog being destroyed. FEvent is a member and
// is destroyed before the base class deletes child objects such as the model, so the model is
// detached from it here.
TdlgEventFiles::~TdlgEventFiles() {
    CancelAgent();
    FModel->SetEvent(nullptr);
}

// Only a pointer to the configuration is kept: the caller must keep it alive for as long as
// refresh, download or the student list may run. Each Prepare resets accommodations to hidden, so
// the PIN is asked for again.
void TdlgEventFiles::Prepare(const TDO_ClientConfig &AClientConfig,
                             const TDO_Event_WithUploadedList &AEvent) {
    FClientConfig = &AClientConfig;
    rectBrand->SetStrip(QColor::fromRgba(AClientConfig.Brand().Rect_FillColor()),
                        QColor::fromRgba(AClientConfig.Brand().Rect_StrokeColor()),
                        QColor::fromRgba(AClientConfig.Brand().Label_ForeColor()),
                        AClientConfig.Brand().Label_Text());
    // The model must not read the event while Duplicate rewrites it; FillAll reattaches it
    // afterwards.
    FModel->SetEvent(nullptr);
    FEvent->Duplicate(AEvent);
    // The caller has just fetched the event.
    FListFetchedUTC = TClock::NowUTC();
    FAccommMode = amHide;
    FModel->SetShowAccommodations(false);
    FillAll();
    SetBusy(false);
}

// Returns exec's result; as Close calls reject, that is normally QDialog::Rejected.
int TdlgEventFiles::Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event_WithUploadedList &AEvent) {
    Prepare(AClientConfig, AEvent);
    return exec();
}

// The model gets the event first, because the column widths and the selection texts below are read
// from it.
void TdlgEventFiles::FillAll() {
    FModel->SetEvent(FEvent.get());
    ResizeColumns();
    FillHeader();
    FillCounts();
    UpdateSelection();
}

void TdlgEventFiles::FillHeader() {
    lblEventCode->setText(FEvent->ID_Pretty());
    lblEventName->SetFullText(FEvent->Name());
    lblOpen->setText(HeaderMoment(FEvent->Covid19().AvailabilityStartUTC()));
    lblClose->setText(HeaderMoment(FEvent->Covid19().AvailabilityStopUTC()));
    // A limit of zero or less hides both the value and its caption.
    const int limit = FEvent->Covid19().DurationLimit_InMinutes();
    lblLimit->setText(limit > 0 ? tr("%1 (minutes)").arg(limit) : QString());
    lblLimit->setVisible(limit > 0);
    lblLimitTitle->setVisible(limit > 0);
    lblFetched->setText(
        tr("List fetched %1. Times are local (%2).")
            .arg(MomentWithZone(FListFetchedUTC), QString::fromUtf8(QTimeZone::systemTimeZoneId())));
}

// Students without an upload count as started when their check-out moment is positive, otherwise
// as not started. Example: 4 uploads and 6 students without one, 2 of them checked out, gives Not
// started 4, Started 2, Submitted 4, Total 10.
void TdlgEventFiles::FillCounts() {
    int notStarted = 0;
    int started = 0;
    for (const auto &student : FEvent->Students_WithoutAnUpload())
        (student->CheckedOutUTC().MSecs() > 0 ? started : notStarted) += 1;
    const int submitted = int(FEvent->Students_WhoHaveUploaded().size());
    lblNotStarted->setText(QString::number(notStarted));
    lblStarted->setText(QString::number(started));
    lblSubmitted->setText(QString::number(submitted));
    lblTotal->setText(QString::number(submitted + int(FEvent->Students_WithoutAnUpload().size())));
    // With no students the whole counts panel is hidden.
    pnlCounts->setVisible(FEvent->HasStudents());
}

void TdlgEventFiles::ResizeColumns() {
    // Widths from the titles and a sample of rows: measuring every row of a long list would stall the dialog.
    const QFontMetrics metrics(gridUploads->font());
    const QFontMetrics titleMetrics(FHeader->font());
    const int sample = qMin(FModel->rowCount(), 200);
    // Column 0 gets a fixed 30 pixels and is not measured.
    FHeader->resizeSection(0, 30);
    for (int col = 1; col < FModel->columnCount(); ++col) {
        // Each column starts at its title width plus 16 and widens to the widest sampled cell plus
        // 12, capped at 320. Example: a title of 80 px gives 96; a 150 px cell raises it to 162; a
        // 400 px cell is cut to 320.
        int width = titleMetrics.horizontalAdvance(FModel->ColumnTitle(col)) + 16;
        for (int row = 0; row < sample; ++row)
            width = qMax(width, metrics.horizontalAdvance(FModel->CellText(row, col)) + 12);
        FHeader->resizeSection(col, qMin(width, 320));
    }
}

void TdlgEventFiles::UpdateSelection() {
    const int checked = FModel->CheckedCount();
    btnCheckAll->setText(tr("ALL (%1)").arg(FModel->rowCount()));
    btnCheckOnTime->setText(tr("ON-TIME (%1)").arg(FModel->OnTimeCount()));
    btnCheckLate->setText(tr("LATE (%1)").arg(FModel->LateCount()));
    // Example texts: 0 ticked gives "Select files", 1 gives the singular form, 7 gives "Download 7
    // Files".
    if (checked == 0)
        btnDownload->setText(tr("Select files"));
    else if (checked == 1)
        btnDownload->setText(tr("Download 1 File"));
    else
        btnDownload->setText(tr("Download %1 Files").arg(checked));
    // Download needs at least one tick and no refresh or download in progress.
    const bool enabled = checked > 0 && !IsBusy();
    btnDownload->setEnabled(enabled);
    FHeader->UpdateCheckBox();
    UpdateActions();
}

void TdlgEventFiles::UpdateActions() {
    const bool idle = !IsBusy();
    // The check actions need an idle dialog and at least one row; refresh only needs an idle
    // dialog.
    const bool canCheck = idle && FModel->rowCount() > 0;
    actRefresh->setEnabled(idle);
    btnRefresh->setEnabled(idle);
    for (QAction *action : {actCheckAll, actCheckOnTime, actCheckLate, actCheckUnstarted, actUncheckAll})
        action->setEnabled(canCheck);
    for (QPushButton *button : {btnCheckAll, btnCheckOnTime, btnCheckLate})
        button->setEnabled(canCheck);
    // Offered only for an event that has accommodations at all.
    const bool canShow = FAccommMode == amHide && !FEvent->AccommPIN().isEmpty();
    // Show and Hide are each visible only in the opposite mode, so the menu offers exactly one of
    // them.
    actShowAccomm->setVisible(canShow);
    actShowAccomm->setEnabled(canShow);
    actHideAccomm->setVisible(FAccommMode == amShow);
    actHideAccomm->setEnabled(FAccommMode == amShow);
    actStudentStatus->setEnabled(FEvent->HasStudents());
}

// States are refreshed before every popup, since the mode, the rows or the busy state may have
// changed since the last one.
QMenu *TdlgEventFiles::ContextMenu() {
    UpdateActions();
    return FMenu;
}

bool TdlgEventFiles::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // A left-button release on any child of the counts panel opens the activity list and is
    // consumed; every other event goes on to the base class.
    if (AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton && AWatched->parent() == pnlCounts) {
        actStudentStatusExecute();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Each check handler tests its own action first, so a button or the header box does nothing while
// the actions are disabled. A null predicate ticks every row.
void TdlgEventFiles::actCheckAllExecute() {
    if (actCheckAll->isEnabled())
        FModel->CheckWhere(nullptr);
}

void TdlgEventFiles::actUncheckAllExecute() {
    if (actUncheckAll->isEnabled())
        FModel->UncheckAll();
}

void TdlgEventFiles::actCheckOnTimeExecute() {
    if (actCheckOnTime->isEnabled())
        FModel->CheckWhere([](const TDO_UploadedFile &AEntry) { return !AEntry.IsLate(); });
}

void TdlgEventFiles::actCheckLateExecute() {
    if (actCheckLate->isEnabled())
        FModel->CheckWhere([](const TDO_UploadedFile &AEntry) { return AEntry.IsLate(); });
}

void TdlgEventFiles::actCheckUnstartedExecute() {
    if (actCheckUnstarted->isEnabled())
        FModel->CheckWhere([](const TDO_UploadedFile &AEntry) { return AEntry.IsNOTStarted(); });
}

void TdlgEventFiles::SetAccommMode(TAccommMode AMode) {
    // Switching to the same mode does nothing; otherwise the model changes the accommodation
    // columns, so the widths are measured again.
    if (AMode == FAccommMode)
        return;
    FAccommMode = AMode;
    FModel->SetShowAccommodations(AMode == amShow);
    ResizeColumns();
    UpdateActions();
}

void TdlgEventFiles::actShowAccommExecute() {
    if (FAccommMode == amShow)
        return;
    // An empty PIN marks an event without accommodations.
    if (FEvent->AccommPIN().isEmpty()) {
        Ui().ShowError(this, tr("This event does not support accommodations."));
        return;
    }
    TdlgAccommodationPINPrompt prompt(this);
    // Cancelling the prompt leaves the mode unchanged; the entered PIN must equal the event's
    // exactly.
    if (!prompt.Execute())
        return;
    if (prompt.AccommodationPIN() != FEvent->AccommPIN()) {
        Ui().ShowError(this, tr("Invalid PIN"));
        return;
    }
    SetAccommMode(amShow);
}

void TdlgEventFiles::actHideAccommExecute() { SetAccommMode(amHide); }

void TdlgEventFiles::actStudentStatusExecute() {
    // Needs students and a configuration; the student list shows accommodations only if this
    // dialog currently does.
    if (!FEvent->HasStudents() || !FClientConfig)
        return;
    TdlgEventFiles_Students dlg(this);
    dlg.Execute(*FClientConfig, *FEvent, FAccommMode == amShow);
}

QString TdlgEventFiles::ProposedExportName() const {
    // E.g. "Tavix <event ID> Files <time stamp>".
    return QStringLiteral("Tavix %1 Files %2").arg(FEvent->ID(), TGridExport::TimeStamp());
}

TGridExportTable TdlgEventFiles::ExportTable() const {
    TGridExportTable table;
    table.XmlListElement = QStringLiteral("uploaded_") + FEvent->ID();
    table.Title = tr("Uploaded files of %1").arg(FEvent->ID_Pretty());
    // Column 0 is left out, as in ResizeColumns. TimeColumns records the position in Headings, not
    // the model column: if model column 2 is a time column, Headings holds one entry at that
    // point, so 1 is recorded.
    for (int col = 1; col < FModel->columnCount(); ++col) {
        if (FModel->IsTimeColumn(col))
            table.TimeColumns.append(table.Headings.size());
        table.Headings << FModel->ColumnTitle(col);
    }
    table.TimeZone = TTimeText::ExportZone();
    table.Rows.reserve(FModel->rowCount());
    for (int row = 0; row < FModel->rowCount(); ++row) {
        QStringList cells;
        for (int col = 1; col < FModel->columnCount(); ++col)
            cells << FModel->ExportCellText(row, col);
        table.Rows.push_back(cells);
    }
    return table;
}

bool TdlgEventFiles::ExportTo(const QString &AFilename, QString &AError) const {
    // Returns Save's result with its error text in AError; same table and quoting as the
    // interactive export.
    return TGridExport::Save(ExportTable(), AFilename, cqAlways, &AError);
}

void TdlgEventFiles::actExportExecute() {
    // The download list puts every value in double quotes.
    TGridExport::Execute(this, ExportTable(), ProposedExportName(), cqAlways);
}

// ---------------------------------------------------------------------------------------------------------------
// Agents

void TdlgEventFiles::SetBusy(bool ABusy) {
    // The bar is reset to an empty 0..1 range and shown only while busy; leaving the busy state
    // finishes the transfer panel.
    FBusy = ABusy;
    aniBusy->SetBusy(ABusy);
    barProgress->setRange(0, 1);
    barProgress->setValue(0);
    barProgress->setVisible(ABusy);
    if (!ABusy)
        pnlTransfer->Finish();
    // Enablement is decided by IsBusy, which looks at the agent and the download, so SetBusy(true)
    // must come after they have started.
    UpdateSelection();
}

// Busy while an agent is held or the download flow reports it is running.
bool TdlgEventFiles::IsBusy() const { return !FAgent.isNull() || FDownload->IsRunning(); }

void TdlgEventFiles::CancelAgent() {
    // Abandon disconnects the completion and the download's progress before asking the thread to stop.
    TAgent_Client_Base::Abandon(FAgent);
    FDownload->Abandon();
}

void TdlgEventFiles::actRefreshExecute() {
    if (!FClientConfig)
        return;
    // Any earlier request is abandoned so only the newest completion is used.
    CancelAgent();
    TDO_Event_Request request;
    request.SetAction(TDO_Event_Request::raFetchWithUploadedList);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    // ID and password come from the event currently shown, trimmed of surrounding spaces.
    request.SetID(FEvent->ID().trimmed());
    request.SetPassword(FEvent->Password().trimmed());
    auto *agent = new TAgent_Client_Event(FClientConfig->ServerBaseURL(), request);
    // RefreshCompleted receives the finished agent; SetBusy follows so IsBusy already sees the
    // agent.
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { RefreshCompleted(&AAgent); });
    SetBusy(true);
}

void TdlgEventFiles::RefreshCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Event *>(ASender);
    // Completions from an agent other than the current one, e.g. one abandoned by a newer refresh,
    // are ignored.
    if (!agent || ASender != FAgent)
        return;
    // The agent is released before SetBusy so IsBusy turns false.
    FAgent.clear();
    // Success needs both a successful call and a returned event; on failure the old list and its
    // fetched time remain.
    const bool success = agent->Success() && agent->EventUL();
    if (success) {
        FModel->SetEvent(nullptr);
        FEvent->Duplicate(*agent->EventUL());
        FListFetchedUTC = TClock::NowUTC();
        FillAll();
    }
    SetBusy(false);
    if (!success) {
        // The list stays as it was; say so, and how old it is, rather than let it pass for current.
        const QString detail = TFlowAgent::FailureDetail(*agent);
        Ui().ShowError(
            this, tr("Unable to refresh the list of uploaded files."),
            tr("%1\nThe list shown is the one fetched %2.").arg(detail, MomentWithZone(FListFetchedUTC)));
    }
    // Emitted after either outcome, with the result.
    emit RefreshFinished(success);
}

void TdlgEventFiles::btnDownloadClick() {
    if (IsBusy() || !FClientConfig)
        return;
    const QString folder = Ui().GetExistingDirectory(this, tr("Select location for download"));
    // An empty folder means the user cancelled the picker.
    if (folder.isEmpty())
        return;
    CancelAgent();
    if (!QFileInfo(folder).isDir())
        return;
    // The model's ticked rows are the files to download; nothing ticked means nothing starts.
    const std::vector<const TDO_UploadedFile *> entries = FModel->CheckedEntries();
    if (entries.empty())
        return;
    if (!FDownload->Start(FClientConfig->ServerBaseURL(), folder, FEvent->Password(), entries))
        return; // the folder vanished or nothing is ticked: checked just above
    SetBusy(true);
    // The files, the bytes received and the time left stand in for the bare bar.
    barProgress->hide();
    pnlTransfer->Start();
    pnlTransfer->SetFiles(0, int(entries.size()));
}

void TdlgEventFiles::DownloadProgress(qint64 ABytesDone, qint64 ABytesTotal, int AFilesDone,
                                      int AFilesTotal) {
    // Progress is passed to the panel unchanged.
    pnlTransfer->SetBytes(ABytesDone, ABytesTotal);
    pnlTransfer->SetFiles(AFilesDone, AFilesTotal);
}

void TdlgEventFiles::DownloadCompleted() {
    // The busy state ends first so the buttons are usable again and the panel finished before the
    // question below blocks.
    SetBusy(false);

    const QString folder = QDir::toNativeSeparators(FDownload->Folder());
    const int saved = int(FDownload->Saved().size());
    QString text = saved == 1 ? tr("1 file saved to \"%1\"").arg(folder)
                              : tr("%1 files saved to \"%2\"").arg(saved).arg(folder);
    const auto &failures = FDownload->Failures();
    if (!failures.empty()) {
        // Every file that is missing from the folder, and why.
        text += QLatin1String("\n\n") + (failures.size() == 1
                                             ? tr("1 file could not be saved:")
                                             : tr("%1 files could not be saved:").arg(failures.size()));
        int listed = 0;
        for (const TDownloadFailure &failure : failures) {
            // The test counts before adding, so at most 20 failures are named. Example: 25
            // failures list 20 lines, then "... and 5 more."
            if (listed++ == MaxFailuresListed) {
                text +=
                    QLatin1Char('\n') + tr("... and %1 more.").arg(int(failures.size()) - MaxFailuresListed);
                break;
            }
            // The file name is added only when the failure's index points into the download's
            // entries; otherwise just the identifier and status are shown.
            const bool isEntry = failure.Index >= 0 && failure.Index < int(FDownload->Entries().size());
            const QString name =
                isEntry ? FDownload->Entries()[size_t(failure.Index)]->Filename() : QString();
            text += QLatin1Char('\n') +
                    (name.isEmpty() ? tr("%1: %2").arg(failure.Identifier, failure.StatusText)
                                    : tr("%1, %2: %3").arg(failure.Identifier, name, failure.StatusText));
        }
    }
    text += QLatin1String("\n\n") + tr("Open the folder?");
    if (Ui().AskYesNo(this, TUiServices::DefaultTitle(), text, true)) {
        // OpenFolder returns an empty text on success and an error text otherwise, which is then
        // shown.
        const QString failure = Ui().OpenFolder(FDownload->Folder());
        if (!failure.isEmpty())
            Ui().ShowMessage(this, mkError, TUiServices::DefaultTitle(), failure);
    }
    // Emitted whether or not files failed and whatever the answer to the question.
    emit DownloadFinished();
}

// Every way of closing passes here, so a running refresh or download is stopped and the busy state
// cleared before the dialog returns.
void TdlgEventFiles::done(int AResult) {
    CancelAgent();
    SetBusy(false);
    QDialog::done(AResult);
}
