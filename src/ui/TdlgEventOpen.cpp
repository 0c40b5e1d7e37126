/*
 * Asks for an event code and password, fetches that event from the service, and closes with it on
 * success. GetEvent and GetEvent_WithUploadList call Prepare, which stores the configuration and
 * record type, clears earlier records and centres the dialog, then run the dialog modally. They
 * return a pointer to a record the dialog owns, valid only while the dialog lives. btnOKClick
 * starts one agent, and AgentCompleted either copies its records and accepts or shows the error
 * and stays open. done and the destructor abandon any fetch and the auto-open timer.
 */
#include "TdlgEventOpen.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Event.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TClientBranding.h"
#include "ui/TShowHideButton.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// What a typed character becomes in the event code: capitals and digits; nothing for anything else.
QString CodeCharacter(const QString &ATyped) {
    QString result;
    for (QChar c : ATyped) {
        // Lower-case ASCII letters are shifted to capitals: typing 'x' gives 'X'. Digits and
        // capitals pass through; '-', spaces and non-ASCII letters give nothing.
        if (c >= u'a' && c <= u'z')
            result += QChar(c.unicode() - u'a' + u'A');
        else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            result += c;
    }
    return result;
}

} // namespace

TdlgEventOpen::TdlgEventOpen(QWidget *AParent)
    : QDialog(AParent), FEvent(std::make_unique<TDO_Event>()),
      FEventUL(std::make_unique<TDO_Event_WithUploadedList>()) {
    setObjectName(QStringLiteral("dlgEventOpen"));
    setWindowTitle(tr("Specify Event"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildHeader());
    layout->addLayout(BuildForm());
    layout->addLayout(BuildButtons());
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtID, txtPassword);
    setTabOrder(txtPassword, btnPasswordShowHide);
    setTabOrder(btnPasswordShowHide, btnClose);
    setTabOrder(btnClose, btnOK);

    connect(txtID, &QLineEdit::textChanged, this, &TdlgEventOpen::UpdateOK);
    connect(txtPassword, &QLineEdit::textChanged, this, &TdlgEventOpen::UpdateOK);

    // The 100 ms single-shot timer lets the dialog appear before an automatic Open; showEvent
    // starts it only when both fields arrive filled.
    TimerAutoOK.setInterval(100);
    TimerAutoOK.setSingleShot(true);
    connect(&TimerAutoOK, &QTimer::timeout, this, [this] {
        TimerAutoOK.stop();
        btnOKClick();
    });

    // Sets the idle state at start, which leaves OK disabled while both fields are empty.
    SetBusy(false);
}

