// The two HTTP clients keep one contract (the bulk download's client replaces the other for long runs of
// large replies, so the agent must not see a difference): the reply and the service's own reason, the size
// cap while reading, the time-outs with their texts, the abort flag, progress, and a kept connection that is
// used again and made again once the server closed it.
#include "TStubHttpServer.h"

#include "net/TNetBulkHTTPClient.h"
#include "net/TNetHTTPClient.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {
struct TSetup {
    qint64 MaxReplyBytes = 0; // 0: the default
    int TransferMsec = 0;     // 0: the default
    const std::atomic<bool> *Abort = nullptr;
};

struct TRun {
    QList<TNetHTTPResponse> Replies;
    QList<QPair<qint64, qint64>> Progress; // of the last request
};

// Each request is made on a worker thread, as the agents make them, while this thread serves the stub.
template <class TClient>
TRun PostOnWorker(const QString &AURL, const QList<QByteArray> &ABodies, const TSetup &ASetup) {
    TRun run;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TClient client;
        client.SetAcceptAllCertificates(true);
        if (ASetup.MaxReplyBytes > 0)
            client.SetMaxReplyBytes(ASetup.MaxReplyBytes);
        if (ASetup.TransferMsec > 0)
            client.SetTimeouts(client.ConnectTimeout(), ASetup.TransferMsec);
        client.SetAbortFlag(ASetup.Abort);
        client.SetProgressHandler([&](qint64 ADone, qint64 ATotal) { run.Progress.append({ADone, ATotal}); });
        for (const QByteArray &body : ABodies) {
            run.Progress.clear();
            run.Replies.append(client.Post(AURL, body));
        }
    }));
    worker->start();
    while (!worker->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return run;
}

TRun Post(bool ABulk, const QString &AURL, const QList<QByteArray> &ABodies, const TSetup &ASetup = {}) {
    return ABulk ? PostOnWorker<TNetBulkHTTPClient>(AURL, ABodies, ASetup)
                 : PostOnWorker<TNetHTTPClient>(AURL, ABodies, ASetup);
}

QByteArray Pattern(qsizetype ASize) {
    QByteArray bytes(ASize, Qt::Uninitialized);
    for (qsizetype i = 0; i < ASize; ++i)
        bytes[i] = char(i * 7919 % 251);
    return bytes;
}
} // namespace

class TestHttpClients : public QObject {
    Q_OBJECT
private slots:
    void init() { TNetHTTPClient::SetDefaultTimeouts(5000, 5000); }
    void cleanup() { TNetHTTPClient::SetDefaultTimeouts(15000, 60000); }

    void bothClients_data() {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("network manager") << false;
        QTest::newRow("bulk") << true;
    }

    void replyReasonAndHeaders_data() { bothClients_data(); }
    // Status, the service's reason over the standard phrase, Retry-After, the body whole; the request body
    // arrives as sent; progress ends at the request and the reply together.
    void replyReasonAndHeaders() {
        QFETCH(bool, bulk);
        TStubHttpServer server;
        const QByteArray body = Pattern(3 * 1024 * 1024 + 7);
        server.SetReply("/busy", {503, "Service Unavailable", "later", false, false});
        server.SetHeaders("/busy", "X-Reason: The service is busy\r\nRetry-After: 7\r\n");
        server.SetReply("/file", {200, "OK", body, false, false});
        const QByteArray request = Pattern(1000);
        const TRun busy = Post(bulk, server.BaseURL() + "/busy", {request});
        QCOMPARE(busy.Replies.size(), 1);
        const TNetHTTPResponse &refused = busy.Replies[0];
        QVERIFY2(refused.HasReply(), qPrintable(refused.ErrorMessage));
        QCOMPARE(refused.StatusCode, 503);
        QCOMPARE(refused.StatusText, QStringLiteral("The service is busy"));
        QCOMPARE(refused.RetryAfterSeconds(), 7);
        QCOMPARE(refused.Body, QByteArray("later"));
        QCOMPARE(server.Bodies().value(0), request);

        const TRun file = Post(bulk, server.BaseURL() + "/file", {request});
        QVERIFY(file.Replies[0].HasReply());
        QCOMPARE(file.Replies[0].StatusCode, 200);
        QCOMPARE(file.Replies[0].StatusText, QStringLiteral("OK"));
        QCOMPARE(file.Replies[0].ContentType, QByteArray("application/octet-stream"));
        QVERIFY(file.Replies[0].Body == body);
        QVERIFY(!file.Progress.isEmpty());
        const qint64 all = request.size() + body.size();
        QCOMPARE(file.Progress.last(), qMakePair(all, all));
        for (qsizetype i = 1; i < file.Progress.size(); ++i)
            QVERIFY(file.Progress[i].first >= file.Progress[i - 1].first);
    }

