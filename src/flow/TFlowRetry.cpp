/*
 * Tracks the count and time window of one run of tries. After a try with no definite answer, it
 * arms a single-shot timer whose timeout emits TryDue. Begin starts a run, CountTry comes before
 * each send, and Judge follows each unsuccessful reply. The default bounds are shared process-wide
 * under a mutex, and each object copies them when it is constructed.
 */
#include "TFlowRetry.h"

#include "net/TAgent_Client_Base.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Guards GDefaultBounds; a flow constructed later copies whatever value was last set.
QMutex GBoundsLock;
TFlowRetry::TBounds GDefaultBounds;
} // namespace

TFlowRetry::TFlowRetry(QObject *AParent) : QObject(AParent), FBounds(DefaultBounds()) {
    FPause.setSingleShot(true);
    // Retry-After means "not before": a coarse timer may fire a few percent early.
    FPause.setTimerType(Qt::PreciseTimer);
    connect(&FPause, &QTimer::timeout, this, &TFlowRetry::TryDue);
}

void TFlowRetry::SetDefaultBounds(const TBounds &ABounds) {
    QMutexLocker lock(&GBoundsLock);
    GDefaultBounds = ABounds;
}

TFlowRetry::TBounds TFlowRetry::DefaultBounds() {
    QMutexLocker lock(&GBoundsLock);
    return GDefaultBounds;
}

void TFlowRetry::Begin() {
    FPause.stop();
    FTries = 0;
    FSince.start();
}

bool TFlowRetry::IsUnknownOutcome(int AStatus) {
    return AStatus == TAgent_Client_Base::asNoReply || AStatus == TAgent_Client_Base::asFailed ||
           AStatus == TAgent_Client_Base::asUnreadable;
}

QString TFlowRetry::Text_NoConfirmation(const QString &ADetail) {
    return tr("The service did not confirm it after several tries (%1).").arg(ADetail);
}

TFlowRetry::TVerdict TFlowRetry::Judge(const TAgent_Client_Base &AAgent, QString &ADetail) {
    const int status = AAgent.StatusCode();
    // The pause doubles with each earlier try. With FirstPauseMsec 2000, the pause after try 1 is
    // 2000 and after try 2 is 4000.
    const int backOff = FBounds.FirstPauseMsec << qMin(qMax(FTries - 1, 0), 16);
    int pause = -1;
    if (IsUnknownOutcome(status))
        pause = backOff;
    // Busy, or the first try still running at the service: it says when to ask again.
    else if (status == 503)
        pause = AAgent.RetryAfterSeconds() >= 0 ? AAgent.RetryAfterSeconds() * 1000 : backOff;
    if (pause < 0)
        return rvFinal;
    ADetail = AAgent.StatusText();
    // With the default bounds, after try 2 at 12000 ms elapsed, 12000 + 4000 <= 30000 and 2 < 3,
    // so try 3 is scheduled.
    if (FTries < FBounds.Tries && FSince.elapsed() + pause <= FBounds.WindowMsec) {
        FPause.start(qMax(0, pause));
        return rvRetrying;
    }
    return rvGaveUp;
}
