// The local service under load and hostile clients over loopback TLS: connections that trickle their headers,
// the memory budget of request bodies, a single worker, refusals before a body is read, bursts of
// connections, the protocol's edges and the request log.
#include "TServiceFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// One reply as read off the wire; header names in lower case.
struct TRawReply {
    int Status = 0;
    QMap<QByteArray, QByteArray> Headers;
    QByteArray Body;
};

SSL_CTX *ClientContext() {
    static SSL_CTX *Context = [] {
        SSL_CTX *Result = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(Result, SSL_VERIFY_NONE, nullptr);
        return Result;
    }();
    return Context;
}

// One TLS connection to the service on a non-blocking socket; every wait is bounded. Not a Qt socket, so
// hundreds can be held and driven from any thread, byte by byte.
class TTlsClient {
public:
    TTlsClient() = default;
    ~TTlsClient() { Close(); }
    TTlsClient(const TTlsClient &) = delete;
    TTlsClient &operator=(const TTlsClient &) = delete;

    // Starts the TCP connection without waiting for it.
    bool Open(int APort) {
        FSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (FSocket < 0)
            return false;
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(quint16(APort));
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(FSocket, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) == 0 ||
               errno == EINPROGRESS;
    }
    // Waits for the TCP connection and records how often its SYN had to be sent again.
    bool Connected(int ATimeoutMs = 10000) {
        int Error = 0;
        socklen_t Length = sizeof(Error);
        if (!Wait(POLLOUT, ATimeoutMs) || getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &Error, &Length) != 0 ||
            Error != 0)
            return false;
        tcp_info Info{};
        socklen_t InfoLength = sizeof(Info);
        if (getsockopt(FSocket, IPPROTO_TCP, TCP_INFO, &Info, &InfoLength) == 0)
            FSynRetransmits = int(Info.tcpi_total_retrans);
        return true;
    }
    bool Handshake(int ATimeoutMs = 10000) {
        QElapsedTimer Timer;
        Timer.start();
        if (!Connected(ATimeoutMs))
            return false;
        FSsl = SSL_new(ClientContext());
        SSL_set_fd(FSsl, FSocket);
        for (;;) {
            const int Result = SSL_connect(FSsl);
            if (Result == 1)
                return true;
            if (!WaitForSsl(Result, ATimeoutMs - int(Timer.elapsed())))
                return false;
        }
    }
    bool Connect(int APort, int ATimeoutMs = 10000) { return Open(APort) && Handshake(ATimeoutMs); }

    bool Send(const QByteArray &ABytes, int ATimeoutMs = 10000) {
        QElapsedTimer Timer;
        Timer.start();
        for (qsizetype Sent = 0; Sent < ABytes.size();) {
            const int Chunk = int(qMin<qsizetype>(ABytes.size() - Sent, 1 << 20));
            const int Written = SSL_write(FSsl, ABytes.constData() + Sent, Chunk);
            if (Written > 0)
                Sent += Written;
            else if (!WaitForSsl(Written, ATimeoutMs - int(Timer.elapsed())))
                return false;
        }
        return true;
    }

    // One reply, with the body its Content-Length gives; Status 0 when none came whole in time.
    TRawReply ReadReply(int ATimeoutMs = 10000) {
        QElapsedTimer Timer;
        Timer.start();
        TRawReply Reply;
        qsizetype HeadEnd;
        while ((HeadEnd = FPending.indexOf("\r\n\r\n")) < 0)
            if (Read(ATimeoutMs - int(Timer.elapsed())) <= 0)
                return Reply;
        const QList<QByteArray> Lines = FPending.left(HeadEnd).split('\n');
        FPending.remove(0, HeadEnd + 4);
        for (qsizetype i = 1; i < Lines.size(); ++i) {
            const qsizetype Colon = Lines[i].indexOf(':');
            if (Colon > 0)
                Reply.Headers.insert(Lines[i].left(Colon).trimmed().toLower(),
                                     Lines[i].mid(Colon + 1).trimmed());
        }
        const qsizetype Length = Reply.Headers.value("content-length", "0").toLongLong();
        while (FPending.size() < Length)
            if (Read(ATimeoutMs - int(Timer.elapsed())) <= 0)
                return Reply;
        Reply.Body = FPending.left(Length);
        FPending.remove(0, Length);
        Reply.Status = Lines.value(0).trimmed().split(' ').value(1).toInt();
        return Reply;
    }

    // True when the service ended the connection within ATimeoutMs (what it sent before is kept).
    bool ClosedWithin(int ATimeoutMs) {
        QElapsedTimer Timer;
        Timer.start();
        int Result;
        while ((Result = Read(qMax(0, ATimeoutMs - int(Timer.elapsed())))) > 0) {
        }
        return Result < 0;
    }

    int SynRetransmits() const { return FSynRetransmits; }

    void Close() {
        if (FSsl)
            SSL_free(FSsl);
        FSsl = nullptr;
        if (FSocket >= 0)
            ::close(FSocket);
        FSocket = -1;
    }

