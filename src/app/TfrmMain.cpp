/*
 * Main window of the desktop client: a header band with the customer's banner, four radio choices,
 * a Go button and a version line. The configuration file is loaded when the window is built, and
 * that one record is passed to every dialog the choices open. Go, or Enter, dispatches to the
 * action of the checked choice. Each showing that does not come from the window system applies the
 * branding again and starts a version check; FAgent points at the check under way, and a result of
 * 426 shows an upgrade message, opens the upgrade page and closes the window.
 */
#include "TfrmMain.h"

#include "TavixDeployment.h"

#include "app/TDO_ClientConfig_FileOnDisk.h"
#include "app/TdlgAbout.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_CheckVersion.h"
#include "net/TzovPayment_StripeTool.h"
#include "ui/TBrandingStrip.h"
#include "ui/TClientBranding.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgEventAddEdit.h"
#include "ui/TdlgEventClient.h"
#include "ui/TdlgEventFiles.h"
#include "ui/TdlgEventOpen.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSslSocket>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A sunken horizontal line to go between two choices; AParent owns it.
QFrame *MakeSeparator(QWidget *AParent) {
    auto *line = new QFrame(AParent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Dialogs that open in the middle of the screen rather than over the main window.
void CentreOnScreen(QWidget *AWindow, const QScreen *AScreen) {
    // Without a screen there is no geometry to centre on, so the window stays where it is.
    if (!AScreen)
        return;
    // A window that chose its own size keeps it; adjustSize would shrink one whose page is still hidden.
    if (!AWindow->testAttribute(Qt::WA_Resized))
        AWindow->adjustSize();
    // frameGeometry includes the title bar, so the whole window is centred in the screen's
    // available area, which excludes taskbars and panels.
    QRect frame = AWindow->frameGeometry();
    frame.moveCenter(AScreen->availableGeometry().center());
    AWindow->move(frame.topLeft());
}

} // namespace

TfrmMain::TfrmMain(const QString &AConfigFolder, QWidget *AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Tavix Corlan"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The file wrapper must exist before FormCreate, which loads it.
    FClientConfig =
        std::make_unique<TDO_ClientConfig_FileOnDisk>(QString::fromLatin1(ConfigFilename), AConfigFolder);
    FormCreate();
}

// A check still under way is abandoned before the window's members go away.
TfrmMain::~TfrmMain() { AbandonVersionCheck(); }

TDO_ClientConfig &TfrmMain::ClientConfig() { return FClientConfig->Config(); }

// FAgent is a QPointer, so it turns null when the agent is deleted; VersionCheckCompleted also
// clears it, so non-null means a check is still running.
bool TfrmMain::IsVersionCheckRunning() const { return !FAgent.isNull(); }

void TfrmMain::FormCreate() {
    TUiStyle::ApplyWindowBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    layout->addWidget(BuildHeader());
    layout->addWidget(BuildChoices());
    BuildButtons(layout);
    // SetFixedSize pins the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes down the choices in their visual order, then to Go, then to About; the version
    // label takes no focus.
    setTabOrder(optCreateEvent, optEditEvent);
    setTabOrder(optEditEvent, optStudentClient);
    setTabOrder(optStudentClient, optDownloadFiles);
    setTabOrder(optDownloadFiles, btnSelect);
    setTabOrder(btnSelect, btnAbout);

    // The About box is made once and reused.
    FAbout = new TdlgAbout(this);

    // A file that is missing or unreadable is replaced by one with the defaults; a failed save is not
    // reported, as the program works on from the record in memory.
    if (!FClientConfig->Load())
        (void)FClientConfig->Save();
    // The branding comes from the record that was just loaded; showEvent applies it again on each
    // new showing.
    ApplyBranding();
}

QWidget *TfrmMain::BuildHeader() {
    // Product name at the left, the product line and the maker at the right, the banner at the lower left.
    QGridLayout *bandLayout = nullptr;
    // CreateHeaderBand returns the band and hands back its grid layout through the pointer.
    auto *band = TUiStyle::CreateHeaderBand(this, QMargins(16, 12, 16, 10), &bandLayout);
    auto *logo = TUiStyle::CreateHeaderLabel(tr("Tavix"), band, 2.4, true);
    logo->setObjectName(QStringLiteral("imgLogo"));
    auto *product = TUiStyle::CreateHeaderLabel(tr("Corlan"), band, 1.6, false);
    product->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *maker = TUiStyle::CreateHeaderLabel(tr("by Tavix"), band, 0.8, false, TUiColor::HeaderMakerText);
    maker->setAlignment(Qt::AlignRight | Qt::AlignTop);
    rectBrand = new TBrandingStrip(band);
    rectBrand->setObjectName(QStringLiteral("rectBrand"));
    // The logo spans rows 0 and 1 of column 0, and the banner in row 2 spans both columns; column
    // 0 takes all the spare width, so the product name and the maker stay at the right edge.
    bandLayout->addWidget(logo, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bandLayout->addWidget(product, 0, 1);
    bandLayout->addWidget(maker, 1, 1);
    bandLayout->addWidget(rectBrand, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    bandLayout->setColumnStretch(0, 1);
    return band;
}

QWidget *TfrmMain::BuildChoices() {
    auto *choices = new QWidget(this);
    auto *choicesLayout = new QVBoxLayout(choices);
    choicesLayout->setContentsMargins(24, 14, 24, 6);
    choicesLayout->setSpacing(4);
    // Each entry ties a member pointer to the button the loop builds for it, so the loop fills
    // optCreateEvent through optDownloadFiles in table order.
    const struct {
        QRadioButton **Button;
        const char *Name;
        QString Text;
        QString Description;
    } Choices[] = {
        {&optCreateEvent, "optCreateEvent", tr("  Create Event"),
         tr("Create a new exam or assignment \"event\".")},
        {&optEditEvent, "optEditEvent", tr("  View / Edit Event"),
         tr("Manage student IDs and accommodations.")},
        {&optStudentClient, "optStudentClient", tr("  Run Student Version"),
         tr("See student view of events (real or practice).")},
        {&optDownloadFiles, "optDownloadFiles", tr("  Download Files"),
         tr("View submittal status. Download answer files.")},
    };
    bool first = true;
    for (const auto &c : Choices) {
        // A separator goes between two choices and never before the first, so four choices get
        // three lines.
        if (!first)
            choicesLayout->addWidget(MakeSeparator(choices));
        first = false;
        auto *button = new QRadioButton(c.Text, choices);
        button->setObjectName(QString::fromLatin1(c.Name));
        TUiStyle::ScaleFont(button, 1.5, true);
        auto *description = new QLabel(c.Description, choices);
        // The label is named after its button, for example optCreateEventDescription.
        description->setObjectName(QString::fromLatin1(c.Name) + QStringLiteral("Description"));
        description->setContentsMargins(32, 0, 0, 4);
        description->setBuddy(button);
        choicesLayout->addWidget(button);
        choicesLayout->addWidget(description);
        *c.Button = button;
    }
    // All four buttons share one parent, so they are auto-exclusive; checking the first at start
    // means exactly one choice is always checked.
    optCreateEvent->setChecked(true);
    return choices;
}

void TfrmMain::BuildButtons(QVBoxLayout *ALayout) {
    btnSelect = new QPushButton(tr("Go"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnSelect->setMinimumSize(140, 40);
    TUiStyle::ScaleFont(btnSelect, 1.4, true);
    TUiStyle::SetButtonFace(btnSelect, TUiColor::ActionGreen);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmMain::btnSelectClick);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    TUiStyle::ScaleFont(lblVersion, 0.85);
    TUiStyle::SetTextColor(lblVersion, TUiColor::TextMuted);
    lblVersion->setText(tr("v%1").arg(TzovUtil_ApplicationVersion::Version_AsString()));
    lblVersion->setToolTip(tr("Double-click for details"));
    // A label reports no double-clicks of its own; eventFilter catches them and opens the About
    // box.
    lblVersion->installEventFilter(this);
    // The same box from the keyboard: a button in the Tab order, and F1 anywhere in the window.
    btnAbout = new QPushButton(tr("About..."), this);
    btnAbout->setObjectName(QStringLiteral("btnAbout"));
    btnAbout->setAccessibleName(tr("About Tavix Corlan"));
    btnAbout->setFlat(true);
    // Not auto-default, so taking focus does not turn About into the default button in place of
    // Go.
    btnAbout->setAutoDefault(false);
    TUiStyle::ScaleFont(btnAbout, 0.85);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::lblVersionDblClick);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TfrmMain::lblVersionDblClick);

    auto *goRow = new QHBoxLayout;
    goRow->setContentsMargins(24, 8, 24, 8);
    goRow->addStretch(1);
    goRow->addWidget(btnSelect);
    goRow->addStretch(1);
    ALayout->addLayout(goRow);
    auto *versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(8, 0, 8, 0);
    versionRow->addWidget(lblVersion);
    versionRow->addWidget(btnAbout);
    versionRow->addStretch(1);
    ALayout->addLayout(versionRow);
}

void TfrmMain::ApplyBranding() { TClientBranding::Apply(*rectBrand, ClientConfig()); }

void TfrmMain::showEvent(QShowEvent *AEvent) {
    QWidget::showEvent(AEvent);
    // A spontaneous show comes from the window system, for example on restore; only a show() call
    // applies the branding, resets the focus and starts a check.
    if (AEvent->spontaneous())
        return; // restored from minimised: not a new showing
    ApplyBranding();
    optCreateEvent->setFocus();
    StartVersionCheck();
}

void TfrmMain::keyPressEvent(QKeyEvent *AEvent) {
    // "Go" is the default button: Enter anywhere in the window runs the selected choice.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
        AEvent->modifiers() == Qt::NoModifier) {
        // When Go is disabled the key is still consumed, but nothing runs.
        if (btnSelect->isEnabled())
            btnSelect->click();
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

bool TfrmMain::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // Only double-clicks on the version label are taken here; every other event passes on
    // unchanged.
    if (AWatched == lblVersion && AEvent->type() == QEvent::MouseButtonDblClick) {
        lblVersionDblClick();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfrmMain::btnSelectClick() {
    // The choices are tested in turn; because one is always checked, exactly one action runs.
    if (optCreateEvent->isChecked())
        actCreateEventExecute();
    else if (optEditEvent->isChecked())
        actEditEventExecute();
    else if (optStudentClient->isChecked())
        actStudentClientExecute();
    else if (optDownloadFiles->isChecked())
        actViewFilesExecute();
}

namespace {

// A development build's test processor is the local service itself ("/v1/tokens", "/v1/charges"), on
// whatever loopback port it was started, with its self-signed certificate. Send card tokens to the configured
// service and trust the one certificate it shows; a live build's processor is never on loopback, so this
// never applies there.
void UseLocalTestProcessor(const QString &AServiceURL) {
    // Both hosts must parse as loopback IP addresses and the service must use https; a host name
    // such as localhost does not parse as an address and so does not count.
    const QUrl processor(QString::fromUtf8(TavixDeployment::payment_api_address));
    const QUrl service(AServiceURL);
    if (!QHostAddress(processor.host()).isLoopback() || !QHostAddress(service.host()).isLoopback() ||
        service.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return;
    TzovPayment_StripeTool::SetDefaultBaseURL(AServiceURL);
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The port is the service URL's own, or 443 when the URL gives none.
    socket.connectToHostEncrypted(service.host(), quint16(service.port(443)));
    // VerifyNone lets the handshake finish with a self-signed certificate so that certificate can
    // be read; after two seconds without one, the base URL is still switched but no certificate is
    // trusted.
    if (socket.waitForEncrypted(2000) && !socket.peerCertificate().isNull())
        TzovPayment_StripeTool::SetDefaultTrustedCertificates({socket.peerCertificate()});
    // The probe connection is dropped at once without waiting for a clean close.
    socket.abort();
}

} // namespace

void TfrmMain::actCreateEventExecute() {
    // The processor is chosen before the dialog opens, since the event is paid for from that
    // dialog.
    UseLocalTestProcessor(ClientConfig().ServerBaseURL());
    TdlgEventAddEdit dlg(this);
    dlg.Execute(ClientConfig(), nullptr);
}

void TfrmMain::actEditEventExecute() {
    TdlgEventOpen open(this);
    // A null event means nothing was opened, and the editor is not shown; the ETag of the event as
    // it was loaded is passed to the editor with it.
    const TDO_Event *event = open.GetEvent(ClientConfig(), QString(), QString());
    if (!event)
        return;
    TdlgEventAddEdit dlg(this);
    dlg.Execute(ClientConfig(), event, open.ETag());
}

void TfrmMain::actViewFilesExecute() {
    TdlgEventOpen dlg(this);
    const TDO_Event_WithUploadedList *event =
        dlg.GetEvent_WithUploadList(ClientConfig(), QString(), QString());
    if (!event)
        return;
    TdlgEventFiles files(this);
    files.Execute(ClientConfig(), *event);
}

void TfrmMain::actStudentClientExecute() {
    // The student view opens in the middle of the screen rather than over the main window.
    TdlgEventClient dlg(ClientConfig(), this);
    CentreOnScreen(&dlg, screen());
    dlg.Execute();
}

void TfrmMain::lblVersionDblClick() {
    // The box is reused, so the address is set again before each showing in case the configuration
    // changed.
    FAbout->SetServerBaseURL(ClientConfig().ServerBaseURL());
    CentreOnScreen(FAbout, screen());
    FAbout->exec();
}

void TfrmMain::AbandonVersionCheck() { TAgent_Client_Base::Abandon(FAgent); }

void TfrmMain::StartVersionCheck() {
    // The previous check is abandoned first, so only one check runs at a time and FAgent names the
    // newest.
    AbandonVersionCheck();
    auto *agent = new TAgent_Client_CheckVersion(ClientConfig().ServerBaseURL());
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { VersionCheckCompleted(&AAgent); });
}

void TfrmMain::VersionCheckCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_CheckVersion *>(ASender);
    // A completion from an abandoned or different agent no longer matches FAgent and is ignored.
    if (!agent || agent != FAgent)
        return;
    FAgent.clear();
    const int status = agent->StatusCode();
    emit VersionCheckFinished(status);
    // 426 is HTTP's Upgrade Required; any other status, or a failure to reach the service, lets
    // the program carry on.
    if (status != 426)
        return; // accepted, refused otherwise or unreachable: carry on without a word
    Ui().ShowMessage(this, mkError, TUiServices::DefaultTitle(),
                     tr("Please upgrade to the latest version of this software."));
    Ui().OpenUrl(QUrl(QString::fromUtf8(TavixDeployment::maker_upgrade_address)));
    // After the message and the upgrade page, the main window closes.
    close();
}
