/*
 * Accepts TLS clients on loopback, opens one TLS connection to the service for each client, and
 * relays bytes between the two while applying queued faults one whole request at a time.
 * incomingConnection builds a TLink holding both sockets and wires their signals. ClientData
 * buffers client bytes, cuts out whole requests, records each as a TSeen and takes the next fault
 * from FFaults, which all links share. ServiceData then treats the reply according to the fault of
 * that link's latest request. Close aborts both sockets once and marks the link so later signals
 * are ignored.
 */
#include "TFaultProxy.h"

#include "TServiceFixture.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

// Links are only ever appended to FLinks and never removed, so the raw TLink pointers captured by
// the signal lambdas stay valid for the proxy's lifetime.
struct TFaultProxy::TLink {
    std::unique_ptr<QSslSocket> Client;
    std::unique_ptr<QSslSocket> Service;
    QByteArray Request;   // client bytes not yet split into whole requests
    QByteArray ToService; // waiting for the service connection to be encrypted
    TFault Fault = fPass; // of the request last read
    qint64 Bytes = 0;
    qint64 ReplyBytes = 0; // passed back since that request
    QByteArray ReplyHead;  // the reply's start until its header block is complete
    qint64 BodyAt = -1;    // where the reply's body starts, once known
    qint64 BodyLength = 0;
    bool Closed = false;
};

// A missing or unreadable file leaves the certificate or key null, which makes Start return false.
TFaultProxy::TFaultProxy(int AServicePort, const QString &ACertificatePath, const QString &AKeyPath,
                         QObject *AParent)
    : QTcpServer(AParent), FServicePort(AServicePort) {
    QFile cert(ACertificatePath);
    if (cert.open(QIODevice::ReadOnly))
        FCertificate = QSslCertificate(&cert, QSsl::Pem);
    QFile key(AKeyPath);
    if (key.open(QIODevice::ReadOnly)) {
        const QByteArray pem = key.readAll();
        // The key format is not known in advance, so RSA is tried first and EC only when RSA
        // parsing gives a null key.
        FKey = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        if (FKey.isNull())
            FKey = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    }
}

TFaultProxy::TFaultProxy(const TServiceFixture &AService, QObject *AParent)
    : TFaultProxy(AService.Port(), AService.CertificatePath(), AService.KeyPath(), AParent) {}

// Aborting every link here stops the sockets before they are destroyed along with FLinks.
TFaultProxy::~TFaultProxy() { CloseAll(); }

bool TFaultProxy::Start() {
    // Port 0 lets the system choose a free port, which serverPort() and BaseURL() then report.
    return !FCertificate.isNull() && !FKey.isNull() && listen(QHostAddress::LocalHost, 0);
}

QString TFaultProxy::BaseURL() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

void TFaultProxy::AddFault(TFault AFault, qint64 ABytes) { FFaults.append({AFault, ABytes}); }

// Queued faults are kept; only the record of requests and the connection count start over.
void TFaultProxy::ResetCounts() {
    FSeen.clear();
    FConnections = 0;
}

void TFaultProxy::CloseAll() {
    for (auto &link : FLinks)
        Close(link.get());
}

void TFaultProxy::incomingConnection(qintptr ADescriptor) {
    ++FConnections;
    auto link = std::make_unique<TLink>();
    TLink *l = link.get();
    link->Client = std::make_unique<QSslSocket>();
    link->Service = std::make_unique<QSslSocket>();
    QSslSocket *client = link->Client.get();
    QSslSocket *service = link->Service.get();
    FLinks.push_back(std::move(link));
    // A failed descriptor still counts as a connection, and the link is marked closed so its
    // handlers do nothing.
    if (!client->setSocketDescriptor(ADescriptor)) {
        l->Closed = true;
        return;
    }
    client->setLocalCertificate(FCertificate);
    client->setPrivateKey(FKey);
    client->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(client, &QSslSocket::readyRead, this, [this, l] { ClientData(l); });
    connect(client, &QSslSocket::disconnected, this, [this, l] { Close(l); });
    client->startServerEncryption();

    service->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Requests read before the service handshake finishes wait in ToService and are written here
    // in one piece.
    connect(service, &QSslSocket::encrypted, this, [l] {
        l->Service->write(l->ToService);
        l->ToService.clear();
    });
    connect(service, &QSslSocket::readyRead, this, [this, l] { ServiceData(l); });
    connect(service, &QSslSocket::disconnected, this, [this, l] {
        // What the service sent last still reaches the client before it sees the close.
        if (!l->Closed && l->Fault == fPass)
            l->Client->disconnectFromHost();
    });
    service->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(FServicePort));
}

