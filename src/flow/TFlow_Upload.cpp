/*
 * Drives one answer upload through TFlowRetry. Start serializes the request and makes the key
 * once, TryAgain starts a run, and each SendTry creates a new agent with those same bytes and key.
 * A try's completion settles Receipt on success, or NotSubmitted when the service refused or the
 * bounds ran out; otherwise the retry timer sends the next try. Each pass through TryCompleted
 * ends in one Settle or in a scheduled retry.
 */
#include "TFlow_Upload.h"

#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Upload.h"

TFlow_Upload::TFlow_Upload(QObject *AParent)
    : QObject(AParent), FRequest(std::make_unique<TDO_UploadedFile_Request>()) {
    connect(&FRetry, &TFlowRetry::TryDue, this, &TFlow_Upload::SendTry);
}

TFlow_Upload::~TFlow_Upload() { Abandon(); }

QString TFlow_Upload::Text_Checking() { return tr("Checking whether your answer arrived…"); }

QString TFlow_Upload::Text_NotSubmitted() { return tr("Your answer was NOT submitted."); }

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
    // Refuses while a run is in flight, so a second click cannot start parallel tries; nothing is
    // sent without a written body.
    if (FBody.isEmpty() || IsUnconfirmed())
        return;
    // A retry after NotSubmitted clears the previous reason and receipt so stale values never show
    // during the new run.
    FUpload.reset();
    FReason.clear();
    FRetry.Begin();
    SetState(usSending);
    SendTry();
}

void TFlow_Upload::Abandon() {
    FRetry.Stop();
    TFlowAgent::Abandon(FAgent);
}

void TFlow_Upload::SendTry() {
    FRetry.CountTry();
    auto *agent = new TAgent_Client_Upload(FBaseURL, *FRequest);
    agent->SetIdempotencyKey(FKey);
    agent->SetRequestBody(FBody);
    agent->SetTransferTimeout(FRetry.Bounds().TryMsec);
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
    QString detail;
    switch (FRetry.Judge(AAgent, detail)) {
    case TFlowRetry::rvRetrying:
        // Switches to usChecking and announces it only on the first retry of a run.
        if (FState != usChecking) {
            SetState(usChecking);
            emit CheckingStarted(Text_Checking());
        }
        return;
    case TFlowRetry::rvGaveUp:
        FReason = TFlowRetry::Text_NoConfirmation(detail);
        // Both non-retry verdicts fall through to the single NotSubmitted settle below.
        break;
    case TFlowRetry::rvFinal:
        // The service's definite answer: not stored.
        FReason = TFlowAgent::FailureDetail(AAgent);
        break;
    }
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
