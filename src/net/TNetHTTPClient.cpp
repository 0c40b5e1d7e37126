#include "TNetHTTPClient.h"

#include "data/TDO_Event.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {
std::atomic<int> GDefaultConnectMsec{15000};
std::atomic<int> GDefaultTransferMsec{60000};
std::atomic<qint64> GDefaultMaxReplyBytes{0};

// The translation context of this file's texts.
struct TNetHTTPClientText {
    Q_DECLARE_TR_FUNCTIONS(TNetHTTPClient)
};

// A time-out as people read it: whole seconds, or one decimal below ten seconds.
QString SecondsText(int AMsec) {
    return AMsec % 1000 == 0 || AMsec >= 10000 ? QString::number((AMsec + 500) / 1000)
                                               : QString::number(AMsec / 1000.0, 'f', 1);
}
// The network manager leaves Nagle's algorithm on and gives no access to its sockets. It sends a body in
// pieces smaller than a segment, and each piece then waits for the acknowledgement of the one before, which
// the receiver may hold back for 40 ms: a 1 MiB answer file took six times as long as its bytes need. So once
// a connection is up, the sockets of this process connected to the server's port are set to send at once.
void SendWithoutDelay(int APort) {
#ifdef Q_OS_LINUX
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    const int own = dirfd(fds);
    while (const dirent *entry = readdir(fds)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (!ok || fd == own)
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        int port = -1;
        if (peer.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
        else if (peer.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
        const int one = 1;
        if (port == APort)
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    closedir(fds);
#else
    Q_UNUSED(APort);
#endif
}
} // namespace

QByteArray TNetHTTPResponse::Header(const QByteArray &AName) const {
    for (const auto &h : Headers)
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

int TNetHTTPResponse::RetryAfterSeconds() const {
    bool ok = false;
    const int seconds = Header("Retry-After").trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : -1;
}

TNetHTTPClient::TNetHTTPClient()
    : FManager(std::make_unique<QNetworkAccessManager>()), FConnectMsec(GDefaultConnectMsec.load()),
      FTransferMsec(GDefaultTransferMsec.load()), FMaxReplyBytes(DefaultMaxReplyBytes()) {}

TNetHTTPClient::~TNetHTTPClient() = default;

void TNetHTTPClient::SetBasicAuthentication(const QString &AUser, const QString &APassword) {
    FAuthorization = "Basic " + (AUser + QLatin1Char(':') + APassword).toUtf8().toBase64();
}

void TNetHTTPClient::SetHeader(const QByteArray &AName, const QByteArray &AValue) {
    FHeaders.removeIf(
        [&](const auto &AHeader) { return AHeader.first.compare(AName, Qt::CaseInsensitive) == 0; });
    if (!AValue.isEmpty())
        FHeaders.append({AName, AValue});
}

void TNetHTTPClient::SetTimeouts(int AConnectMsec, int ATransferMsec) {
    FConnectMsec = qMax(0, AConnectMsec);
    FTransferMsec = qMax(0, ATransferMsec);
}

void TNetHTTPClient::SetDefaultTimeouts(int AConnectMsec, int ATransferMsec) {
    GDefaultConnectMsec = qMax(0, AConnectMsec);
    GDefaultTransferMsec = qMax(0, ATransferMsec);
}

int TNetHTTPClient::DefaultConnectTimeout() { return GDefaultConnectMsec; }
int TNetHTTPClient::DefaultTransferTimeout() { return GDefaultTransferMsec; }

qint64 TNetHTTPClient::StandardMaxReplyBytes() {
    // Base64 turns 3 bytes into 4 and breaks lines every 76 characters with CR LF.
    const qint64 base64 = (TDO_Event_Covid19::MaxResourceFileBytes + 2) / 3 * 4;
    return base64 + base64 / 76 * 2 + 1024 * 1024;
}

void TNetHTTPClient::SetDefaultMaxReplyBytes(qint64 AValue) {
    GDefaultMaxReplyBytes = qMax<qint64>(0, AValue);
}

qint64 TNetHTTPClient::DefaultMaxReplyBytes() {
    const qint64 value = GDefaultMaxReplyBytes.load();
    return value > 0 ? value : StandardMaxReplyBytes();
}

QString TNetHTTPClient::Text_ReplyTooLarge(qint64 AMaxBytes) {
    if (AMaxBytes >= 1024 * 1024)
        return TNetHTTPClientText::tr("the reply is larger than %1 MiB").arg(AMaxBytes / (1024 * 1024));
    return TNetHTTPClientText::tr("the reply is larger than %1 KiB").arg(qMax<qint64>(1, AMaxBytes / 1024));
}

QString TNetHTTPClient::Text_InvalidAddress(const QString &AURL) {
    return TNetHTTPClientText::tr("Invalid address \"%1\"").arg(AURL);
}

QString TNetHTTPClient::Text_ConnectTimedOut(int AMsec) {
    return TNetHTTPClientText::tr("Connection timed out after %1 seconds").arg(SecondsText(AMsec));
}

QString TNetHTTPClient::Text_NoData(int AMsec) {
    return TNetHTTPClientText::tr("No data from the server for %1 seconds").arg(SecondsText(AMsec));
}

QString TNetHTTPClient::Text_Cancelled() { return TNetHTTPClientText::tr("Request cancelled"); }

QString TNetHTTPClient::Text_UnknownFailure() { return TNetHTTPClientText::tr("Unknown network failure"); }

TNetHTTPResponse TNetHTTPClient::Get(const QString &AURL) { return Perform(false, AURL, {}, {}); }

TNetHTTPResponse TNetHTTPClient::Post(const QString &AURL, const QByteArray &ABody,
                                      const TNetHTTPHeaders &AHeaders) {
    return Perform(true, AURL, ABody, AHeaders);
}

TNetHTTPResponse TNetHTTPClient::Perform(bool APost, const QString &AURL, const QByteArray &ABody,
                                         const TNetHTTPHeaders &AHeaders) {
    TNetHTTPResponse result;
    const QUrl url(AURL);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        result.Outcome = TNetHTTPResponse::hoFailed;
        result.ErrorMessage = Text_InvalidAddress(AURL);
        return result;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, FContentType);
    // The service speaks HTTP/1.1 only; skipping the upgrade negotiation keeps the exchange predictable.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!FAuthorization.isEmpty())
        request.setRawHeader("Authorization", FAuthorization);
    for (const auto &h : std::as_const(FHeaders))
        request.setRawHeader(h.first, h.second);
    for (const auto &h : AHeaders)
        request.setRawHeader(h.first, h.second);
    if (FTransferMsec > 0)
        request.setTransferTimeout(FTransferMsec);
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (https) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        if (FAcceptAll)
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        for (const QSslCertificate &c : std::as_const(FTrusted))
            ssl.addCaCertificate(c);
        request.setSslConfiguration(ssl);
    }

    QNetworkReply *reply = APost ? FManager->post(request, ABody) : FManager->get(request);
    if (!reply)
        return result; // hoNoReply
    std::unique_ptr<QNetworkReply> owner(reply);

    QEventLoop loop;
    QString ownAbortMessage;
    auto abortWith = [&](const QString &AMessage) {
        if (ownAbortMessage.isEmpty())
            ownAbortMessage = AMessage;
        reply->abort();
    };

    if (FAcceptAll)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    // A connection kept from an earlier request was set when it was made.
    const int port = url.port(https ? 443 : 80);
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [port] { SendWithoutDelay(port); });

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    if (FConnectMsec > 0) {
        QObject::connect(&connectTimer, &QTimer::timeout, reply,
                         [&] { abortWith(Text_ConnectTimedOut(FConnectMsec)); });
        auto connected = [&connectTimer] { connectTimer.stop(); };
        QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, connected);
        QObject::connect(reply, &QNetworkReply::encrypted, &connectTimer, connected);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, connected);
        QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer,
                         [&connectTimer](qint64 ASent, qint64) {
                             if (ASent > 0)
                                 connectTimer.stop();
                         });
        connectTimer.start(FConnectMsec);
    }

    // Sent and received bytes reported together, so one bar covers a large upload and a large reply alike.
    qint64 sent = 0, sendTotal = APost ? ABody.size() : 0, received = 0, receiveTotal = -1;
    QElapsedTimer sinceReport;
    auto report = [&](bool AForce) {
        if (!FProgress || (!AForce && sinceReport.isValid() && sinceReport.elapsed() < 100))
            return;
        sinceReport.start();
        const qint64 total = receiveTotal < 0 ? (sendTotal > 0 ? sendTotal : -1) : sendTotal + receiveTotal;
        FProgress(sent + received, total);
    };
    if (FProgress) {
        // Qt reports the upload as (0, 0) again once it is over: counts only grow.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 ASent, qint64 ATotal) {
            sent = qMax(sent, ASent);
            if (ATotal > 0)
                sendTotal = ATotal;
            report(ATotal > 0 && ASent == ATotal);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&](qint64 AReceived, qint64 ATotal) {
                             received = qMax(received, AReceived);
                             if (ATotal >= 0)
                                 receiveTotal = ATotal;
                             report(ATotal > 0 && AReceived == ATotal);
                         });
    }

    QTimer abortPoll;
    if (FAbortFlag) {
        QObject::connect(&abortPoll, &QTimer::timeout, reply, [&] {
            if (FAbortFlag->load())
                abortWith(Text_Cancelled());
        });
        abortPoll.start(100);
    }

    // The body is taken as it arrives, so the cap holds while reading: a declared length past it is refused
    // at the headers, an undeclared one (chunked, or until close) once it grows past it.
    QByteArray body = std::move(FReplyBuffer);
    body.resize(0);
    bool tooLarge = false;
    auto refuseTooLarge = [&] {
        tooLarge = true;
        body = QByteArray();
        abortWith(Text_ReplyTooLarge(FMaxReplyBytes));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (tooLarge || !length.isValid())
            return;
        if (length.toLongLong() > FMaxReplyBytes)
            refuseTooLarge();
        else
            body.reserve(length.toLongLong()); // one allocation instead of doubling as it arrives
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (tooLarge)
            return;
        const qint64 available = reply->bytesAvailable();
        if (body.size() + available > FMaxReplyBytes) {
            refuseTooLarge();
            return;
        }
        // Straight into the body: no temporary copy of each piece.
        const qsizetype had = body.size();
        body.resize(had + available);
        const qint64 got = reply->read(body.data() + had, available);
        body.resize(had + qMax<qint64>(0, got));
    });

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    abortPoll.stop();
    // The end is always reported: throttling may have skipped it, and a reply without a declared length
    // never reached its total.
    if (FProgress && reply->error() == QNetworkReply::NoError) {
        sent = sendTotal;
        receiveTotal = received;
        report(true);
    }

    if (tooLarge) {
        result.Outcome = TNetHTTPResponse::hoTooLarge;
        result.ErrorMessage = ownAbortMessage;
        return result;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are transport failures (refused, closed, time-out, TLS); a status line that arrived
    // before one of them does not make the reply whole.
    const bool transportFailure = error != QNetworkReply::NoError && int(error) < 100;
    if (status.isValid() && !transportFailure) {
        result.Outcome = TNetHTTPResponse::hoReply;
        result.StatusCode = status.toInt();
        result.StatusText =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        // A server whose status line can only carry the standard phrase puts its own reason in this header.
        const QByteArray ownReason = reply->rawHeader("X-Reason").trimmed();
        if (!ownReason.isEmpty())
            result.StatusText = QString::fromUtf8(ownReason);
        result.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.Headers = reply->rawHeaderPairs();
        if (body.size() + reply->bytesAvailable() > FMaxReplyBytes) {
            result = TNetHTTPResponse();
            result.Outcome = TNetHTTPResponse::hoTooLarge;
            result.ErrorMessage = Text_ReplyTooLarge(FMaxReplyBytes);
            return result;
        }
        body += reply->readAll();
        result.Body = std::move(body);
        return result;
    }

    result.Outcome = TNetHTTPResponse::hoFailed;
    if (!ownAbortMessage.isEmpty())
        result.ErrorMessage = ownAbortMessage;
    else if (error == QNetworkReply::OperationCanceledError && FTransferMsec > 0)
        result.ErrorMessage = Text_NoData(FTransferMsec);
    else
        result.ErrorMessage = reply->errorString();
    if (result.ErrorMessage.isEmpty())
        result.ErrorMessage = Text_UnknownFailure();
    return result;
}
