// The instructor's create or update as one action: sent once, retried with the same key, settled as saved,
// refused, or not confirmed (and then sent again only as the very same request).
#pragma once

#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "flow/TFlowRetry.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class TAgent_Client_Base;
class TAgent_Client_Event;

// No widgets: the create/edit dialog drives it, tests run it against the service. A create carries its
// payment (card token or coupon transaction), so a lost reply must never turn into a second action: every
// try sends the bytes Start wrote under the key Start made, and the service answers a repeat with the first
// outcome. Without a reply (or on a 503) it tries again by itself within the bounds; past them it settles
// Unconfirmed, and TryAgain sends the same request again, never a new one.
class TFlow_EventSave : public QObject {
    Q_OBJECT

public:
    enum TState { esIdle, esSending, esChecking, esSaved, esRefused, esUnconfirmed };
    Q_ENUM(TState)
    using TBounds = TFlowRetry::TBounds;

    explicit TFlow_EventSave(QObject *AParent = nullptr);
    ~TFlow_EventSave() override;

    void SetBounds(const TBounds &ABounds) { FRetry.SetBounds(ABounds); }

    // A new action (the instructor pressed Create or Update): writes the request, makes a new key, sends.
    // An update names the version it was made from (AIfMatch) and the started students the instructor
    // agreed to remove. False, with the flow Refused, when the request cannot be written.
    bool Start(const QString &ABaseURL, const TDO_Event_Request &ARequest, const QByteArray &AIfMatch = {},
               const QStringList &AConfirmRemoveStarted = {});
    // After Unconfirmed: the same bytes under the same key, with fresh bounds.
    void TryAgain();
    // Forgets the running try; no signal follows.
    void Abandon();

    TState State() const { return FState; }
    bool IsRunning() const { return FState == esSending || FState == esChecking; }
    // Sent and not settled by the service: it may have acted (and, for a create, taken the payment).
    bool IsUnconfirmed() const { return IsRunning() || FState == esUnconfirmed; }
    QString Key() const { return FKey; }
    int Tries() const { return FRetry.Tries(); }
    const TDO_Event_Request &Request() const { return *FRequest; }
    // The stored event and its version tag (Saved only).
    const TDO_Event *Event() const { return FEvent.get(); }
    QByteArray ETag() const { return FETag; }
    // The status of the last try (HTTP or the agents' own codes).
    int LastStatusCode() const { return FLastStatus; }
    // The service's own reason of a refusal (empty otherwise).
    QString ServiceReason() const { return FServiceReason; }
    // The detail for the instructor (Refused or Unconfirmed): the service's refusal, the upgrade text, or
    // that no confirmation came back within the tries.
    QString Detail() const { return FDetail; }

    static QString Text_Checking();

signals:
    void StateChanged(TFlow_EventSave::TState AState);
    void CheckingStarted(const QString &AText);
    // Once per run, after Saved, Refused or Unconfirmed.
    void Settled();
    // Bytes of the current try moved so far and their total (the agent's Progress), on the UI thread.
    void Progress(qint64 ADone, qint64 ATotal);

private:
    void SendTry();
    void TryCompleted(TAgent_Client_Event &AAgent);
    void Settle(TState AState);
    void SetState(TState AState);

    TFlowRetry FRetry;
    TState FState = esIdle;
    QString FBaseURL;
    std::unique_ptr<TDO_Event_Request> FRequest;
    QByteArray FBody;
    QByteArray FIfMatch;
    QStringList FConfirmRemoveStarted;
    QString FKey;
    int FLastStatus = 0;
    QString FServiceReason;
    QString FDetail;
    std::unique_ptr<TDO_Event> FEvent;
    QByteArray FETag;
    QPointer<TAgent_Client_Base> FAgent;
};
