// HTTP client for one worker thread: requests that block only that thread, with time-outs and a TLS policy.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;

// What came back from one request.
struct TNetHTTPResponse {
    // hoTooLarge: the reply grew past the client's size cap and was dropped unread (ErrorMessage says so).
    enum TOutcome { hoReply, hoNoReply, hoFailed, hoTooLarge };
    TOutcome Outcome = hoNoReply;
    int StatusCode = 0; // HTTP status when Outcome is hoReply
    QString StatusText; // reason phrase when Outcome is hoReply
    QByteArray Body;
    QByteArray ContentType;
    QString ErrorMessage; // the failure's message when Outcome is hoFailed or hoTooLarge
    // The reply's headers as they came (names as the server spelled them).
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool HasReply() const { return Outcome == hoReply; }
    // The first header of that name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray &AName) const;
    QByteArray ETag() const { return Header("ETag"); }
    // The service's own reason for a refusal, when it gave one.
    QString Reason() const { return QString::fromUtf8(Header("X-Reason")); }
    // Retry-After in whole seconds; -1 when absent or not a number of seconds.
    int RetryAfterSeconds() const;
};

// Headers sent with one request, in order.
using TNetHTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

// Must be created, used and destroyed on one thread (the network manager lives there). Each request runs a
// local event loop on that thread until the reply has finished or a time-out has struck.
class TNetHTTPClient {
public:
    TNetHTTPClient();
    ~TNetHTTPClient();
    TNetHTTPClient(const TNetHTTPClient &) = delete;
    TNetHTTPClient &operator=(const TNetHTTPClient &) = delete;

    void SetContentType(const QByteArray &AValue) { FContentType = AValue; }
    // The service's agents accept every server certificate; other clients verify the ordinary way.
    void SetAcceptAllCertificates(bool AValue) { FAcceptAll = AValue; }
    // Trusts this certificate as an extra authority besides the system's (a self-signed development server).
    void AddTrustedCertificate(const QSslCertificate &ACertificate) { FTrusted.append(ACertificate); }
    // A header sent with every following request of this client; an empty value removes it.
    void SetHeader(const QByteArray &AName, const QByteArray &AValue);
    // HTTP Basic credentials, sent with the request.
    void SetBasicAuthentication(const QString &AUser, const QString &APassword);
    // Milliseconds; 0 disables the time-out.
    void SetTimeouts(int AConnectMsec, int ATransferMsec);
    int ConnectTimeout() const { return FConnectMsec; }
    int TransferTimeout() const { return FTransferMsec; }
    // Largest reply body accepted, in bytes; a longer one (declared or as it arrives) is aborted while it is
    // being read, so memory never holds more than about this much.
    void SetMaxReplyBytes(qint64 AValue) { FMaxReplyBytes = qMax<qint64>(1, AValue); }
    qint64 MaxReplyBytes() const { return FMaxReplyBytes; }
    // Storage the next reply's body is read into: its capacity is kept, so a run of large replies does not
    // fault in fresh memory for each one.
    void SetReplyBuffer(QByteArray &&ABuffer) { FReplyBuffer = std::move(ABuffer); }
    // Told the bytes moved by a request so far and their total (request body plus reply, the reply's part
    // once its length is known; -1 while nothing is known), at most about ten times a second and once at the
    // end. Runs on this client's thread.
    using TProgressHandler = std::function<void(qint64 ADone, qint64 ATotal)>;
    void SetProgressHandler(TProgressHandler AHandler) { FProgress = std::move(AHandler); }
    // A flag that aborts a running request when it becomes true (checked a few times per second).
    void SetAbortFlag(const std::atomic<bool> *AFlag) { FAbortFlag = AFlag; }

    TNetHTTPResponse Get(const QString &AURL);
    // AHeaders are sent with this request only, after (and overriding) the client's own.
    TNetHTTPResponse Post(const QString &AURL, const QByteArray &ABody, const TNetHTTPHeaders &AHeaders = {});

    // Defaults for new clients (tests shorten them).
    static void SetDefaultTimeouts(int AConnectMsec, int ATransferMsec);
    static int DefaultConnectTimeout();
    static int DefaultTransferTimeout();
    // The cap new clients start with: the largest record a reply carries, which is an event with its question
    // document (Base64 in the XML, 4/3 of its size), plus room for the record around it and the container.
    static qint64 StandardMaxReplyBytes();
    // Tests lower it; 0 or less restores the standard cap.
    static void SetDefaultMaxReplyBytes(qint64 AValue);
    static qint64 DefaultMaxReplyBytes();
    // "the reply is larger than %1 MiB" (or KiB below one MiB), the detail of a refused reply.
    static QString Text_ReplyTooLarge(qint64 AMaxBytes);
    // The failures' texts, shared with the bulk client.
    static QString Text_InvalidAddress(const QString &AURL);
    static QString Text_ConnectTimedOut(int AMsec);
    static QString Text_NoData(int AMsec);
    static QString Text_Cancelled();
    static QString Text_UnknownFailure();

private:
    TNetHTTPResponse Perform(bool APost, const QString &AURL, const QByteArray &ABody,
                             const TNetHTTPHeaders &AHeaders);

    std::unique_ptr<QNetworkAccessManager> FManager;
    QByteArray FContentType = "application/octet-stream";
    bool FAcceptAll = false;
    QList<QSslCertificate> FTrusted;
    QByteArray FAuthorization;
    TNetHTTPHeaders FHeaders;
    int FConnectMsec;
    int FTransferMsec;
    qint64 FMaxReplyBytes;
    const std::atomic<bool> *FAbortFlag = nullptr;
    QByteArray FReplyBuffer;
    TProgressHandler FProgress;
};
