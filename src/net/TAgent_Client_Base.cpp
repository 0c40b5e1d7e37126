/*
 * Base for network agents, each a QThread whose worker runs Execute and reports through the
 * Completed and Progress signals. A registry under GRegistryLock holds every agent from
 * construction to destruction, which is what WaitForAll, RunningCount and LiveCount look at.
 * Agents delete themselves once the finished signal reaches the creating thread, or at once in
 * Abandon if never started. GShutdown is shared by all agents' HTTP clients and is raised only
 * when WaitForAll runs out of time. The remaining helpers write request records into bodies, post
 * them, map transport outcomes to status codes and read reply records back.
 */
#include "TAgent_Client_Base.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDOX_BasePlain.h"
#include "data/TDOX_BaseQuenmark.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUuid>

#include <exception>

namespace {
QMutex GRegistryLock;
QSet<TAgent_Client_Base *> &Registry() {
    static QSet<TAgent_Client_Base *> registry;
    return registry;
}
// Nothing here lowers it again, so once raised it stays raised for the rest of the process.
std::atomic<bool> GShutdown{false};
} // namespace

TAgent_Client_Base::TAgent_Client_Base(const QString &ABaseURL, QObject *AParent)
    : QThread(AParent), FBaseURL(ABaseURL) {
    // The agent object lives on the creating (UI) thread, so this runs there after the worker has ended.
    connect(this, &QThread::finished, this, &TAgent_Client_Base::HandleFinished, Qt::QueuedConnection);
    QMutexLocker lock(&GRegistryLock);
    Registry().insert(this);
}

TAgent_Client_Base::~TAgent_Client_Base() {
    QMutexLocker lock(&GRegistryLock);
    Registry().remove(this);
}

void TAgent_Client_Base::run() {
    try {
        // Exceptions are caught here, so the thread still finishes normally and Completed is still
        // emitted, with a failed status.
        Execute();
    } catch (const std::exception &e) {
        FSuccess = false;
        SetStatus(asFailed, Text_CannotReachServer(QString::fromUtf8(e.what())));
    } catch (...) {
        FSuccess = false;
        SetStatus(asFailed, Text_CannotReachServer(tr("unexpected failure")));
    }
}

void TAgent_Client_Base::HandleFinished() {
    // Completed is emitted before deletion is queued, so receivers can still read the agent's
    // results in their slot.
    emit Completed(this);
    deleteLater();
}

void TAgent_Client_Base::DisconnectReceivers() {
    disconnect(this, &TAgent_Client_Base::Completed, nullptr, nullptr);
    disconnect(this, &TAgent_Client_Base::Progress, nullptr, nullptr);
}

void TAgent_Client_Base::Abandon() {
    DisconnectReceivers();
    // Lets Execute see the interruption. A running agent still disposes of itself through
    // HandleFinished, now with no one told.
    requestInterruption();
    // Never started: no finished signal will ever come to dispose of it.
    if (!isRunning() && !isFinished())
        deleteLater();
}

bool TAgent_Client_Base::WaitForAll(int AMsec) {
    auto waitAll = [](QDeadlineTimer ADeadline) {
        QList<TAgent_Client_Base *> agents;
        {
            QMutexLocker lock(&GRegistryLock);
            // Copied so the lock is not held while waiting.
            agents = Registry().values();
        }
        bool all = true;
        // Agents are deleted only on the UI thread, which is the one waiting here.
        for (TAgent_Client_Base *a : std::as_const(agents))
            all = a->wait(ADeadline) && all;
        return all;
    };
    // First phase: up to AMsec, with negative values counted as 0. Second phase: raise the
    // shutdown flag and allow one more second.
    if (waitAll(QDeadlineTimer(qMax(0, AMsec))))
        return true;
    GShutdown = true;
    return waitAll(QDeadlineTimer(1000));
}

int TAgent_Client_Base::RunningCount() {
    QMutexLocker lock(&GRegistryLock);
    int n = 0;
    for (TAgent_Client_Base *a : std::as_const(Registry()))
        n += a->isRunning() ? 1 : 0;
    return n;
}

int TAgent_Client_Base::LiveCount() {
    QMutexLocker lock(&GRegistryLock);
    return int(Registry().size());
}

const std::atomic<bool> *TAgent_Client_Base::ShutdownFlag() { return &GShutdown; }

namespace {
// The agents' policy, the same on both clients.
template <class TClient> std::unique_ptr<TClient> NewAgentClient() {
    auto client = std::make_unique<TClient>();
    // Every agent client gets the same content type, certificate setting and the shared shutdown
    // flag.
    client->SetContentType("application/octet-stream");
    client->SetAcceptAllCertificates(true);
    client->SetAbortFlag(&GShutdown);
    return client;
}
} // namespace

