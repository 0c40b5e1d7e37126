// HTTP client for long runs of large replies over one kept connection (the bulk download of answer files).
// It runs on libcurl in the calling thread: the network manager's own thread, its event wakeups and the
// copies of every piece between the two threads cost more CPU than fetching the bytes does.
#pragma once

#include "net/TNetHTTPClient.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <memory>

// Requests block the calling thread; one client belongs to one thread at a time. Its connection is kept
// between requests and made again when the server closed it.
class TNetBulkHTTPClient {
public:
    TNetBulkHTTPClient();
    ~TNetBulkHTTPClient();
    TNetBulkHTTPClient(const TNetBulkHTTPClient &) = delete;
    TNetBulkHTTPClient &operator=(const TNetBulkHTTPClient &) = delete;

    // The same policy and limits as TNetHTTPClient's setters of the same names; new clients start with its
    // defaults.
    void SetContentType(const QByteArray &AValue) { FContentType = AValue; }
    void SetAcceptAllCertificates(bool AValue) { FAcceptAll = AValue; }
    void AddTrustedCertificate(const QSslCertificate &ACertificate) { FTrusted.append(ACertificate); }
    void SetTimeouts(int AConnectMsec, int ATransferMsec);
    int ConnectTimeout() const { return FConnectMsec; }
    int TransferTimeout() const { return FTransferMsec; }
    void SetMaxReplyBytes(qint64 AValue) { FMaxReplyBytes = qMax<qint64>(1, AValue); }
    void SetReplyBuffer(QByteArray &&ABuffer) { FReplyBuffer = std::move(ABuffer); }
    void SetProgressHandler(TNetHTTPClient::TProgressHandler AHandler) { FProgress = std::move(AHandler); }
    void SetAbortFlag(const std::atomic<bool> *AFlag) { FAbortFlag = AFlag; }

    TNetHTTPResponse Post(const QString &AURL, const QByteArray &ABody);

private:
    struct TTransfer;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    QByteArray FContentType = "application/octet-stream";
    bool FAcceptAll = false;
    QList<QSslCertificate> FTrusted;
    int FConnectMsec;
    int FTransferMsec;
    qint64 FMaxReplyBytes;
    const std::atomic<bool> *FAbortFlag = nullptr;
    QByteArray FReplyBuffer;
    TNetHTTPClient::TProgressHandler FProgress;
};