    void sizeCap_data() {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<int>("overCap");
        for (const bool bulk : {false, true}) {
            const char *name = bulk ? "bulk" : "network manager";
            QTest::addRow("%s, declared, one byte over", name) << bulk << true << 1;
            QTest::addRow("%s, undeclared, one byte over", name) << bulk << false << 1;
            QTest::addRow("%s, declared, at the cap", name) << bulk << true << 0;
            QTest::addRow("%s, undeclared, at the cap", name) << bulk << false << 0;
        }
    }
    // A reply past the cap is dropped while it arrives and named; one at the cap is read.
    void sizeCap() {
        QFETCH(bool, bulk);
        QFETCH(bool, declared);
        QFETCH(int, overCap);
        TStubHttpServer server;
        const QByteArray body = Pattern(600 * 1024);
        TStubHttpServer::TReply reply{200, "OK", body, false, !declared};
        server.SetReply("/", reply);
        TSetup setup;
        setup.MaxReplyBytes = body.size() - overCap;
        const TNetHTTPResponse got = Post(bulk, server.BaseURL() + "/", {"x"}, setup).Replies.value(0);
        if (overCap > 0) {
            QCOMPARE(got.Outcome, TNetHTTPResponse::hoTooLarge);
            QCOMPARE(got.ErrorMessage, TNetHTTPClient::Text_ReplyTooLarge(setup.MaxReplyBytes));
            QVERIFY(got.Body.isEmpty());
        } else {
            QVERIFY2(got.HasReply(), qPrintable(got.ErrorMessage));
            QVERIFY(got.Body == body);
        }
    }

    void failures_data() {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QString>("kind");
        for (const bool bulk : {false, true}) {
            const char *name = bulk ? "bulk" : "network manager";
            for (const char *kind : {"closed port", "no answer", "cancelled", "not an address"})
                QTest::addRow("%s, %s", name, kind) << bulk << QString::fromLatin1(kind);
        }
    }
    // No reply is a failure with its reason, within the time-out; the abort flag ends a request at once.
    void failures() {
        QFETCH(bool, bulk);
        QFETCH(QString, kind);
        TStubHttpServer server;
        server.SetReply("/", {200, "OK", {}, true, false});
        QString url = server.BaseURL() + "/";
        if (kind == QLatin1String("closed port"))
            server.close();
        if (kind == QLatin1String("not an address"))
            url = QStringLiteral("::nonsense");
        std::atomic<bool> abort{false};
        TSetup setup;
        setup.TransferMsec = 800;
        setup.Abort = &abort;
        if (kind == QLatin1String("cancelled")) {
            setup.TransferMsec = 20000;
            QTimer::singleShot(300, [&abort] { abort = true; });
        }
        QElapsedTimer timer;
        timer.start();
        const TNetHTTPResponse got = Post(bulk, url, {"x"}, setup).Replies.value(0);
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(got.Outcome, TNetHTTPResponse::hoFailed);
        QVERIFY(!got.ErrorMessage.isEmpty());
        if (kind == QLatin1String("no answer"))
            QCOMPARE(got.ErrorMessage, TNetHTTPClient::Text_NoData(800));
        if (kind == QLatin1String("cancelled"))
            QCOMPARE(got.ErrorMessage, TNetHTTPClient::Text_Cancelled());
        if (kind == QLatin1String("not an address"))
            QCOMPARE(got.ErrorMessage, TNetHTTPClient::Text_InvalidAddress(url));
    }

    void keptConnection_data() { bothClients_data(); }
    // Three requests, one connection; a reply that ends by closing it makes the next request open another.
    void keptConnection() {
        QFETCH(bool, bulk);
        TStubHttpServer server;
        server.SetReply("/kept", {200, "OK", Pattern(100000), false, false});
        const QString kept = server.BaseURL() + "/kept";
        const TRun three = Post(bulk, kept, {"1", "2", "3"});
        for (const TNetHTTPResponse &reply : three.Replies)
            QVERIFY2(reply.HasReply() && reply.Body == Pattern(100000), qPrintable(reply.ErrorMessage));
        QCOMPARE(server.Connections(), 1);

        TStubHttpServer again;
        again.SetHandler([](const QByteArray &, const QByteArray &ABody) {
            return ABody == "1" ? TStubHttpServer::TReply{200, "OK", "closing", false, true}
                                : TStubHttpServer::TReply{200, "OK", "fresh", false, false};
        });
        const TRun two = Post(bulk, again.BaseURL() + "/", {"1", "2"});
        QCOMPARE(two.Replies.size(), 2);
        QCOMPARE(two.Replies[0].Body, QByteArray("closing"));
        QVERIFY2(two.Replies[1].HasReply(), qPrintable(two.Replies[1].ErrorMessage));
        QCOMPARE(two.Replies[1].Body, QByteArray("fresh"));
        QCOMPARE(again.Connections(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHttpClients)
#include "tst_httpclients.moc"
