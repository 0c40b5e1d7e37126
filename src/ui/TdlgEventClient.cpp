/*
 * Hosts the student's event window: the constructor builds a branding strip, a banner, a hidden
 * busy row and the event frame, and the first show queues a customer check through an agent run by
 * TFlowAgent. When the answer arrives for the agent still held in FAgent, success hands the
 * configuration to the frame and emits CheckFinished(true); failure shows an error, emits
 * CheckFinished(false) and rejects the window. Execute reports only whether the check passed, and
 * closing by Escape or done is held back by the frame's state.
 */
#include "TdlgEventClient.h"

#include "data/TDO_ClientConfig.h"
#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Customer.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TframeEventClient.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TdlgEventClient::TdlgEventClient(TDO_ClientConfig &AClientConfig, QWidget *AParent)
    : QDialog(AParent), FClientConfig(AClientConfig) {
    setObjectName(QStringLiteral("dlgEventClient"));
    setWindowTitle(tr("Event"));
    TUiStyle::ApplyWindowBackground(this);
    setModal(true);
    // Calls the overridden sizeHint, so the window opens at least 560 by 560 even though the frame
    // is still empty.
    resize(sizeHint());

    FBranding = new TBrandingStrip(this);
    FBranding->setObjectName(QStringLiteral("brandingStrip"));
    const TDO_ClientConfig_Branding &brand = FClientConfig.Brand();
    FBranding->SetStrip(QColor::fromRgba(brand.Rect_FillColor()), QColor::fromRgba(brand.Rect_StrokeColor()),
                        QColor::fromRgba(brand.Label_ForeColor()), brand.Label_Text());

    FBanner = new QLabel(tr("Velmar"), this);
    FBanner->setObjectName(QStringLiteral("lblBanner"));
    TUiStyle::ScaleFont(FBanner, 1.6, true);
    FBanner->setMargin(6);

    FBusyRow = new QWidget(this);
    FBusyRow->setObjectName(QStringLiteral("pnlStartupBusy"));
    FBusy = new TBusyIndicator(FBusyRow);
    FBusy->setObjectName(QStringLiteral("busyStartup"));
    // Whether the indicator shows is decided by FBusyRow, which StartCheck shows and
    // CheckCompleted hides.
    FBusy->SetHideWhenStopped(false);
    auto *busyText = new QLabel(tr("Connecting..."), FBusyRow);
    busyText->setObjectName(QStringLiteral("lblStartupBusy"));
    auto *busyRow = new QHBoxLayout(FBusyRow);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->addWidget(FBusy);
    busyRow->addWidget(busyText);
    FBusyRow->hide();
    FFrame = new TframeEventClient(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FBranding);
    layout->addWidget(FBanner);
    layout->addWidget(FBusyRow, 0, Qt::AlignHCenter);
    layout->addWidget(FFrame, 1);
}

// Abandons a check that is still running when the window is destroyed.
TdlgEventClient::~TdlgEventClient() { TAgent_Client_Base::Abandon(FAgent); }

bool TdlgEventClient::Execute() {
    exec();
    // The result of exec is ignored: a window closed in any way after a passed check still returns
    // true.
    return FCheckPassed;
}

void TdlgEventClient::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    if (!FCheckStarted) {
        FCheckStarted = true;
        // Started from the event loop, so that a quick failure can close a window that is fully shown.
        QTimer::singleShot(0, this, &TdlgEventClient::StartCheck);
    }
}

void TdlgEventClient::StartCheck() {
    // Any earlier agent is abandoned first, so at most one check is outstanding; CheckCompleted
    // drops answers from any other agent.
    TAgent_Client_Base::Abandon(FAgent);
    FBusy->Start();
    FBusyRow->show();
    auto *agent = new TAgent_Client_Customer(FClientConfig.ServerBaseURL(), FClientConfig.CustomerID());
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { CheckCompleted(&AAgent); });
}

void TdlgEventClient::CheckCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Customer *>(ASender);
    // Ignores answers that are not from a customer agent or not from the agent currently held,
    // such as one abandoned by a later StartCheck.
    if (!agent || ASender != FAgent)
        return;
    // Clearing the pointer makes IsChecking false before the outcome is handled.
    FAgent.clear();
    FBusy->Stop();
    FBusyRow->hide();
    if (agent->Success()) {
        FCheckPassed = true;
        FFrame->Perform(FClientConfig);
        emit CheckFinished(true);
        return;
    }
    Ui().ShowError(this, tr("Unable to retrieve fee information."), TFlowAgent::FailureDetail(*agent));
    emit CheckFinished(false);
    // FCheckPassed stays false here, so Execute returns false; reject still goes through the done
    // override.
    reject();
}

QSize TdlgEventClient::sizeHint() const {
    // Example: a hint of 400 by 300 grows to 560 by 560; on a screen with 1366 by 600 available
    // the bound is 1326 by 540, giving 560 by 540.
    QSize size = QDialog::sizeHint().expandedTo(QSize(560, 560));
    if (const QScreen *display = screen())
        size = size.boundedTo(display->availableGeometry().size() - QSize(40, 60));
    return size;
}

void TdlgEventClient::keyPressEvent(QKeyEvent *AEvent) {
    // Escape with a modifier, with no event held, or with the question viewer open skips the
    // question; the viewer case is then refused by done.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && FFrame->IsEventHeld() &&
        !FFrame->IsDocumentViewerOpen()) {
        // A stray Escape must not throw away an event the student has just opened.
        if (!Ui().AskYesNo(
                this, tr("Close Event"),
                tr("Closing this window leaves the event \"%1\".\nProceed?").arg(FFrame->Event().Name())))
            return;
    }
    // For a plain Escape the base handler rejects, which reaches the done override and its own
    // checks.
    QDialog::keyPressEvent(AEvent);
}

void TdlgEventClient::done(int AResult) {
    // Blocks every way of closing, including reject and accept, while the question document viewer
    // is open.
    if (FFrame->IsDocumentViewerOpen()) {
        Ui().ShowError(this, tr("Question document is open."));
        return;
    }
    // An answer not yet confirmed needs a Yes before the window may close.
    if (FFrame->IsAnswerUnconfirmed() &&
        !Ui().AskYesNo(this, tr("Answer not confirmed"), TframeEventClient::Text_CloseUnconfirmed()))
        return;
    QDialog::done(AResult);
}
