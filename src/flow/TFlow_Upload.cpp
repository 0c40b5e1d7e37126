#include "TFlow_Upload.h"

#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Upload.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex GBoundsLock;
TFlow_Upload::TBounds &DefaultBounds() {
    static TFlow_Upload::TBounds bounds;
    return bounds;
}
} // namespace

TFlow_Upload::TFlow_Upload(QObject *AParent)
    : QObject(AParent), FRequest(std::make_unique<TDO_UploadedFile_Request>()) {
    {
        QMutexLocker lock(&GBoundsLock);
        FBounds = DefaultBounds();
    }
    FPause.setSingleShot(true);
    // Retry-After means "not before": a coarse timer may fire a few percent early.
    FPause.setTimerType(Qt::PreciseTimer);
    connect(&FPause, &QTimer::timeout, this, &TFlow_Upload::SendTry);
}

TFlow_Upload::~TFlow_Upload() { Abandon(); }

void TFlow_Upload::SetDefaultBounds(const TBounds &ABounds) {
    QMutexLocker lock(&GBoundsLock);
    DefaultBounds() = ABounds;
}

QString TFlow_Upload::Text_Checking() { return tr("Checking whether your answer arrived…"); }

QString TFlow_Upload::Text_NotSubmitted() { return tr("Your answer was NOT submitted."); }

QString TFlow_Upload::Text_NoConfirmation(const QString &ADetail) {
    return tr("The service did not confirm it after several tries (%1).").arg(ADetail);
}

bool TFlow_Upload::Start(const QString &ABaseURL, const TDO_UploadedFile_Request &ARequest) {
    Abandon();
    FState = usIdle;
    FBaseURL = ABaseURL;
    FRequest = std::make_unique<TDO_UploadedFile_Request>(ARequest);
    FUpload.reset();
    FReason.clear();
    // Written once: every try of this action sends these bytes under this key.
    FKey = TAgent_Client_Base::NewIdempotencyKey();
    if (!TAgent_Client_Base::SaveRequest(*FRequest, FBody)) {
        FReason = tr("The answer could not be prepared for sending.");
        Settle(usNotSubmitted);
        return false;
    }
    TryAgain();
    return true;
}

void TFlow_Upload::TryAgain() {
    if (FBody.isEmpty() || IsUnconfirmed())
        return;
    FUpload.reset();
    FReason.clear();
    FTries = 0;
    FSince.start();
    SetState(usSending);
    SendTry();
}

void TFlow_Upload::Abandon() {
    FPause.stop();
    TFlowAgent::Abandon(FAgent);
}

void TFlow_Upload::SendTry() {
    ++FTries;
    auto *agent = new TAgent_Client_Upload(FBaseURL, *FRequest);
    agent->SetIdempotencyKey(FKey);
    agent->SetRequestBody(FBody);
    agent->SetTransferTimeout(FBounds.TryMsec);
    connect(agent, &TAgent_Client_Base::Progress, this, &TFlow_Upload::Progress);
    TFlowAgent::Run(FAgent, agent, this, [this](TAgent_Client_Upload &AAgent) { TryCompleted(AAgent); });
}

void TFlow_Upload::TryCompleted(TAgent_Client_Upload &AAgent) {
    FLastStatus = AAgent.StatusCode();
    if (AAgent.Success() && AAgent.Upload()) {
        FUpload = std::make_unique<TDO_UploadedFile>(*AAgent.Upload());
        Settle(usReceipt);
        return;
    }
    const int status = AAgent.StatusCode();
    // No reply, a dropped connection or a reply that could not be read: the answer may be stored, and only
    // asking again under the same key tells.
    if (status == TAgent_Client_Base::asNoReply || status == TAgent_Client_Base::asFailed ||
        status == TAgent_Client_Base::asUnreadable) {
        RetryOrGiveUp(FBounds.FirstPauseMsec << qMin(FTries - 1, 16), AAgent.StatusText());
        return;
    }
    // Busy, or the first try still running at the service: it says when to ask again.
    if (status == 503) {
        const int after = AAgent.RetryAfterSeconds();
        RetryOrGiveUp(after >= 0 ? after * 1000 : FBounds.FirstPauseMsec << qMin(FTries - 1, 16),
                      AAgent.StatusText());
        return;
    }
    // Any other reply is the service's definite answer: not stored.
    FReason = TFlowAgent::FailureDetail(AAgent);
    Settle(usNotSubmitted);
}

void TFlow_Upload::RetryOrGiveUp(int APauseMsec, const QString &ADetail) {
    if (FTries < FBounds.Tries && FSince.elapsed() + APauseMsec <= FBounds.WindowMsec) {
        if (FState != usChecking) {
            SetState(usChecking);
            emit CheckingStarted(Text_Checking());
        }
        FPause.start(qMax(0, APauseMsec));
        return;
    }
    FReason = Text_NoConfirmation(ADetail);
    Settle(usNotSubmitted);
}

void TFlow_Upload::Settle(TState AState) {
    SetState(AState);
    emit Settled();
}

void TFlow_Upload::SetState(TState AState) {
    if (FState == AState)
        return;
    FState = AState;
    emit StateChanged(AState);
}
