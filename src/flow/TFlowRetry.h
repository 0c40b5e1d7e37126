// The bounded retry of one action under one key, shared by the flows that change the service.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TAgent_Client_Base;

// A try that got no reply (or a 503) may have been acted on: only asking again under the same key tells.
// This decides whether another try is due and when; the flow sends it on TryDue.
class TFlowRetry : public QObject {
    Q_OBJECT

public:
    // At most Tries tries, a new one only while it can start within WindowMsec of the first; the pause
    // after the n-th try is FirstPauseMsec * 2^(n-1), or the service's Retry-After when it gave one. A try
    // gives up after TryMsec without data, so three fit in about half a minute.
    struct TBounds {
        int Tries = 3;
        int WindowMsec = 30000;
        int FirstPauseMsec = 2000;
        int TryMsec = 10000;
    };
    enum TVerdict {
        rvFinal,    // the service's definite answer: act on it
        rvRetrying, // another try follows on TryDue
        rvGaveUp    // no definite answer within the bounds
    };

    explicit TFlowRetry(QObject *AParent = nullptr);

    void SetBounds(const TBounds &ABounds) { FBounds = ABounds; }
    const TBounds &Bounds() const { return FBounds; }
    // Bounds every new flow starts with (tests shorten them); a default TBounds restores the standard.
    static void SetDefaultBounds(const TBounds &ABounds);
    static TBounds DefaultBounds();

    // A new run of tries: counts from zero, the window from now.
    void Begin();
    // Counts the try about to be sent.
    void CountTry() { ++FTries; }
    int Tries() const { return FTries; }
    // After an unsuccessful try: whether its status leaves the outcome unknown, and if so whether another
    // try fits. ADetail is why the last try gave no answer (for the give-up message).
    TVerdict Judge(const TAgent_Client_Base &AAgent, QString &ADetail);
    void Stop() { FPause.stop(); }

    // Whether a status says the service's outcome is unknown (no reply, a dropped or unreadable reply).
    static bool IsUnknownOutcome(int AStatus);
    // Why a run gave up: no confirmation came back within the tries (ADetail: the last try's status).
    static QString Text_NoConfirmation(const QString &ADetail);

signals:
    void TryDue();

private:
    TBounds FBounds;
    int FTries = 0;
    QElapsedTimer FSince;
    QTimer FPause;
};
