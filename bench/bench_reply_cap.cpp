// Peak resident memory of the client while a server sends an oversize reply, with and without an effective
// cap. Usage: bench_reply_cap [reply MiB (default 1536)] [cap MiB (default: the standard cap)] [chunked] A
// cap larger than the reply shows what the client held before replies had a cap.
#include "TBenchSupport.h"

#include "net/TNetHTTPClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Answers every request with AReplyBytes of filler, written as the peer takes it, so the server itself
// holds no more than a chunk.
class TFloodServer : public QTcpServer {
public:
    TFloodServer(qint64 AReplyBytes, bool AChunked) : FReplyBytes(AReplyBytes), FChunked(AChunked) {}

protected:
    // Each connection gets its own heap counters, `left` and `started`. The `pump` lambda shares
    // them and the disconnect handler frees them.
    void incomingConnection(qintptr AHandle) override {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(AHandle);
        auto *left = new qint64(FReplyBytes);
        auto *started = new bool(false);
        auto pump = [this, socket, left, started] {
            if (!*started) {
                // Nothing is sent until a whole request line has arrived. After that the request
                // is discarded and the headers are written once.
                if (!socket->canReadLine())
                    return;
                *started = true;
                socket->readAll();
                // In the undeclared-length mode no Content-Length is sent, so the client only
                // learns the end of the body when the connection closes.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" +
                              (FChunked ? QByteArray("Connection: close\r\n")
                                        : "Content-Length: " + QByteArray::number(FReplyBytes) + "\r\n") +
                              "\r\n");
            }
            static const QByteArray chunk(MiB, 'x');
            // The server refills only while under 2 MiB is queued, and each `bytesWritten` calls
            // the pump again. For example, 1536 MiB goes out as 1536 writes of 1 MiB, paced by the
            // reader.
            while (*left > 0 && socket->bytesToWrite() < 2 * MiB) {
                // The last piece may be short: a 2.5 MiB reply goes out as 1, 1 and 0.5 MiB.
                const qint64 n = qMin(*left, qint64(chunk.size()));
                socket->write(chunk.constData(), n);
                *left -= n;
            }
            // The server closes only once every queued byte has been written out.
            if (*left == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, this, pump);
        connect(socket, &QTcpSocket::bytesWritten, this, pump);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, left, started] {
            delete left;
            delete started;
            socket->deleteLater();
        });
    }

private:
    qint64 FReplyBytes;
    bool FChunked;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // A reply argument that is not a number gives a zero-byte reply.
    const qint64 replyBytes = (args.size() > 1 ? args.at(1).toLongLong() : 1536) * MiB;
    // A missing cap or the word "standard" uses the client's standard cap. Any other value is
    // taken as MiB.
    const qint64 capBytes = args.size() > 2 && args.at(2) != QLatin1String("standard")
                                ? args.at(2).toLongLong() * MiB
                                : TNetHTTPClient::StandardMaxReplyBytes();
    // The "chunked" switch counts only as the third argument, so a cap argument must come before
    // it.
    const bool chunked = args.size() > 3 && args.at(3) == QLatin1String("chunked");

    QThread serverThread;
    TFloodServer server(replyBytes, chunked);
    // The server runs on its own thread so it keeps writing while `Get` holds the main thread
    // until the reply is done.
    server.moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    // The blocking call guarantees that `port` is set before the client uses it.
    QMetaObject::invokeMethod(
        &server,
        [&] {
            server.listen(QHostAddress::LocalHost, 0);
            port = server.serverPort();
        },
        Qt::BlockingQueuedConnection);

    // VmHWM is the process's peak resident memory. Comparing it before and after shows how high
    // the request pushed that peak.
    const long before = StatusKiB("VmHWM:");
    TNetHTTPClient client;
    client.SetMaxReplyBytes(capBytes);
    client.SetTimeouts(15000, 60000);
    QElapsedTimer timer;
    timer.start();
    const TNetHTTPResponse response = client.Get(QStringLiteral("http://127.0.0.1:%1/v1/event").arg(port));
    const qint64 msec = timer.elapsed();
    const long after = StatusKiB("VmHWM:");

    const char *outcome = response.Outcome == TNetHTTPResponse::hoReply      ? "whole reply held"
                          : response.Outcome == TNetHTTPResponse::hoTooLarge ? "refused as too large"
                                                                             : "failed";
    std::printf("reply %lld MiB (%s), cap %lld MiB: %s, body %lld bytes, %lld ms\n",
                static_cast<long long>(replyBytes / MiB), chunked ? "undeclared length" : "declared length",
                static_cast<long long>(capBytes / MiB), outcome, static_cast<long long>(response.Body.size()),
                static_cast<long long>(msec));
    std::printf("peak resident: %ld MiB at start, %ld MiB after the request\n", before / 1024, after / 1024);
    // The server is closed on its own thread before that thread is stopped and joined.
    QMetaObject::invokeMethod(
        &server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