std::unique_ptr<TNetHTTPClient> TAgent_Client_Base::NewClient() { return NewAgentClient<TNetHTTPClient>(); }

std::unique_ptr<TNetBulkHTTPClient> TAgent_Client_Base::NewBulkClient() {
    return NewAgentClient<TNetBulkHTTPClient>();
}

QString TAgent_Client_Base::Text_CannotReachServer() { return tr("Cannot reach server"); }

QString TAgent_Client_Base::Text_CannotReachServer(const QString &AMessage) {
    return tr("Cannot reach server (%1)").arg(AMessage);
}

QString TAgent_Client_Base::Text_NotSupported() { return tr("Agent does not support action"); }

QString TAgent_Client_Base::Text_UnableToRead(const QString &AMessage) {
    return tr("Unable to read response (%1)").arg(AMessage);
}

QString TAgent_Client_Base::Text_UnableToRead() { return tr("Unable to read response"); }

QString TAgent_Client_Base::Text_NotARecord(const QString &ANodeName) {
    return tr("the reply could not be decrypted or does not hold a \"%1\" record").arg(ANodeName);
}

bool TAgent_Client_Base::ApplyResponse(const TNetHTTPResponse &AResponse, int &AStatusCode,
                                       QString &AStatusText) {
    // Only hoReply returns true, even when the status code is an HTTP error. hoFailed and any
    // outcome not listed fall through to asFailed.
    switch (AResponse.Outcome) {
    case TNetHTTPResponse::hoReply:
        AStatusCode = AResponse.StatusCode;
        AStatusText = AResponse.StatusText;
        return true;
    case TNetHTTPResponse::hoNoReply:
        AStatusCode = asNoReply;
        AStatusText = Text_CannotReachServer();
        return false;
    case TNetHTTPResponse::hoTooLarge:
        AStatusCode = asUnreadable;
        AStatusText = Text_UnableToRead(AResponse.ErrorMessage);
        return false;
    case TNetHTTPResponse::hoFailed:
        break;
    }
    AStatusCode = asFailed;
    AStatusText = Text_CannotReachServer(AResponse.ErrorMessage);
    return false;
}

bool TAgent_Client_Base::SaveRequest(const TDOX_BaseQuenmark &ARequest, QByteArray &ABody) {
    ABody.clear();
    QBuffer buffer(&ABody);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    // An empty body counts as failure even when SaveTo_Stream succeeds.
    return ARequest.SaveTo_Stream(&buffer, TzovCryptoTool::NetworkStartCode()) && !ABody.isEmpty();
}

bool TAgent_Client_Base::LoadReply(TDOX_BaseQuenmark &ARecord, const QByteArray &ABody) {
    // Copied because QBuffer needs a non-const array to read from.
    QByteArray bytes = ABody;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    return ARecord.LoadFrom_Stream(&buffer, TzovCryptoTool::NetworkStartCode());
}

bool TAgent_Client_Base::LoadPlainReply(TDOX_BasePlain &ARecord, const QByteArray &ABody) {
    QByteArray bytes = ABody;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    return ARecord.LoadFrom_Stream(&buffer);
}

bool TAgent_Client_Base::PostRecord(TNetHTTPClient &AClient, const QString &APath,
                                    const TDOX_BaseQuenmark &ARequest, TNetHTTPResponse &AResponse) {
    // A body already set in FRequestBody is sent as it is; ARequest is serialised only when that
    // body is empty.
    QByteArray body = FRequestBody;
    if (body.isEmpty() && !SaveRequest(ARequest, body)) {
        SetStatus(asFailed, Text_CannotReachServer(tr("the request could not be written")));
        return false;
    }
    if (FTransferMsec > 0)
        AClient.SetTimeouts(AClient.ConnectTimeout(), FTransferMsec);
    // The handler runs on the worker thread, so Progress is emitted from there.
    AClient.SetProgressHandler([this](qint64 ADone, qint64 ATotal) { emit Progress(ADone, ATotal); });
    AResponse = AClient.Post(FBaseURL + APath, body, ActionHeaders());
    return ApplyResponse(AResponse);
}

QString TAgent_Client_Base::NewIdempotencyKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

TNetHTTPHeaders TAgent_Client_Base::ActionHeaders() const {
    TNetHTTPHeaders headers;
    // The header is sent only when a key has been set.
    if (!FIdempotencyKey.isEmpty())
        headers.append({"Idempotency-Key", FIdempotencyKey.toLatin1()});
    return headers;
}
