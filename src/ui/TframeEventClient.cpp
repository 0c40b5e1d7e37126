/*
 * Runs the student side of an event: the student enters an event code, an identifier and a
 * four-digit disambiguator, the event is fetched from the service, its schedule and upload limits
 * are shown, and the student opens the question document and uploads an answer file. EnterState
 * rebuilds the view for one of four states (entry, waiting, open, closed), and StateOf picks
 * between the last three from the event's availability window. Fetches go through the agent held
 * in FAgent and end in EventCompleted. An upload first reads the file on a pool thread, where
 * FReadSerial lets stale reads be dropped, then hands a request to TFlow_Upload, whose outcome
 * ends in UploadSettled. SetBusy locks the inputs for the whole time a fetch, read or upload runs,
 * and most paths end by emitting RequestFinished.
 */
#include "TframeEventClient.h"

#include "crypto/THash_SHA256.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"
#include "flow/TFlowAgent.h"
#include "flow/TFlow_Upload.h"
#include "net/TAgent_Client_Event.h"
#include "ui/TBusyIndicator.h"
#include "ui/TTransferProgress.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TUploadLimits.h"
#include "ui/TdlgPasswordPrompt.h"
#include "ui/TdlgPaymentReceipt_UploadFile.h"
#include "ui/TfrmDocumentViewer.h"
#include "util/TTimeText.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// ---------------------------------------------------------------------------------------------------------------

TEventClientHelpPopup::TEventClientHelpPopup(const QString &AText, QWidget *AAnchor)
    : QLabel(AText, AAnchor, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Built as a frameless tool-tip window beside its anchor; WA_DeleteOnClose means every close,
    // whether by the timer, a click or the frame, also frees the popup.
    setObjectName(QStringLiteral("popHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWordWrap(true);
    setMargin(8);
    setFrameShape(QFrame::Box);
    // The width is fixed before adjustSize so the wrapped text's height is computed for 320
    // pixels.
    setFixedWidth(320);
    TUiStyle::SetBackground(this, TUiColor::HelpPopup);
    TUiStyle::SetTextColor(this, TUiColor::Text);
    adjustSize();
    // A tool-tip window is top-level, so it is placed in screen coordinates: 4 pixels right of the
    // anchor's top-right corner.
    move(AAnchor->mapToGlobal(QPoint(AAnchor->width() + 4, 0)));
    // The timer is tied to this object, so it is dropped if the popup is closed and deleted first.
    QTimer::singleShot(LifetimeMSecs, this, &QWidget::close);
}

// Any click on the popup dismisses it.
void TEventClientHelpPopup::mousePressEvent(QMouseEvent *) { close(); }

// ---------------------------------------------------------------------------------------------------------------

TframeEventClient::TframeEventClient(QWidget *AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("frameEventClient"));
    // The result comes back on the GUI thread through the watcher; AnswerFileRead then checks its
    // serial before trusting it.
    FReadWatcher = new QFutureWatcher<TAnswerFileRead>(this);
    connect(FReadWatcher, &QFutureWatcherBase::finished, this,
            [this] { AnswerFileRead(FReadWatcher->result()); });
    FTimeLeftTimer = new QTimer(this);
    // Well within a minute, so the minutes shown are never a whole minute behind.
    FTimeLeftTimer->setInterval(15000);
    connect(FTimeLeftTimer, &QTimer::timeout, this, &TframeEventClient::UpdateTimeLeft);
    FUploadFlow = new TFlow_Upload(this);
    // While the flow checks, its own status text replaces the busy row's "Connecting...".
    connect(FUploadFlow, &TFlow_Upload::CheckingStarted, this,
            [this](const QString &AText) { FBusyText->setText(AText); });
    connect(FUploadFlow, &TFlow_Upload::Settled, this, &TframeEventClient::UploadSettled);
    connect(FUploadFlow, &TFlow_Upload::Progress, this, [this](qint64 ADone, qint64 ATotal) {
        // Progress moves the transfer bar only while the upload is unconfirmed, so a late report
        // after the flow settles does not touch it.
        if (FUploadFlow->IsUnconfirmed())
            FTransfer->SetBytes(ADone, ATotal);
    });
    // EnterState touches nearly every control, so all of them must exist first.
    BuildControls();
    EnterState(vsEntry);
    // Stays hidden until Perform supplies a client configuration.
    setVisible(false);
}

TframeEventClient::~TframeEventClient() {
    // No completion may reach a destroyed frame.
    CancelRequest();
    FUploadFlow->Abandon();
    // Cuts the watcher's finished lambda, so a read still running on the pool cannot call
    // AnswerFileRead during teardown.
    FReadWatcher->disconnect(this);
    if (FHelp)
        FHelp->close();
}

QString TframeEventClient::Text_HelpStudentID() {
    return tr(
        "This could be your name, student ID, anonymous exam ID, or whatever identifier your instructor "
        "is expecting.");
}

QString TframeEventClient::Text_HelpProtectedInfo() {
    return tr(
        "Disambiguator: Can be any 4-digit number you'll easily remember. Your instructor may need this "
        "info to help identify you.");
}

void TframeEventClient::BuildControls() {
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(BuildEntry());
    layout->addWidget(BuildDetails());
    // BuildActions only creates the action widgets; they are placed here, in order, between the
    // details panel and the answer row.
    BuildActions();
    layout->addWidget(FGetQuestionBacking, 0, Qt::AlignLeft);
    layout->addWidget(FInstruction);
    layout->addWidget(BuildAnswerRow());
    layout->addWidget(FUploadAnswerBacking, 0, Qt::AlignLeft);
    layout->addWidget(FTryAgain, 0, Qt::AlignLeft);
    layout->addWidget(FBusyRow, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    ConnectControls();
    // Every push button made so far, including the help, Cancel and Try again buttons, gets the
    // frame as filter so Return presses it; a button created after this point is not covered.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
}

QLayout *TframeEventClient::BuildEntry() {
    // Each entry field is filtered by the frame, so typed characters pass through FilterTyped
    // first.
    auto makeEdit = [this](const char *AName) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(AName));
        edit->installEventFilter(this);
        return edit;
    };
    auto makeHelp = [this](const char *AName) {
        auto *button = new QPushButton(QStringLiteral("?"), this);
        button->setObjectName(QLatin1String(AName));
        button->setFixedWidth(28);
        // Not auto-default, so a focused button never becomes a default button; Return is handled
        // in eventFilter instead.
        button->setAutoDefault(false);
        return button;
    };

    FEventCode = makeEdit("edtEventCode");
    FStudentIDEdit = makeEdit("edtStudentID");
    FProtectedInfo = makeEdit("edtProtectedInfo");
    FProtectedInfo->setMaxLength(4);
    // The pattern accepts zero to four digits, so the field can also be emptied; FilterTyped
    // already drops non-digits before they reach it.
    FProtectedInfo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), FProtectedInfo));
    FProtectedInfo->setPlaceholderText(
        tr("Disambiguator: Your instructor may need this info to help identify you."));
    // The tooltip repeats the placeholder so the hint stays reachable once digits hide it.
    FProtectedInfo->setToolTip(FProtectedInfo->placeholderText());
    FHelpStudentID = makeHelp("btnHelpStudentID");
    FHelpProtectedInfo = makeHelp("btnHelpProtectedInfo");
    FEnter = new QPushButton(tr("Enter"), this);
    FEnter->setObjectName(QStringLiteral("btnEnter"));
    FEnter->setAutoDefault(false);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(tr("Event Code"), this), 0, 0);
    entry->addWidget(FEventCode, 0, 1);
    entry->addWidget(new QLabel(tr("Name or other ID"), this), 1, 0);
    entry->addWidget(FStudentIDEdit, 1, 1);
    entry->addWidget(FHelpStudentID, 1, 2);
    entry->addWidget(new QLabel(tr("Last 4 digits of phone"), this), 2, 0);
    entry->addWidget(FProtectedInfo, 2, 1);
    entry->addWidget(FHelpProtectedInfo, 2, 2);
    entry->addWidget(FEnter, 3, 1, Qt::AlignLeft);
    return entry;
}