private:
    bool Wait(short AEvents, int ATimeoutMs) {
        pollfd Poll{FSocket, AEvents, 0};
        return poll(&Poll, 1, qMax(0, ATimeoutMs)) == 1;
    }
    // After an SSL call returned AResult: waits for what it needs; false when the connection failed or
    // the time ran out.
    bool WaitForSsl(int AResult, int ATimeoutMs) {
        const int Error = SSL_get_error(FSsl, AResult);
        ERR_clear_error();
        if (Error == SSL_ERROR_WANT_READ)
            return Wait(POLLIN, ATimeoutMs);
        if (Error == SSL_ERROR_WANT_WRITE)
            return Wait(POLLOUT, ATimeoutMs);
        return false;
    }
    // Bytes read into FPending (> 0), 0 when nothing came within ATimeoutMs, -1 when the connection ended.
    int Read(int ATimeoutMs) {
        QElapsedTimer Timer;
        Timer.start();
        char Buffer[65536];
        for (;;) {
            int Result;
            if (FSsl) {
                Result = SSL_read(FSsl, Buffer, sizeof(Buffer));
                if (Result <= 0) {
                    const int Error = SSL_get_error(FSsl, Result);
                    ERR_clear_error();
                    if (Error != SSL_ERROR_WANT_READ && Error != SSL_ERROR_WANT_WRITE)
                        return -1;
                    if (!Wait(Error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT,
                              ATimeoutMs - int(Timer.elapsed())))
                        return 0;
                    continue;
                }
            } else {
                Result = int(::recv(FSocket, Buffer, sizeof(Buffer), 0));
                if (Result == 0 || (Result < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    return -1;
                if (Result < 0) {
                    if (!Wait(POLLIN, ATimeoutMs - int(Timer.elapsed())))
                        return 0;
                    continue;
                }
            }
            FPending.append(Buffer, Result);
            return Result;
        }
    }

    int FSocket = -1;
    SSL *FSsl = nullptr;
    QByteArray FPending;
    int FSynRetransmits = 0;
};

const QByteArray CheckVersion = "GET /v1/client/check_version/1.0.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

QByteArray UploadHead(qint64 ALength, bool AExpectContinue) {
    return "POST /v1/event/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
           "Content-Length: " +
           QByteArray::number(ALength) + "\r\n" + (AExpectContinue ? "Expect: 100-continue\r\n" : "") +
           "\r\n";
}

// A request on its own connection; the reply's status, or 0.
int Exchange(int APort, const QByteArray &ARequest) {
    TTlsClient Client;
    if (!Client.Connect(APort) || !Client.Send(ARequest))
        return 0;
    return Client.ReadReply().Status;
}

} // namespace

class tst_service_load : public QObject {
    Q_OBJECT

private:
    // For the protocol's edges: bodies up to 1 MiB.
    TServiceFixture FService;

private slots:
    void initTestCase() {
        // A connection the service closed fails the write that finds it so, rather than ending the test.
        std::signal(SIGPIPE, SIG_IGN);
        QVERIFY2(FService.Start({QStringLiteral("--max-body-mib"), QStringLiteral("1")}),
                 qPrintable(FService.ErrorText()));
    }

