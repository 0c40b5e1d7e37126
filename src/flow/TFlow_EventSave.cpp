/*
 * Drives one event create or update through TFlowRetry. Start serializes the request and makes the
 * key once, TryAgain begins a run of tries, and SendTry builds a fresh agent for each try carrying
 * those same bytes and key. A try's completion either settles the flow as saved, refused or
 * unconfirmed, or leaves the retry timer to call SendTry again. StateChanged is emitted only when
 * the state actually differs, and Settled follows each settling.
 */
#include "TFlow_EventSave.h"

#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Event.h"

TFlow_EventSave::TFlow_EventSave(QObject *AParent)
    : QObject(AParent), FRequest(std::make_unique<TDO_Event_Request>()) {
    connect(&FRetry, &TFlowRetry::TryDue, this, &TFlow_EventSave::SendTry);
}

TFlow_EventSave::~TFlow_EventSave() { Abandon(); }

QString TFlow_EventSave::Text_Checking() { return tr("Checking whether the service stored the event…"); }

bool TFlow_EventSave::Start(const QString &ABaseURL, const TDO_Event_Request &ARequest,
                            const QByteArray &AIfMatch, const QStringList &AConfirmRemoveStarted) {
    Abandon();
    FState = esIdle;
    FBaseURL = ABaseURL;
    // The request is copied so it outlives the caller's object for every later try.
    FRequest = std::make_unique<TDO_Event_Request>(ARequest);
    FIfMatch = AIfMatch;
    FConfirmRemoveStarted = AConfirmRemoveStarted;
    FEvent.reset();
    FETag.clear();
    FServiceReason.clear();
    FDetail.clear();
    // Written once: every try of this action sends these bytes under this key.
    FKey = TAgent_Client_Base::NewIdempotencyKey();
    FBody.clear();
    if (!TAgent_Client_Base::SaveRequest(*FRequest, FBody)) {
        FDetail = tr("The event could not be prepared for sending.");
        Settle(esRefused);
        return false;
    }
    TryAgain();
    return true;
}

void TFlow_EventSave::TryAgain() {
    // Nothing is resent without a written body, and no second run starts while one is in flight.
    if (FBody.isEmpty() || IsRunning())
        return;
    FDetail.clear();
    FRetry.Begin();
    SetState(esSending);
    SendTry();
}

void TFlow_EventSave::Abandon() {
    FRetry.Stop();
    TFlowAgent::Abandon(FAgent);
}

void TFlow_EventSave::SendTry() {
    FRetry.CountTry();
    auto *agent = new TAgent_Client_Event(FBaseURL, *FRequest);
    agent->SetIdempotencyKey(FKey);
    agent->SetRequestBody(FBody);
    agent->SetTransferTimeout(FRetry.Bounds().TryMsec);
    // Only the raUpdateFromCovid19 action carries the If-Match version and the confirmed removals;
    // other actions send neither.
    if (FRequest->Action() == TDO_Event_Request::raUpdateFromCovid19) {
        agent->SetIfMatch(FIfMatch);
        agent->SetConfirmRemoveStarted(FConfirmRemoveStarted);
    }
    connect(agent, &TAgent_Client_Base::Progress, this, &TFlow_EventSave::Progress);
    TFlowAgent::Run(FAgent, agent, this, [this](TAgent_Client_Event &AAgent) { TryCompleted(AAgent); });
}

void TFlow_EventSave::TryCompleted(TAgent_Client_Event &AAgent) {
    FLastStatus = AAgent.StatusCode();
    if (AAgent.Success() && AAgent.Event()) {
        FEvent = std::make_unique<TDO_Event>(*AAgent.Event());
        FETag = AAgent.ETag();
        Settle(esSaved);
        return;
    }
    QString detail;
    switch (FRetry.Judge(AAgent, detail)) {
    case TFlowRetry::rvRetrying:
        // CheckingStarted is emitted only on the first retry of a run; later retries stay in
        // esChecking without another signal.
        if (FState != esChecking) {
            SetState(esChecking);
            emit CheckingStarted(Text_Checking());
        }
        return;
    case TFlowRetry::rvGaveUp:
        FDetail = TFlowRetry::Text_NoConfirmation(detail);
        Settle(esUnconfirmed);
        return;
    case TFlowRetry::rvFinal:
        // A definite refusal keeps the service's own reason separate from the detail shown to the
        // instructor.
        FServiceReason = AAgent.Reason();
        FDetail = TFlowAgent::FailureDetail(AAgent);
        Settle(esRefused);
        return;
    }
}

void TFlow_EventSave::Settle(TState AState) {
    SetState(AState);
    emit Settled();
}

void TFlow_EventSave::SetState(TState AState) {
    if (FState == AState)
        return;
    FState = AState;
    emit StateChanged(AState);
}