QWidget *TdlgEventOpen::BuildHeader() {
    QGridLayout *bandLayout = nullptr;
    auto *band = TUiStyle::CreateHeaderBand(this, QMargins(14, 10, 14, 8), &bandLayout);
    auto *logo = TUiStyle::CreateHeaderLabel(tr("Tavix"), band, 1.8, true);
    auto *title = TUiStyle::CreateHeaderLabel(tr("Specify Event"), band, 1.5, true);
    title->setAlignment(Qt::AlignCenter);
    auto *maker = TUiStyle::CreateHeaderLabel(tr("by Tavix"), band, 0.8, false, TUiColor::HeaderMakerText);
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rectBrand = new TBrandingStrip(band);
    rectBrand->setObjectName(QStringLiteral("rectBrand"));
    bandLayout->addWidget(logo, 0, 0);
    bandLayout->addWidget(title, 0, 1);
    bandLayout->addWidget(maker, 0, 2);
    bandLayout->addWidget(rectBrand, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    // Column 1 takes the spare width, so the title stays between the logo and the maker text.
    bandLayout->setColumnStretch(1, 1);
    return band;
}

QLayout *TdlgEventOpen::BuildForm() {
    lblID = new QLabel(tr("Event Code"), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    TUiStyle::ScaleFont(lblID, 1.4, true);
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    TUiStyle::ScaleFont(txtID, 1.4, true);
    txtID->setAlignment(Qt::AlignCenter);
    txtID->setMinimumWidth(260);
    // Key presses and focus loss in the code box go through eventFilter.
    txtID->installEventFilter(this);
    lblID->setBuddy(txtID);

    lblPassword = new QLabel(tr("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    lblPassword->setBuddy(txtPassword);
    btnPasswordShowHide = new TShowHideButton(txtPassword, this);
    btnPasswordShowHide->setObjectName(QStringLiteral("btnPasswordShowHide"));

    auto *form = new QGridLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setHorizontalSpacing(8);
    form->addWidget(lblID, 0, 0, 1, 2, Qt::AlignHCenter);
    form->addWidget(txtID, 1, 0, 1, 2);
    form->addWidget(lblPassword, 2, 0, 1, 2);
    form->addWidget(txtPassword, 3, 0);
    form->addWidget(btnPasswordShowHide, 3, 1);
    return form;
}

QLayout *TdlgEventOpen::BuildButtons() {
    btnClose = new QPushButton(tr("Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    btnOK = new QPushButton(tr("Open"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button, so Enter opens; Cancel has autoDefault off so it never takes
    // Enter.
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(100);
    TUiStyle::SetButtonFace(btnOK, TUiColor::ActionBlue);
    connect(btnOK, &QPushButton::clicked, this, &TdlgEventOpen::btnOKClick);

    aniBusy = new TBusyIndicator(this);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 8, 24, 16);
    buttons->addWidget(aniBusy);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnOK);
    return buttons;
}

// Stops the auto-open timer and abandons any fetch still running.
TdlgEventOpen::~TdlgEventOpen() { AbandonFetch(); }

QString TdlgEventOpen::Text_UnableToOpen() { return tr("Unable to open event."); }

// Clearing both records and the ETag means a failed or new fetch never hands back data from an
// earlier one.
void TdlgEventOpen::ResetRecords() {
    FEvent->Initialize();
    FEventUL->Initialize();
    FETag.clear();
}

void TdlgEventOpen::Prepare(const TDO_ClientConfig &AClientConfig, TEventType AEventType, const QString &AID,
                            const QString &APassword) {
    FClientConfig = &AClientConfig;
    FEventType = AEventType;
    TClientBranding::Apply(*rectBrand, AClientConfig);
    ResetRecords();
    // Empty arguments leave the fields as they are, so a reused dialog keeps the last typed code
    // and password.
    if (!AID.isEmpty())
        txtID->setText(AID);
    if (!APassword.isEmpty())
        txtPassword->setText(APassword);
    UpdateOK();
    // In the middle of the screen, not over the window that asked.
    if (const QScreen *screen = this->screen()) {
        // adjustSize runs first so the frame being centred has its final size.
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

const TDO_Event *TdlgEventOpen::GetEvent(const TDO_ClientConfig &AClientConfig, const QString &AID,
                                         const QString &APassword) {
    Prepare(AClientConfig, etEvent, AID, APassword);
    return exec() == QDialog::Accepted ? FEvent.get() : nullptr;
}

const TDO_Event_WithUploadedList *
TdlgEventOpen::GetEvent_WithUploadList(const TDO_ClientConfig &AClientConfig, const QString &AID,
                                       const QString &APassword) {
    Prepare(AClientConfig, etEvent_WithUploadList, AID, APassword);
    return exec() == QDialog::Accepted ? FEventUL.get() : nullptr;
}

void TdlgEventOpen::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the dialog's own show moves focus or starts the timer.
    if (AEvent->spontaneous())
        return;
    // Focus goes to the first empty field: the code box, then the password once a code is given;
    // with both given, Open runs on its own after the timer.
    txtID->setFocus();
    if (!txtID->text().isEmpty()) {
        txtPassword->setFocus();
        if (!txtPassword->text().isEmpty())
            TimerAutoOK.start();
    }
}

bool TdlgEventOpen::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == txtID) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(AEvent);
            const QString typed = key->text();
            // Shortcuts and editing keys (no printable text) keep their usual meaning.
            const bool printable =
                !typed.isEmpty() && typed.at(0).isPrint() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // A printable key with no Ctrl, Alt or Meta is converted. If the conversion changes
            // it, the converted text is inserted and the original key is swallowed. Typing "b"
            // inserts "B" and returns true; "7" is unchanged and reaches the line edit normally.
            if (printable) {
                const QString kept = CodeCharacter(typed);
                if (kept != typed) {
                    if (!kept.isEmpty())
                        txtID->insert(kept);
                    return true;
                }
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            // On leaving the box the code is prettified; setText runs only when the text differs,
            // so an unchanged code raises no textChanged.
            const QString pretty = TDO_Event::PrettifyID(txtID->text());
            if (pretty != txtID->text())
                txtID->setText(pretty);
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TdlgEventOpen::UpdateOK() {
    // OK needs the dialog idle and both fields non-blank after trimming; a field of spaces counts
    // as empty.
    btnOK->setEnabled(!IsBusy() && !txtID->text().trimmed().isEmpty() &&
                      !txtPassword->text().trimmed().isEmpty());
}

void TdlgEventOpen::SetBusy(bool ABusy) {
    // Cancel stays enabled while busy, so the user can still leave through done, which abandons
    // the fetch.
    aniBusy->SetBusy(ABusy);
    txtID->setEnabled(!ABusy);
    txtPassword->setEnabled(!ABusy);
    btnPasswordShowHide->setEnabled(!ABusy);
    UpdateOK();
}

void TdlgEventOpen::AbandonFetch() {
    // The timer is stopped too, so a pending automatic Open cannot start a fetch after the dialog
    // has closed.
    TimerAutoOK.stop();
    TAgent_Client_Base::Abandon(FAgent);
}

void TdlgEventOpen::btnOKClick() {
    // The timer calls this directly, without a click, so the OK state is checked again here; with
    // no configuration set nothing happens.
    UpdateOK();
    if (!btnOK->isEnabled() || !FClientConfig)
        return;
    ResetRecords();

    TDO_Event_Request request;
    request.SetAction(FEventType == etEvent_WithUploadList ? TDO_Event_Request::raFetchWithUploadedList
                                                           : TDO_Event_Request::raFetch);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    request.SetID(txtID->text().trimmed());
    request.SetPassword(txtPassword->text().trimmed());

    // Abandoning first keeps at most one fetch running for this dialog.
    AbandonFetch();
    auto *agent = new TAgent_Client_Event(FClientConfig->ServerBaseURL(), request);
    // The agent's completion comes back through AgentCompleted.
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { AgentCompleted(&AAgent); });
    // Busy disables OK, so a second click cannot start another fetch while this one runs.
    SetBusy(true);
}

void TdlgEventOpen::AgentCompleted(TAgent_Client_Base *ASender) {
    // A sender of any other type, or one that is not the current fetch, is ignored.
    auto *agent = qobject_cast<TAgent_Client_Event *>(ASender);
    // Only the fetch this dialog is waiting for counts; an abandoned one is no longer connected anyway.
    if (!agent || agent != FAgent)
        return;
    // FAgent is cleared before accept, so the AbandonFetch in done has no finished fetch to
    // abandon.
    FAgent.clear();
    const bool success = agent->Success();
    if (success) {
        // Either record may be absent; a missing one stays as ResetRecords left it.
        if (agent->Event())
            FEvent->Duplicate(*agent->Event());
        if (agent->EventUL())
            FEventUL->Duplicate(*agent->EventUL());
        FETag = agent->ETag();
        // Busy ends before the signal, so listeners find the dialog idle.
        SetBusy(false);
        emit FetchFinished(true);
        accept();
        return;
    }
    SetBusy(false);
    Ui().ShowError(this, Text_UnableToOpen(), TFlowAgent::FailureDetail(*agent));
    // The dialog stays open, with focus in the password for another try.
    txtPassword->setFocus();
    emit FetchFinished(false);
}

void TdlgEventOpen::done(int AResult) {
    // Every way of closing passes here, including OK's accept, Cancel, Escape and the title-bar
    // button. Any fetch is abandoned and the inputs are unlocked, so a reused dialog starts idle.
    AbandonFetch();
    SetBusy(false);
    QDialog::done(AResult);
}