    // Connections that send their headers a byte a second cost no worker: with four workers, three
    // hundred of them neither wait nor block ordinary requests, and none is dropped.
    void tricklingConnectionsBlockNoOne() {
        TServiceFixture Service;
        QVERIFY2(Service.Start({QStringLiteral("--threads"), QStringLiteral("4"),
                                QStringLiteral("--header-seconds"), QStringLiteral("300")}),
                 qPrintable(Service.ErrorText()));
        std::vector<std::unique_ptr<TTlsClient>> Slow;
        for (int i = 0; i < 300; ++i) {
            Slow.push_back(std::make_unique<TTlsClient>());
            QVERIFY2(Slow.back()->Connect(Service.Port()), qPrintable(QString::number(i)));
            QVERIFY(Slow.back()->Send(CheckVersion.left(1)));
        }
        std::mutex Lock;
        std::condition_variable Wake;
        bool Done = false;
        std::atomic<int> SendFailures{0};
        std::thread Trickle([&] {
            std::unique_lock<std::mutex> Guard(Lock);
            for (qsizetype Sent = 1; Sent < CheckVersion.size() - 1; ++Sent) {
                if (Wake.wait_for(Guard, std::chrono::seconds(1), [&] { return Done; }))
                    return;
                for (const auto &Client : Slow)
                    if (!Client->Send(CheckVersion.mid(Sent, 1)))
                        ++SendFailures;
            }
        });
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer Timer;
            Timer.start();
            const int Status = Exchange(Service.Port(), CheckVersion);
            QCOMPARE(Status, 202);
            QVERIFY2(Timer.elapsed() < 2000,
                     qPrintable(QStringLiteral("request %1 took %2 ms").arg(i).arg(Timer.elapsed())));
        }
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Done = true;
        }
        Wake.notify_one();
        Trickle.join();
        QCOMPARE(SendFailures.load(), 0);
        int Closed = 0;
        for (const auto &Client : Slow)
            Closed += Client->ClosedWithin(0) ? 1 : 0;
        QCOMPARE(Closed, 0);
    }

    // The handshake and the headers share one deadline: a client that stays silent, or keeps trickling, is
    // closed once it passes.
    void headerDeadline_data() {
        QTest::addColumn<bool>("Handshake");
        QTest::addColumn<bool>("Trickle");
        QTest::newRow("silent before the handshake") << false << false;
        QTest::newRow("silent after the handshake") << true << false;
        QTest::newRow("trickling its headers") << true << true;
    }
    void headerDeadline() {
        QFETCH(bool, Handshake);
        QFETCH(bool, Trickle);
        TServiceFixture Service;
        QVERIFY2(Service.Start({QStringLiteral("--header-seconds"), QStringLiteral("2")}),
                 qPrintable(Service.ErrorText()));
        TTlsClient Client;
        QVERIFY(Client.Open(Service.Port()));
        QVERIFY(Handshake ? Client.Handshake() : Client.Connected());
        QElapsedTimer Timer;
        Timer.start();
        bool Closed = false;
        for (qsizetype Sent = 0; !Closed && Timer.elapsed() < 15000; ++Sent) {
            if (Trickle && Sent < CheckVersion.size() - 1)
                Client.Send(CheckVersion.mid(Sent, 1));
            Closed = Client.ClosedWithin(500);
        }
        QVERIFY2(Closed, "still open after 15 s");
        QVERIFY2(Timer.elapsed() >= 1000,
                 qPrintable(QStringLiteral("closed after %1 ms").arg(Timer.elapsed())));
    }

    // Bodies held in flight count against the budget from their declared length: the upload that would pass
    // it is told to come back later before it sends its body, and once the others are answered there is
    // room again.
    void bodyBudgetRefusesWithRetryAfter() {
        TServiceFixture Service;
        QVERIFY2(Service.Start({QStringLiteral("--body-budget-mib"), QStringLiteral("10")}),
                 qPrintable(Service.ErrorText()));
        const qint64 Length = 3 * MiB;
        std::vector<std::unique_ptr<TTlsClient>> Held;
        for (int i = 0; i < 3; ++i) {
            Held.push_back(std::make_unique<TTlsClient>());
            TTlsClient &Client = *Held.back();
            QVERIFY(Client.Connect(Service.Port()));
            QVERIFY(Client.Send(UploadHead(Length, true)));
            // The service says to go on only once it has counted the body.
            QCOMPARE(Client.ReadReply().Status, 100);
            QVERIFY(Client.Send(QByteArray(MiB, 'u')));
        }

        TTlsClient Fourth;
        QVERIFY(Fourth.Connect(Service.Port()));
        QVERIFY(Fourth.Send(UploadHead(Length, true)));
        const TRawReply Busy = Fourth.ReadReply();
        QCOMPARE(Busy.Status, 503);
        QCOMPARE(Busy.Headers.value("retry-after"), QByteArray("5"));
        QCOMPARE(Busy.Headers.value("connection"), QByteArray("close"));
        QVERIFY2(Busy.Headers.value("x-reason").contains("busy"), Busy.Headers.value("x-reason").constData());
        QVERIFY(Fourth.ClosedWithin(10000));

        for (const auto &Client : Held) {
            QVERIFY(Client->Send(QByteArray(Length - MiB, 'u')));
            const int Status = Client->ReadReply().Status;
            QVERIFY2(Status >= 400 && Status < 500, qPrintable(QString::number(Status)));
        }
        TTlsClient Fifth;
        QVERIFY(Fifth.Connect(Service.Port()));
        QVERIFY(Fifth.Send(UploadHead(Length, false) + QByteArray(Length, 'u')));
        const int Status = Fifth.ReadReply().Status;
        QVERIFY2(Status >= 400 && Status < 500, qPrintable(QString::number(Status)));
        QCOMPARE(Exchange(Service.Port(), CheckVersion), 202);
    }

    // With one worker, requests that arrive together wait their turn: none is refused or lost.
    void oneWorkerServesEveryRequest() {
        TServiceFixture Service;
        QVERIFY2(Service.Start({QStringLiteral("--threads"), QStringLiteral("1")}),
                 qPrintable(Service.ErrorText()));
        constexpr int Count = 20;
        std::vector<std::unique_ptr<TTlsClient>> Clients;
        for (int i = 0; i < Count; ++i) {
            Clients.push_back(std::make_unique<TTlsClient>());
            QVERIFY(Clients.back()->Connect(Service.Port()));
        }
        // Every request is on the wire before any reply is read.
        const QByteArray Upload = UploadHead(256 * 1024, false) + QByteArray(256 * 1024, 'u');
        std::vector<int> Statuses(Count, 0);
        std::vector<std::thread> Threads;
        for (int i = 0; i < Count; ++i)
            Threads.emplace_back([&, i] {
                if (Clients[size_t(i)]->Send(i % 2 ? Upload : CheckVersion))
                    Statuses[size_t(i)] = Clients[size_t(i)]->ReadReply(30000).Status;
            });
        for (std::thread &Thread : Threads)
            Thread.join();
        for (int i = 0; i < Count; ++i)
            QCOMPARE(Statuses[size_t(i)], i % 2 ? 400 : 202);
    }

    // A burst at the deadline: every connection is queued by the kernel at once (no SYN has to be sent
    // again, as it would when the listen queue overflows) and served.
    void burstOfConnectionsAllServed() {
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        QFile Limit(QStringLiteral("/proc/sys/net/core/somaxconn"));
        const int Count =
            Limit.open(QIODevice::ReadOnly) ? qMin(500, Limit.readAll().trimmed().toInt()) : 500;
        QElapsedTimer Timer;
        Timer.start();
        std::vector<std::unique_ptr<TTlsClient>> Clients;
        for (int i = 0; i < Count; ++i) {
            Clients.push_back(std::make_unique<TTlsClient>());
            QVERIFY(Clients.back()->Open(Service.Port()));
        }
        int Retransmitted = 0;
        for (int i = 0; i < Count; ++i) {
            TTlsClient &Client = *Clients[size_t(i)];
            QVERIFY2(Client.Handshake(), qPrintable(QString::number(i)));
            Retransmitted += Client.SynRetransmits() > 0 ? 1 : 0;
            QVERIFY(Client.Send(CheckVersion));
            QCOMPARE(Client.ReadReply().Status, 202);
        }
        QCOMPARE(Retransmitted, 0);
        QVERIFY2(Timer.elapsed() < 15000, qPrintable(QStringLiteral("%1 ms").arg(Timer.elapsed())));
    }

    // Raw exchanges on one connection: the replies in order, whether the connection then carries another
    // request, and the last reply's reason.
    void exchanges_data() {
        QTest::addColumn<QByteArray>("Request");
        QTest::addColumn<QList<int>>("Statuses");
        QTest::addColumn<bool>("Kept");
        QTest::addColumn<QByteArray>("Reason");
        const QByteArray Get = CheckVersion;
        QTest::newRow("HTTP/1.1 keeps the connection") << Get << QList<int>{202} << true << QByteArray();
        QTest::newRow("two requests in one write")
            << Get + Get << QList<int>{202, 202} << true << QByteArray();
        QTest::newRow("HTTP/1.0 closes")
            << QByteArray("GET /v1/client/check_version/1.0.0.0 HTTP/1.0\r\n\r\n") << QList<int>{202} << false
            << QByteArray();
        QTest::newRow("Connection: close is honoured")
            << QByteArray(
                   "GET /v1/client/check_version/1.0.0.0 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")
            << QList<int>{202} << false << QByteArray();
        QTest::newRow("unknown endpoint") << QByteArray("GET /v1/nothing HTTP/1.1\r\nHost: a\r\n\r\n")
                                          << QList<int>{404} << true << QByteArray("No such endpoint");
        QTest::newRow("GET of a POST endpoint") << QByteArray("GET /v1/event HTTP/1.1\r\nHost: a\r\n\r\n")
                                                << QList<int>{404} << true << QByteArray("No such endpoint");
        QTest::newRow("declared length over the limit, before the body")
            << UploadHead(MiB + 1, false) << QList<int>{413} << false
            << QByteArray("Request body is too large");
        QTest::newRow("chunk over the limit")
            << QByteArray("POST /v1/event/upload HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: "
                          "chunked\r\n\r\n100001\r\n")
            << QList<int>{413} << false << QByteArray("Request body is too large");
        QTest::newRow("continue, then the reply")
            << UploadHead(5, true) + "hello" << QList<int>{100, 400} << true << QByteArray();
        QTest::newRow("malformed request line") << QByteArray("NONSENSE\r\n\r\n") << QList<int>{400} << false
                                                << QByteArray("Request could not be read");
        QTest::newRow("headers over 16 KiB")
            << QByteArray("GET /v1/client/check_version/1.0.0.0 HTTP/1.1\r\nX-Filler: " +
                          QByteArray(17000, 'f') + "\r\n\r\n")
            << QList<int>{431} << false << QByteArray("Request could not be read");
    }
    void exchanges() {
        QFETCH(QByteArray, Request);
        QFETCH(QList<int>, Statuses);
        QFETCH(bool, Kept);
        QFETCH(QByteArray, Reason);
        TTlsClient Client;
        QVERIFY(Client.Connect(FService.Port()));
        QVERIFY(Client.Send(Request));
        TRawReply Reply;
        for (const int Status : Statuses) {
            Reply = Client.ReadReply();
            QCOMPARE(Reply.Status, Status);
        }
        if (!Reason.isEmpty())
            QCOMPARE(Reply.Headers.value("x-reason"), Reason);
        if (Kept) {
            QVERIFY(Reply.Headers.value("connection") != "close");
            QVERIFY(Client.Send(CheckVersion));
            QCOMPARE(Client.ReadReply().Status, 202);
        } else {
            QVERIFY(Client.ClosedWithin(10000));
        }
        // The service is still up for everyone else.
        QCOMPARE(Exchange(FService.Port(), CheckVersion), 202);
    }

    // One line per request after "listening on", with the fields a log collector reads and nothing of the
    // request's query, body or credentials.
    void requestLog() {
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        QCOMPARE(
            Exchange(Service.Port(),
                     "GET /v1/client/check_version/1.0.0.0?password=hunter2 HTTP/1.1\r\nHost: a\r\n\r\n"),
            202);
        const QByteArray Form =
            "card[number]=4242424242424242&card[exp_month]=12&card[exp_year]=2049&card[cvc]=123";
        QCOMPARE(Exchange(Service.Port(),
                          "POST /v1/tokens HTTP/1.1\r\nHost: a\r\nAuthorization: Basic c2tfc2VjcmV0Og==\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              QByteArray::number(Form.size()) + "\r\n\r\n" + Form),
                 401);
        Service.Stop();
        const QStringList Lines = Service.Output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(Lines.size() == 3, qPrintable(Service.Output()));
        QVERIFY(Lines[0].startsWith(QLatin1String("listening on https://127.0.0.1:")));
        const QString Stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^%1 client=127\\.0\\.0\\.1 method=GET "
                                    "path=/v1/client/check_version/1\\.0\\.0\\.0 status=202 in=0 out=9 "
                                    "ms=\\d+$")
                         .arg(Stamp))
                     .match(Lines[1])
                     .hasMatch(),
                 qPrintable(Lines[1]));
        QVERIFY2(QRegularExpression(QStringLiteral("^%1 client=127\\.0\\.0\\.1 method=POST path=/v1/tokens "
                                                   "status=401 in=%2 out=\\d+ ms=\\d+$")
                                        .arg(Stamp)
                                        .arg(Form.size()))
                     .match(Lines[2])
                     .hasMatch(),
                 qPrintable(Lines[2]));
        QVERIFY(!Service.Output().contains(QLatin1String("hunter2")));
        QVERIFY(!Service.Output().contains(QLatin1String("4242")));
        QVERIFY(!Service.Output().contains(QLatin1String("c2tfc2VjcmV0")));
    }
};

QTEST_GUILESS_MAIN(tst_service_load)
#include "tst_service_load.moc"
