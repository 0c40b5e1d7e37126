// The student's answer upload as one action: sent once, retried with the same key, settled as a receipt or
// as definitely not submitted.
#pragma once

#include "data/TDO_UploadedFile.h"
#include "flow/TFlowRetry.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TAgent_Client_Base;
class TAgent_Client_Upload;

// No widgets: the student's frame drives it, tests run it against the service. Start writes the request
// once and makes the action's key; every try of the action sends those same bytes under that key, so the
// service stores the answer once and answers a repeat with the first receipt. Without a reply (or on a 503)
// it tries again by itself within the bounds; it ends in exactly one of Receipt and NotSubmitted.
class TFlow_Upload : public QObject {
    Q_OBJECT

public:
    enum TState { usIdle, usSending, usChecking, usReceipt, usNotSubmitted };
    Q_ENUM(TState)

    using TBounds = TFlowRetry::TBounds;

    explicit TFlow_Upload(QObject *AParent = nullptr);
    ~TFlow_Upload() override;

    // How long the flow keeps trying by itself (TFlowRetry::SetDefaultBounds sets every new flow's).
    void SetBounds(const TBounds &ABounds) { FRetry.SetBounds(ABounds); }
    const TBounds &Bounds() const { return FRetry.Bounds(); }

    // A new action (the student pressed Upload): writes the request, makes a new key, sends. False, with
    // the flow NotSubmitted, when the request cannot be written.
    bool Start(const QString &ABaseURL, const TDO_UploadedFile_Request &ARequest);
    // The student's "Try again" after NotSubmitted: the same bytes under the same key, with fresh bounds.
    void TryAgain();
    // Forgets the running try; no signal follows.
    void Abandon();

    TState State() const { return FState; }
    // Sent and not yet settled: the answer may be stored without the student knowing.
    bool IsUnconfirmed() const { return FState == usSending || FState == usChecking; }
    QString Key() const { return FKey; }
    QByteArray Body() const { return FBody; }
    // Tries of the current run so far.
    int Tries() const { return FRetry.Tries(); }
    // The stored upload the service confirmed (Receipt only).
    const TDO_UploadedFile *Upload() const { return FUpload.get(); }
    const TDO_UploadedFile_Request &Request() const { return *FRequest; }
    // Why the answer was not submitted (NotSubmitted only): the service's refusal, the upgrade text, or
    // that no confirmation came back within the tries.
    QString Reason() const { return FReason; }
    // The status of the last try (HTTP or the agents' own codes).
    int LastStatusCode() const { return FLastStatus; }

    static QString Text_Checking();
    static QString Text_NotSubmitted();

signals:
    // Every change of State; Checking also comes with Text_Checking() for the student.
    void StateChanged(TFlow_Upload::TState AState);
    void CheckingStarted(const QString &AText);
    // Once per run, after Receipt or NotSubmitted.
    void Settled();
    // Bytes of the current try moved so far and their total (the agent's Progress), on the UI thread.
    void Progress(qint64 ADone, qint64 ATotal);

private:
    void SendTry();
    void TryCompleted(TAgent_Client_Upload &AAgent);
    void Settle(TState AState);
    void SetState(TState AState);

    TFlowRetry FRetry;
    TState FState = usIdle;
    QString FBaseURL;
    std::unique_ptr<TDO_UploadedFile_Request> FRequest;
    QByteArray FBody;
    QString FKey;
    int FLastStatus = 0;
    QString FReason;
    std::unique_ptr<TDO_UploadedFile> FUpload;
    QPointer<TAgent_Client_Base> FAgent;
};