void TFaultProxy::ClientData(TLink *ALink) {
    if (ALink->Closed)
        return;
    ALink->Request += ALink->Client->readAll();
    // Whole requests only: the header block, then Content-Length bytes of body.
    for (;;) {
        const qsizetype end = ALink->Request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = ALink->Request.left(end).split('\n');
        TSeen seen;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        seen.Method = first.value(0);
        seen.Path = first.value(1);
        qint64 length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "idempotency-key")
                seen.Key = value;
        }
        // Header end plus the 4-byte blank line plus the body, e.g. headers ending at 50 with
        // Content-Length 10 give 64 bytes.
        const qint64 whole = end + 4 + length;
        if (ALink->Request.size() < whole)
            return;
        const QByteArray request = ALink->Request.left(whole);
        ALink->Request.remove(0, whole);
        // Faults are consumed in order across all links, so on two connections the second request
        // seen takes the second fault, whichever link carries it.
        const TPending pending = FFaults.isEmpty() ? TPending{fPass, 0} : FFaults.takeFirst();
        seen.Fault = pending.Fault;
        FSeen.append(seen);
        ALink->Fault = pending.Fault;
        ALink->Bytes = pending.Bytes;
        // Reply tracking restarts for each request, because the fault applies to the reply that
        // follows it.
        ALink->ReplyBytes = 0;
        ALink->ReplyHead.clear();
        ALink->BodyAt = -1;
        ALink->BodyLength = 0;
        QByteArray forward = request;
        switch (pending.Fault) {
        case fStall:
            // The request has already been removed from the buffer and is neither forwarded nor
            // answered.
            return;
        case fBusy:
            ALink->Client->write("HTTP/1.1 503 Service Unavailable\r\nRetry-After: " +
                                 QByteArray::number(pending.Bytes) + "\r\nContent-Length: 0\r\n\r\n");
            // Nothing is forwarded, so parsing goes on with any further pipelined request already
            // buffered.
            continue;
        case fCutRequest:
            forward = request.left(pending.Bytes);
            break;
        default:
            break;
        }
        if (ALink->Service->isEncrypted())
            ALink->Service->write(forward);
        else
            ALink->ToService += forward;
        // abort drops unsent data, so flushing first pushes out the partial request before both
        // sides are closed.
        if (pending.Fault == fCutRequest) {
            ALink->Service->flush();
            Close(ALink);
            return;
        }
    }
}

void TFaultProxy::ServiceData(TLink *ALink) {
    // Reading comes before the closed check so the socket's buffer is drained even after the link
    // is closed.
    QByteArray data = ALink->Service->readAll();
    if (ALink->Closed)
        return;
    switch (ALink->Fault) {
    case fDropReply:
        // The service has acted (it is answering); the client never hears it.
        Close(ALink);
        return;
    case fCutReply: {
        // With Bytes 10, a first chunk of 6 passes whole (ReplyBytes 6); a second chunk of 8 gets
        // room 4, ReplyBytes reaches 10, and the link closes.
        const qint64 room = qMax<qint64>(0, ALink->Bytes - ALink->ReplyBytes);
        ALink->Client->write(data.left(room));
        ALink->ReplyBytes += qMin<qint64>(room, data.size());
        if (ALink->ReplyBytes >= ALink->Bytes) {
            ALink->Client->flush();
            Close(ALink);
        }
        return;
    }
    case fCorruptReply: {
        // The reply's start is collected until the blank line appears, so the body offset and
        // Content-Length are known even when headers span several chunks.
        if (ALink->BodyAt < 0) {
            ALink->ReplyHead += data;
            const qsizetype end = ALink->ReplyHead.indexOf("\r\n\r\n");
            if (end >= 0) {
                ALink->BodyAt = end + 4;
                for (const QByteArray &line : ALink->ReplyHead.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        ALink->BodyLength = line.mid(15).trimmed().toLongLong();
            }
        }
        if (ALink->BodyAt >= 0) {
            // Offsets count from the reply's first byte. With BodyAt 100 and BodyLength 20, Bytes
            // 3 targets byte 103 and Bytes -1 targets 119, the body's last byte.
            const qint64 target =
                ALink->BodyAt + (ALink->Bytes >= 0 ? ALink->Bytes : ALink->BodyLength + ALink->Bytes);
            // ReplyBytes counts the reply bytes from earlier chunks, so the position is relative
            // to this chunk, and the inversion happens only in the chunk that holds it.
            const qint64 at = target - ALink->ReplyBytes;
            if (at >= 0 && at < data.size())
                data[at] = char(~data[at]);
        }
        ALink->ReplyBytes += data.size();
        ALink->Client->write(data);
        return;
    }
    default:
        ALink->Client->write(data);
    }
}

void TFaultProxy::Close(TLink *ALink) {
    if (ALink->Closed)
        return;
    // The flag is set before aborting so the disconnected signals raised by abort find the link
    // already closed.
    ALink->Closed = true;
    ALink->Client->abort();
    ALink->Service->abort();
}