QWidget *TframeEventClient::BuildDetails() {
    FDetails = new QWidget(this);
    FDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto makeValue = [this](const char *AName) {
        auto *label = new QLabel(FDetails);
        label->setObjectName(QLatin1String(AName));
        // Values come from the service, so they are shown literally and never rendered as markup.
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    FEventName = makeValue("lblEventNameValue");
    FQuestionOpen = makeValue("lblQuestionOpenValue");
    FQuestionClose = makeValue("lblQuestionCloseValue");
    FAnswerDue = makeValue("lblAnswerDueValue");
    FTimeLeft = makeValue("lblTimeLeft");
    FUploadLimits = makeValue("lblUploadLimitsValue");
    auto *details = new QFormLayout(FDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->addRow(tr("Event Name"), FEventName);
    details->addRow(tr("Question OPEN"), FQuestionOpen);
    details->addRow(tr("Question CLOSE"), FQuestionClose);
    details->addRow(tr("Answer DUE"), FAnswerDue);
    // The time-left row has no caption; UpdateTimeLeft hides it when no deadline applies.
    details->addRow(QString(), FTimeLeft);
    details->addRow(tr("Answer files"), FUploadLimits);
    return FDetails;
}

QWidget *TframeEventClient::BuildAnswerRow() {
    FAnswerRow = new QWidget(this);
    FAnswerRow->setObjectName(QStringLiteral("pnlAnswerFile"));
    FAnswerFileLabel = new QLabel(tr("Answer file"), FAnswerRow);
    FAnswerFileLabel->setObjectName(QStringLiteral("lblAnswerFile"));
    FAnswerFile = new QLineEdit(FAnswerRow);
    FAnswerFile->setObjectName(QStringLiteral("edtAnswerFile"));
    // The path is set only through the browse dialog; eventFilter also opens that dialog on a
    // double-click.
    FAnswerFile->setReadOnly(true);
    FAnswerFile->installEventFilter(this);
    FBrowseAnswerFile = new QPushButton(QStringLiteral("..."), FAnswerRow);
    FBrowseAnswerFile->setObjectName(QStringLiteral("btnBrowseAnswerFile"));
    FBrowseAnswerFile->setFixedWidth(36);
    FBrowseAnswerFile->setAutoDefault(false);
    auto *answerRow = new QHBoxLayout(FAnswerRow);
    answerRow->setContentsMargins(0, 0, 0, 0);
    answerRow->addWidget(FAnswerFileLabel);
    answerRow->addWidget(FAnswerFile, 1);
    answerRow->addWidget(FBrowseAnswerFile);
    return FAnswerRow;
}

void TframeEventClient::BuildActions() {
    FGetQuestion = new QPushButton(tr("Get Question"), this);
    FGetQuestion->setObjectName(QStringLiteral("btnGetQuestion"));
    // Visibility is later switched on the backing widget returned here, not on the button itself.
    FGetQuestionBacking = TUiStyle::CreateBacking(FGetQuestion, this, QStringLiteral("pnlGetQuestion"));
    FInstruction = new QLabel(this);
    FInstruction->setObjectName(QStringLiteral("lblInstruction"));
    FInstruction->setWordWrap(true);
    FUploadAnswer = new QPushButton(tr("Upload Answer"), this);
    FUploadAnswer->setObjectName(QStringLiteral("btnUploadAnswer"));
    FUploadAnswerBacking = TUiStyle::CreateBacking(FUploadAnswer, this, QStringLiteral("pnlUploadAnswer"));
    FTryAgain = new QPushButton(tr("Try again"), this);
    FTryAgain->setObjectName(QStringLiteral("btnTryAgain"));
    // Shown only after an upload that definitely was not submitted, in UploadSettled.
    FTryAgain->hide();
    FBusyRow = new QWidget(this);
    FBusyRow->setObjectName(QStringLiteral("pnlBusy"));
    FBusy = new TBusyIndicator(FBusyRow);
    FBusy->setObjectName(QStringLiteral("busyIndicator"));
    // The indicator stays drawn when stopped; SetBusy shows or hides the whole row instead.
    FBusy->SetHideWhenStopped(false);
    FBusyText = new QLabel(tr("Connecting..."), FBusyRow);
    FBusyText->setObjectName(QStringLiteral("lblBusy"));
    FTransfer = new TTransferProgress(FBusyRow);
    FCancelRequest = new QPushButton(tr("Cancel"), FBusyRow);
    FCancelRequest->setObjectName(QStringLiteral("btnCancelRequest"));
    FCancelRequest->setAutoDefault(false);
    auto *busyRow = new QHBoxLayout(FBusyRow);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->addWidget(FBusy);
    busyRow->addWidget(FBusyText);
    busyRow->addWidget(FTransfer, 1);
    busyRow->addWidget(FCancelRequest);
    FBusyRow->hide();
}

void TframeEventClient::ConnectControls() {
    connect(FEventCode, &QLineEdit::textChanged, this, &TframeEventClient::FieldChanged);
    connect(FStudentIDEdit, &QLineEdit::textChanged, this, &TframeEventClient::FieldChanged);
    connect(FProtectedInfo, &QLineEdit::textChanged, this, &TframeEventClient::FieldChanged);
    // A path change re-checks Upload separately, without touching the Enter button.
    connect(FAnswerFile, &QLineEdit::textChanged, this, &TframeEventClient::AnswerFileChanged);
    connect(FEnter, &QPushButton::clicked, this, &TframeEventClient::btnEnterClick);
    connect(FGetQuestion, &QPushButton::clicked, this, &TframeEventClient::btnGetQuestionClick);
    connect(FBrowseAnswerFile, &QPushButton::clicked, this, &TframeEventClient::btnBrowseAnswerFileClick);
    connect(FUploadAnswer, &QPushButton::clicked, this, &TframeEventClient::btnUploadAnswerClick);
    connect(FHelpStudentID, &QPushButton::clicked, this, &TframeEventClient::btnHelpStudentIDClick);
    connect(FHelpProtectedInfo, &QPushButton::clicked, this, &TframeEventClient::btnHelpProtectedInfoClick);
    connect(FCancelRequest, &QPushButton::clicked, this, &TframeEventClient::btnCancelRequestClick);
    connect(FTryAgain, &QPushButton::clicked, this, &TframeEventClient::btnTryAgainClick);
}

// ---------------------------------------------------------------------------------------------------------------
// Typing rules

QString TframeEventClient::FilterTyped(QObject *AField, const QString &AText) const {
    // Filters each character by field: the event code keeps A–Z and digits and upper-cases ASCII
    // letters, the identifier drops whitespace, the disambiguator keeps digits only, and any other
    // field passes text unchanged. Example: typing "ab-1" into the event code yields "AB1".
    QString result;
    for (QChar c : AText) {
        if (AField == FEventCode) {
            // Only ASCII a–z is mapped, so an accented letter is not upper-cased and is then
            // dropped by the next test.
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
            if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                result += c;
        } else if (AField == FStudentIDEdit) {
            if (!c.isSpace())
                result += c;
        } else if (AField == FProtectedInfo) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                result += c;
        } else {
            result += c;
        }
    }
    return result;
}

bool TframeEventClient::eventFilter(QObject *AWatched, QEvent *AEvent) {
    switch (AEvent->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // Return presses the focused button, as Space does; none of them is a dialog default.
        if (auto *button = qobject_cast<QPushButton *>(AWatched)) {
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers() == Qt::NoModifier) {
                if (button->isEnabled())
                    button->click();
                // Return is swallowed even when the button is disabled, so it never falls through
                // to the window.
                return true;
            }
            // Any other key on a button keeps its default handling, including Space.
            break;
        }
        // Past this point only the three entry fields are handled.
        if (AWatched != FEventCode && AWatched != FStudentIDEdit && AWatched != FProtectedInfo)
            break;
        // Return in any of the three entry fields presses "Enter", as the student expects once all
        // three are filled; the window has no default button that would do it otherwise.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (FEnter->isEnabled())
                FEnter->click();
            return true;
        }
        const QString text = key->text();
        // Only printable text without Ctrl, Alt or Meta is filtered, so shortcuts such as copy and
        // paste keep their default handling.
        if (text.isEmpty() || !text.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            break;
        const QString filtered = FilterTyped(AWatched, text);
        // Text that survives the filter unchanged falls through, so the line edit inserts it the
        // usual way.
        if (filtered == text)
            break;
        // Otherwise the filtered text is inserted directly and the key is consumed, even when
        // nothing is left: typing "a" in the event code inserts "A", and typing "-" inserts
        // nothing.
        if (!filtered.isEmpty())
            static_cast<QLineEdit *>(AWatched)->insert(filtered);
        return true;
    }
    case QEvent::FocusOut:
        // Skipped while EnterState rewrites the fields, since disabling the focused code field
        // there sends a focus-out that would rewrite the code again.
        if (AWatched == FEventCode && !FUpdatingUI)
            FEventCode->setText(TDO_Event::PrettifyID(FEventCode->text()));
        break;
    case QEvent::MouseButtonDblClick:
        // A double-click opens the browse dialog only while browsing is enabled, which SetBusy
        // turns off.
        if (AWatched == FAnswerFile && FBrowseAnswerFile->isEnabled()) {
            btnBrowseAnswerFileClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TframeEventClient::FieldChanged() {
    // EnterState sets several fields at once and calls UpdateEnterButton itself once it is done.
    if (FUpdatingUI)
        return;
    UpdateEnterButton();
}

void TframeEventClient::UpdateEnterButton() {
    // All three fields must be non-blank after trimming, so a field holding only spaces keeps
    // Enter off.
    FEnter->setEnabled(FEventCode->isEnabled() && !IsBusy() && !FEventCode->text().trimmed().isEmpty() &&
                       !FStudentIDEdit->text().trimmed().isEmpty() &&
                       !FProtectedInfo->text().trimmed().isEmpty());
}

void TframeEventClient::btnHelpStudentIDClick() { ShowHelp(FStudentIDEdit, Text_HelpStudentID()); }

void TframeEventClient::btnHelpProtectedInfoClick() { ShowHelp(FProtectedInfo, Text_HelpProtectedInfo()); }

void TframeEventClient::ShowHelp(QWidget *AAnchor, const QString &AText) {
    // One popup at a time: the previous one is closed, which also deletes it, before a new one is
    // shown.
    if (FHelp)
        FHelp->close();
    FHelp = new TEventClientHelpPopup(AText, AAnchor);
    FHelp->show();
}

// ---------------------------------------------------------------------------------------------------------------
// States

QString TframeEventClient::LocalTimeText(TDateTime AValueUTC) {
    // Times are held in UTC and turned into short local text relative to the current moment.
    return TTimeText::Short(AValueUTC, TClock::NowUTC());
}

TDateTime TframeEventClient::DueUTC(const TDO_Event &AEvent) {
    // Only these two modes can have a deadline; every other mode returns an unset time, which
    // hides the time-left row.
    switch (AEvent.LateCalculationMode()) {
    case TDO_Event::lcmAFTERAvailabilityStop:
    case TDO_Event::lcmLONGERthanDurationLimit:
        return AEvent.Covid19().SubmissionDeadlineUTC();
    default:
        return TDateTime();
    }
}

void TframeEventClient::UpdateTimeLeft() {
    const TDateTime due = DueUTC(FEvent);
    // Shown only when a deadline is set and an event is held; the timer is started only if idle,
    // so repeated calls do not restart its 15-second interval.
    const bool shown = due.IsSet() && FViewState != vsEntry;
    FTimeLeft->setText(shown ? TTimeText::TimeLeft(due, TClock::NowUTC()) : QString());
    FTimeLeft->setVisible(shown);
    if (shown && !FTimeLeftTimer->isActive())
        FTimeLeftTimer->start();
    else if (!shown)
        FTimeLeftTimer->stop();
}

QString TframeEventClient::AnswerDueText(const TDO_Event &AEvent) {
    const TDO_Event_Covid19 &settings = AEvent.Covid19();
    switch (AEvent.LateCalculationMode()) {
    case TDO_Event::lcmAFTERAvailabilityStop:
        return LocalTimeText(settings.SubmissionDeadlineUTC());
    case TDO_Event::lcmLONGERthanDurationLimit:
        if (settings.SubmissionDeadlineUTC().IsSet())
            return LocalTimeText(settings.SubmissionDeadlineUTC());
        {
            // The event a student holds carries only their own entry: their extra time is part of their
            // limit.
            int minutes = settings.DurationLimit_InMinutes();
            // Example: a 90-minute limit and 30 minutes of accommodation give "120 minutes after
            // getting question"; with zero or several entries, no extra time is added.
            if (AEvent.Students().Count() == 1)
                minutes += AEvent.Students().Entries().front()->Accomodation_Time_InMinutes();
            return tr("%1 minutes after getting question").arg(minutes);
        }
    default:
        // Other modes leave the due text empty.
        return QString();
    }
}

TframeEventClient::TViewState TframeEventClient::StateOf(const TDO_Event &AEvent) {
    // An unset end of the window is open-ended; compared as moments, so a clock change cannot move them.
    const TDateTime now = TClock::NowUTC();
    const TDateTime start = AEvent.Covid19().AvailabilityStartUTC();
    const TDateTime stop = AEvent.Covid19().AvailabilityStopUTC();
    // The comparisons are strict, so the window is open both at the exact start and at the exact
    // stop; only a moment after the stop reads as closed.
    if (start.IsSet() && now < start)
        return vsWaiting;
    if (stop.IsSet() && now > stop)
        return vsClosed;
    return vsOpen;
}

void TframeEventClient::EnterState(TViewState AState) {
    FViewState = AState;
    // Suppresses FieldChanged, AnswerFileChanged and the code reformatting while the fields are
    // rewritten below.
    FUpdatingUI = true;
    ++FReadSerial; // a pending answer-file read belongs to the state being left
    // Each state change drops a chosen answer file, so a path from an earlier event is never
    // uploaded to a new one.
    FAnswerFile->clear();
    ResetAnswerFileLabel();
    FUploadAnswer->setEnabled(false);
    FTryAgain->hide();
    if (AState == vsEntry) {
        // Entry forgets the event and the stored credentials, so the fields come up blank; the
        // other states refill them from the last successful fetch.
        FEvent.Initialize();
        FStudentID.clear();
        FStudentPassword.clear();
        FStudentProtectedInfo.clear();
    }
    FStudentIDEdit->setText(FStudentID);
    FProtectedInfo->setText(FStudentProtectedInfo);
    FEventCode->setText(FEvent.ID_Pretty());
    FEventName->setText(FEvent.Name());
    FQuestionOpen->setText(LocalTimeText(FEvent.Covid19().AvailabilityStartUTC()));
    FQuestionClose->setText(LocalTimeText(FEvent.Covid19().AvailabilityStopUTC()));
    FAnswerDue->setText(AnswerDueText(FEvent));
    // The limits are read before a file is chosen, so a student does not pick one that will be refused.
    FUploadLimits->setText(AState == vsEntry ? QString() : TUploadLimits::Describe(FEvent.Covid19()));
    UpdateTimeLeft();

    const bool entry = AState == vsEntry;
    // A closed event still takes answers; only the open state also offers Get Question.
    const bool uploadable = AState == vsClosed || AState == vsOpen;
    for (QWidget *field : {static_cast<QWidget *>(FEventCode), static_cast<QWidget *>(FStudentIDEdit),
                           static_cast<QWidget *>(FProtectedInfo), static_cast<QWidget *>(FHelpStudentID),
                           static_cast<QWidget *>(FHelpProtectedInfo)})
        field->setEnabled(entry);
    FDetails->setVisible(!entry);
    FInstruction->setVisible(!entry);
    FInstruction->setText(AState == vsWaiting ? tr("Return when this event is available.")
                                              : tr("Now write your answer. Return here to upload."));
    FGetQuestionBacking->setVisible(uploadable);
    FGetQuestion->setEnabled(AState == vsOpen);
    FGetQuestion->setText(AState == vsOpen ? tr("Get Question") : tr("Question Unavailable"));
    FAnswerRow->setVisible(uploadable);
    // Re-enabled here because HideEventActions and SetBusy may have left them off.
    FAnswerRow->setEnabled(true);
    FAnswerFile->setEnabled(true);
    FBrowseAnswerFile->setEnabled(true);
    FUploadAnswerBacking->setVisible(uploadable);
    FUpdatingUI = false;
    // Run only after the flag is cleared, because the FieldChanged calls it suppressed were
    // skipped.
    UpdateEnterButton();
    if (entry)
        FStudentIDEdit->setFocus();
    else if (AState == vsOpen)
        FGetQuestion->setFocus();
    else if (AState == vsClosed)
        FBrowseAnswerFile->setFocus();
}

void TframeEventClient::HideEventActions() {
    // Used after a failed or cancelled fetch, when no event is held; the next EnterState brings
    // the actions back.
    FGetQuestionBacking->setVisible(false);
    FInstruction->setVisible(false);
    FAnswerRow->setVisible(false);
    FUploadAnswerBacking->setVisible(false);
    FUploadAnswer->setEnabled(false);
}

void TframeEventClient::Perform(TDO_ClientConfig &AClientConfig) {
    // Keeps the caller's configuration by address, so it must outlive this frame's use of it; the
    // null checks elsewhere cover calls made before Perform.
    FClientConfig = &AClientConfig;
    EnterState(vsEntry);
    setVisible(true);
    FStudentIDEdit->setFocus();
}

bool TframeEventClient::IsBusy() const { return FBusy->IsBusy(); }

bool TframeEventClient::IsQuestionDocumentHeld() const {
    // Both the data and the name must be present; a fetch that excludes resources leaves them
    // empty, so Get Question then asks the service.
    return !FEvent.Covid19().ResourceFileData().isEmpty() && !FEvent.Covid19().ResourceFilename().isEmpty();
}

bool TframeEventClient::IsDocumentViewerOpen() const {
    // Any viewer still on screen counts, also one left open from an event no longer held.
    return FViewer && FViewer->isVisible();
}

void TframeEventClient::SetBusy(bool ABusy) {
    FBusy->SetBusy(ABusy);
    FBusyRow->setVisible(ABusy);
    if (ABusy) {
        // Once an answer is on its way it cannot be called back: abandoning it here would leave the
        // student not knowing whether it arrived, so only fetches and the file read can be cancelled.
        const bool uploading = FUploadFlow->IsUnconfirmed();
        // Fetches and the file read show "Connecting...", and keep a Cancel button.
        FBusyText->setText(uploading ? tr("Uploading...") : tr("Connecting..."));
        FCancelRequest->setVisible(!uploading);
        // Started only while hidden, so repeated SetBusy(true) calls during one upload do not
        // restart the bar.
        if (uploading && FTransfer->isHidden())
            FTransfer->Start();
    }
    // The bar ends when work stops or when the busy work is not an upload.
    if (!ABusy || !FUploadFlow->IsUnconfirmed())
        FTransfer->Finish();
    const bool idle = !ABusy;
    // Going idle enables every input, including the entry fields; Enter itself is still decided by
    // UpdateEnterButton below.
    for (QWidget *control : {static_cast<QWidget *>(FEventCode), static_cast<QWidget *>(FStudentIDEdit),
                             static_cast<QWidget *>(FProtectedInfo), static_cast<QWidget *>(FHelpStudentID),
                             static_cast<QWidget *>(FHelpProtectedInfo), static_cast<QWidget *>(FAnswerFile),
                             static_cast<QWidget *>(FBrowseAnswerFile)})
        control->setEnabled(idle);
    // Offered by the state, not by a held document: the first fetch leaves the document out, so a failed
    // upload would otherwise leave "Get Question" dead in an open event (and live in a closed one).
    FGetQuestion->setEnabled(idle && FViewState == vsOpen);
    // The size is not tested here; the click handler tests it on the file and again on the bytes
    // read.
    FUploadAnswer->setEnabled(idle && IsEventHeld() && CheckAnswerFile(false));
    UpdateEnterButton();
}

// ---------------------------------------------------------------------------------------------------------------
// Answer file

void TframeEventClient::ResetAnswerFileLabel() {
    FAnswerFileLabel->setText(tr("Answer file"));
    TUiStyle::SetTextColor(FAnswerFileLabel, TUiColor::Text);
}

qint64 TframeEventClient::AnswerFileLimit(const TDO_Event &AEvent) {
    // Zero or a negative value means the event sets no limit, so only the application cap applies;
    // otherwise the smaller of the two wins.
    const qint64 eventLimit = AEvent.Covid19().UploadByteLimit();
    return eventLimit > 0 ? qMin(eventLimit, MaxAnswerFileBytes) : MaxAnswerFileBytes;
}

QString TframeEventClient::AnswerFileTooLargeText(qint64 ALimitBytes, qint64 AFileBytes) {
    const qint64 kilobyte = TDO_Event_Covid19::BytesPerUploadKilobyte;
    // With a kilobyte of 1024 bytes: a 5,242,880-byte limit reads "5 MB", while a 1,500,000-byte
    // limit is not a whole MB and reads "1464 KB" (rounded down).
    const QString limit = ALimitBytes % (kilobyte * kilobyte) == 0
                              ? tr("%1 MB").arg(ALimitBytes / (kilobyte * kilobyte))
                              : tr("%1 KB").arg(ALimitBytes / kilobyte);
    // Rounded up, so a file just over the limit never reads as the limit itself.
    const QString size = tr("%1 KB").arg((AFileBytes + kilobyte - 1) / kilobyte);
    // Continuing that example, a 1,500,001-byte file gives (1,500,001 + 1023) / 1024 = 1465, so
    // the message reads "Maximum 1464 KB; this file is 1465 KB".
    return tr("Maximum %1; this file is %2").arg(limit, size);
}

void TframeEventClient::SetAnswerFileTooLarge(qint64 AFileBytes) {
    FAnswerFileLabel->setText(AnswerFileTooLargeText(AnswerFileLimit(FEvent), AFileBytes));
    // The label stays red until the next CheckAnswerFile resets it.
    TUiStyle::SetTextColor(FAnswerFileLabel, TUiColor::TextInvalid);
    FUploadAnswer->setEnabled(false);
}

bool TframeEventClient::CheckAnswerFile(bool ASizeTest) {
    // Reset first, so an earlier too-large notice clears on every check.
    ResetAnswerFileLabel();
    const QString path = FAnswerFile->text();
    const QFileInfo info(path);
    // False for an empty path, a path that is not a regular file (missing, or a directory), or a
    // blank identifier or disambiguator field; the fields are read as typed, not as stored.
    if (path.isEmpty() || !info.isFile() || FStudentIDEdit->text().trimmed().isEmpty() ||
        FProtectedInfo->text().trimmed().isEmpty())
        return false;
    if (ASizeTest && info.size() > AnswerFileLimit(FEvent)) {
        SetAnswerFileTooLarge(info.size());
        return false;
    }
    return true;
}

void TframeEventClient::AnswerFileChanged() {
    if (FUpdatingUI)
        return;
    // Size is left untested here, so a too-large file is only reported when Upload is pressed.
    FUploadAnswer->setEnabled(!IsBusy() && IsEventHeld() && CheckAnswerFile(false));
}

void TframeEventClient::btnBrowseAnswerFileClick() {
    QStringList patterns;
    // Example: extensions ".pdf" and ".docx" give "Document (*.pdf *.docx)"; when the event lists
    // none, the filter is "*".
    for (const QString &extension : FEvent.Covid19().UploadFileExtenstions())
        patterns << QStringLiteral("*") + extension;
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    const QString filter = tr("Document (%1)").arg(patterns.join(QLatin1Char(' ')));
    const QString path =
        Ui().GetOpenFileName(this, tr("Select File to Upload"), TUiServices::StartPath(), filter);
    // A cancelled dialog returns an empty path and changes nothing.
    if (!path.isEmpty()) {
        TUiServices::RememberChosen(path);
        FAnswerFile->setText(path);
    }
}

void TframeEventClient::btnUploadAnswerClick() {
    // Any failed check, including the size test, also turns Upload off.
    if (IsBusy() || !IsEventHeld() || !CheckAnswerFile(true)) {
        FUploadAnswer->setEnabled(false);
        return;
    }
    // The file is read on a pool thread (bounded by the limit) so a slow disk cannot freeze the window;
    // its size is checked again on what was actually read, as the file may have changed meanwhile.
    CancelRequest();
    SetBusy(true);
    FReading = true;
    FReadWatcher->setFuture(QtConcurrent::run(&TframeEventClient::ReadAnswerFile, ++FReadSerial,
                                              FAnswerFile->text(), AnswerFileLimit(FEvent)));
}

TframeEventClient::TAnswerFileRead TframeEventClient::ReadAnswerFile(quint64 ASerial, const QString &APath,
                                                                     qint64 ALimit) {
    // Runs on a pool thread and uses only its arguments, never the frame's members; if the file
    // cannot be opened, only the serial and path are filled in.
    TAnswerFileRead result;
    result.Serial = ASerial;
    result.Path = APath;
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.FileSize = file.size();
    // One byte past the limit is enough to prove the file too large without reading all of it:
    // with a limit of 1000, reading 1001 bytes sets TooLarge.
    result.Data = file.read(ALimit + 1);
    result.OK = file.error() == QFileDevice::NoError;
    result.TooLarge = result.Data.size() > ALimit;
    if (result.TooLarge)
        result.FileSize = qMax(result.FileSize, qint64(result.Data.size()));
    else
        result.Sha256 = QString::fromLatin1(THash_SHA256::Hex(result.Data));
    return result;
}

void TframeEventClient::AnswerFileRead(const TAnswerFileRead &ARead) {
    // The read was cancelled or the state changed after it started, so its result is ignored.
    if (ARead.Serial != FReadSerial)
        return;
    FReading = false;
    SetBusy(false);
    if (ARead.TooLarge) {
        SetAnswerFileTooLarge(ARead.FileSize);
        // A too-large file only flags the label and emits no RequestFinished, since the student
        // can still pick another file.
        return;
    }
    // An empty file is sent all the same: the service's own reason tells the student what is wrong.
    if (!ARead.OK || !IsEventHeld()) {
        Ui().ShowError(this, tr("Unable to upload file."), tr("The answer file could not be read."));
        emit RequestFinished();
        return;
    }
    TDO_UploadedFile_Request request;
    request.SetAction(TDO_UploadedFile_Request::ufaSubmit);
    request.SetEventID(FEvent.ID());
    request.SetStudentID(FStudentIDEdit->text().trimmed());
    request.SetProtectedInfo(FProtectedInfo->text().trimmed());
    request.SetFilename(QFileInfo(ARead.Path).fileName());
    request.SetFileData(ARead.Data);
    // An empty customer ID is sent when no configuration was given.
    request.SetCustomerID(FClientConfig ? FClientConfig->CustomerID() : QString());
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    request.SetPassword(FStudentPassword);
    FSentSha256 = ARead.Sha256;
    // Drops any fetch agent before the flow takes over.
    CancelRequest();
    FTryAgain->hide();
    // A new action: the flow makes its key now and keeps it, with these bytes, for every try of it.
    FUploadFlow->Start(FClientConfig ? FClientConfig->ServerBaseURL() : QString(), request);
    // If Start leaves the upload unconfirmed the frame waits for Settled; otherwise its outcome is
    // handled right away.
    if (FUploadFlow->IsUnconfirmed())
        SetBusy(true);
    else
        UploadSettled();
}

void TframeEventClient::btnTryAgainClick() {
    // Offered only when the flow reports the answer as not submitted; the flow resends the request
    // it kept.
    if (IsBusy() || FUploadFlow->State() != TFlow_Upload::usNotSubmitted)
        return;
    FTryAgain->hide();
    FUploadFlow->TryAgain();
    SetBusy(true);
}

bool TframeEventClient::IsAnswerUnconfirmed() const { return FUploadFlow->IsUnconfirmed(); }

QString TframeEventClient::Text_CloseUnconfirmed() {
    // Text for a close prompt, shown while IsAnswerUnconfirmed is true.
    return tr("Your answer has not been confirmed yet. If you close now, you will not learn whether it "
              "arrived.\nClose anyway?");
}

// ---------------------------------------------------------------------------------------------------------------
// Requests

void TframeEventClient::btnCancelRequestClick() {
    // Refused while an upload is unconfirmed, matching the Cancel button SetBusy hides then.
    if (!IsBusy() || FUploadFlow->IsUnconfirmed())
        return;
    CancelRequest();
    SetBusy(false);
    // Cancelling a first fetch leaves no event, so the event actions are withdrawn.
    if (!IsEventHeld())
        HideEventActions();
    emit RequestFinished();
}

void TframeEventClient::CancelRequest() {
    // The current agent is abandoned; a pending read is invalidated by bumping the serial, so
    // AnswerFileRead will ignore it.
    TAgent_Client_Base::Abandon(FAgent);
    if (FReading) {
        ++FReadSerial;
        FReading = false;
    }
}

void TframeEventClient::StartRequest(TAgent_Client_Base *AAgent) {
    CancelRequest();
    // The completion is routed to EventCompleted, which ignores any agent that is no longer
    // FAgent.
    TFlowAgent::Run(FAgent, AAgent, this, [this](TAgent_Client_Base &AAgent) { EventCompleted(&AAgent); });
    SetBusy(true);
}

void TframeEventClient::SendFetch(const TDO_Event_Request &ARequest) {
    StartRequest(
        new TAgent_Client_Event(FClientConfig ? FClientConfig->ServerBaseURL() : QString(), ARequest));
}

void TframeEventClient::btnEnterClick() {
    if (IsBusy() || !FEnter->isEnabled())
        return;
    TDO_Event_Request request;
    // The first fetch excludes the question document and sends no password; a 401 reply leads to
    // the password prompt in EventCompleted.
    request.SetAction(TDO_Event_Request::raFetchForStudent_ExcludeResources);
    // Reads the typed fields; the stored credentials are set only once a fetch succeeds.
    request.SetID(FEventCode->text().trimmed());
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    request.SetStudentID(FStudentIDEdit->text().trimmed());
    request.SetStudentPassword(QString());
    request.SetStudentProtectedInfo(FProtectedInfo->text().trimmed());
    SendFetch(request);
}

void TframeEventClient::btnGetQuestionClick() {
    if (IsBusy() || !IsEventHeld())
        return;
    // A document already held is opened without asking the service again.
    if (IsQuestionDocumentHeld()) {
        OpenQuestion();
        return;
    }
    TDO_Event_Request request;
    request.SetAction(TDO_Event_Request::raFetchForStudent_IncludeResources);
    request.SetID(FEventCode->text().trimmed());
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    // Uses the credentials stored from the successful fetch, including any password, rather than
    // the field text.
    request.SetStudentID(FStudentID);
    request.SetStudentPassword(FStudentPassword);
    request.SetStudentProtectedInfo(FStudentProtectedInfo);
    SendFetch(request);
}

void TframeEventClient::EventCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Event *>(ASender);
    // A result from an abandoned or replaced agent is dropped.
    if (!agent || ASender != FAgent)
        return;
    FAgent.clear();
    // Cleared before the outcome is read, so a failed fetch leaves no event held, even one held
    // before.
    FEvent.Initialize();
    SetBusy(false);

    const TDO_Event_Request request(agent->Request());
    if (agent->Success() && agent->Event()) {
        // Credentials are stored only from a request that succeeded, so a password typed at the
        // prompt is reused by Get Question.
        FStudentID = request.StudentID();
        FStudentPassword = request.StudentPassword();
        FStudentProtectedInfo = request.StudentProtectedInfo();
        FEvent.Duplicate(*agent->Event());
        EnterState(StateOf(FEvent));
        // The document is opened only after EnterState has rebuilt the view for the new event.
        if (request.Action() == TDO_Event_Request::raFetchForStudent_IncludeResources)
            OpenQuestion();
        emit RequestFinished();
        return;
    }

    HideEventActions();
    const QString statusText = agent->StatusText();
    if (agent->OldClient()) {
        Ui().ShowError(this, tr("Unable to retrieve event."), TFlowAgent::Text_Upgrade());
    } else if (agent->StatusCode() == 401) {
        // A 401 reply asks for a password; accepting the prompt resends the same request with it
        // and returns without RequestFinished, as a new fetch is under way.
        TdlgPasswordPrompt prompt(this);
        // A refused request that carried a password means the student typed a wrong one.
        if (!request.StudentPassword().isEmpty())
            prompt.SetNotice(tr("The password was not accepted. Try again."));
        if (prompt.Execute()) {
            TDO_Event_Request retry(request);
            retry.SetStudentPassword(prompt.Password());
            SendFetch(retry);
            return;
        }
        Ui().ShowError(this, tr("A password is required to access this event."), statusText);
    } else {
        Ui().ShowError(this, tr("Unable to retrieve event."), statusText);
    }
    emit RequestFinished();
}

void TframeEventClient::UploadSettled() {
    SetBusy(false);
    // The receipt is shown only when there is a configuration, then the view returns to entry,
    // clearing the event and credentials.
    if (FUploadFlow->State() == TFlow_Upload::usReceipt && FUploadFlow->Upload()) {
        const TDO_UploadedFile upload(*FUploadFlow->Upload());
        if (FClientConfig) {
            TdlgPaymentReceipt_UploadFile receipt(this);
            receipt.Execute(*FClientConfig, FEvent, upload, FSentSha256);
        }
        EnterState(vsEntry);
    } else if (FUploadFlow->State() == TFlow_Upload::usNotSubmitted) {
        // Definite: stored answers come back as a receipt, also on a retry of the same action.
        Ui().ShowError(this, tr("Unable to upload file."),
                       tr("%1\n%2").arg(FUploadFlow->Reason(), TFlow_Upload::Text_NotSubmitted()));
        // Try again is offered only while an event is held and the flow kept a body to resend; any
        // other flow state just ends the busy view.
        FTryAgain->setVisible(IsEventHeld() && !FUploadFlow->Body().isEmpty());
    }
    emit RequestFinished();
}

void TframeEventClient::OpenQuestion() {
    // Does nothing unless both the document data and its filename are held.
    if (!IsQuestionDocumentHeld())
        return;
    const TDO_Event_Covid19 &settings = FEvent.Covid19();
    if (FViewer && FViewer->isVisible()) {
        // Only the same event's same document is merely brought forward; a viewer left open from another
        // event (or an older version of the question) gets the held document instead.
        if (FViewerEventID == FEvent.ID() && FViewer->Filename() == settings.ResourceFilename() &&
            FViewer->Document() == settings.ResourceFileData()) {
            FViewer->raise();
            FViewer->activateWindow();
            return;
        }
    } else {
        // A new viewer is made whenever none is on screen, as a child of this frame.
        FViewer = new TfrmDocumentViewer(this);
    }
    // Recorded so a later call can tell whether the visible viewer already shows this event's
    // document.
    FViewerEventID = FEvent.ID();
    FViewer->Execute(settings.ResourceFileData(), settings.ResourceFilename(), settings.ResourceAllowSave());
    FViewer->raise();
    FViewer->activateWindow();
}
