// The agent life cycle and the transport outcomes, against a stub server on loopback.
#include "TAgentTestTool.h"
#include "TStubHttpServer.h"

#include "net/TAgent_Client_CheckVersion.h"
#include "net/TAgent_Client_Event.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QElapsedTimer>
#include <QTest>

// Each slot drives one agent through RunAgent against a TStubHttpServer on loopback, or against no
// listener at all, and checks what the outcome recorded.
class TestAgentBase : public QObject {
    Q_OBJECT

private slots:
    void versionCheckStatus_data();
    void versionCheckStatus();
    void defaultVersionIsTheProgramsOwn();
    void transportFailures_data();
    void transportFailures();
    void replySizeCap_data();
    void replySizeCap();
    void completionOnUIThreadThenDisposed();
    void abandonBeforeStart();
    void abandonWhileRunning();
    void abandonAfterFinish();
    // Last: it switches running requests to giving up, for the rest of the process.
    void waitForAllIsBounded();
};

// Three statuses the version check may receive; versionOK is true only for 202, so 426 and 404
// both mean the version was not accepted.
void TestAgentBase::versionCheckStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<bool>("versionOK");
    QTest::newRow("accepted") << 202 << QByteArray("Accepted") << true;
    QTest::newRow("too old") << 426 << QByteArray("Upgrade Required") << false;
    QTest::newRow("not found") << 404 << QByteArray("No Such Place") << false;
}

void TestAgentBase::versionCheckStatus() {
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(bool, versionOK);
    TStubHttpServer server;
    server.SetReply("/v1/client/check_version/", {status, reason, {}, false});
    // Starts at the opposite of the expected value, so the comparison below fails if the handler
    // never ran.
    bool versionOKSeen = !versionOK;
    auto outcome = RunAgent<TAgent_Client_CheckVersion>(
        new TAgent_Client_CheckVersion(server.BaseURL(), "1.2.3.4"),
        [&](TAgent_Client_CheckVersion *A) { versionOKSeen = A->IsVersionOK(); });
    QVERIFY(outcome.Completed);
    // The version check succeeds whatever the status: the status is the answer.
    QVERIFY(outcome.Success);
    QCOMPARE(outcome.StatusCode, status);
    QCOMPARE(outcome.StatusText, QString::fromLatin1(reason));
    QCOMPARE(versionOKSeen, versionOK);
    QVERIFY(!outcome.OldClient);
    QCOMPARE(server.Paths(), QList<QByteArray>{"/v1/client/check_version/1.2.3.4"});
}

void TestAgentBase::defaultVersionIsTheProgramsOwn() {
    TStubHttpServer server;
    // Registered on "/" so the stub answers whatever version is appended; the check below reads
    // the path it recorded.
    server.SetReply("/", {202, "Accepted", {}, false});
    auto outcome = RunAgent<TAgent_Client_CheckVersion>(new TAgent_Client_CheckVersion(server.BaseURL()));
    QVERIFY(outcome.Success);
    QCOMPARE(server.Paths().value(0),
             "/v1/client/check_version/" + TzovUtil_ApplicationVersion::Version_AsString().toUtf8());
}

void TestAgentBase::transportFailures_data() {
    QTest::addColumn<QString>("baseURL");
    QTest::addColumn<bool>("hang");
    // An empty baseURL makes the test start a stub: "closed port" closes it at once, "server never
    // answers" keeps it with the hang flag set, and the third row gives a URL with no host.
    QTest::newRow("closed port") << QString() << false;
    QTest::newRow("server never answers") << QString() << true;
    QTest::newRow("not an address") << QStringLiteral("::nonsense") << false;
}

void TestAgentBase::transportFailures() {
    QFETCH(QString, baseURL);
    QFETCH(bool, hang);
    std::unique_ptr<TStubHttpServer> server;
    if (baseURL.isEmpty()) {
        server = std::make_unique<TStubHttpServer>();
        server->SetReply("/", {200, "OK", {}, hang});
        baseURL = server->BaseURL();
        if (!hang)
            server->close(); // nobody listens on that port any more
    }
    // The timeouts are shortened so the hanging row ends inside the 8000 ms bound below, and
    // restored before any QVERIFY, since a failed check returns from the function and would leave
    // the short values for later slots.
    TNetHTTPClient::SetDefaultTimeouts(1000, 800);
    QElapsedTimer timer;
    timer.start();
    auto outcome = RunAgent<TAgent_Client_CheckVersion>(new TAgent_Client_CheckVersion(baseURL, "1.0.0.0"));
    TNetHTTPClient::SetDefaultTimeouts(15000, 60000);
    QVERIFY(outcome.Completed);
    QVERIFY(timer.elapsed() < 8000);
    QVERIFY(!outcome.Success);
    // All three causes expect the same status and text form, so the cause shows only in the detail
    // inside the parentheses.
    QCOMPARE(outcome.StatusCode, 2);
    // "Cannot reach server (" plus ")" is 22 characters, so a size above 22 proves the parentheses
    // hold some detail.
    QVERIFY2(outcome.StatusText.startsWith("Cannot reach server (") && outcome.StatusText.endsWith(")") &&
                 outcome.StatusText.size() > 22,
             qPrintable(outcome.StatusText));
}

void TestAgentBase::replySizeCap_data() {
    QTest::addColumn<bool>("declared");
    QTest::addColumn<int>("overCap");
    QTest::newRow("declared length, one byte over") << true << 1;
    QTest::newRow("undeclared length, one byte over") << false << 1;
    QTest::newRow("declared length, at the cap") << true << 0;
    QTest::newRow("undeclared length, at the cap") << false << 0;
}

// A reply longer than the cap is dropped while it arrives, with status 4 naming the cap; one that fits is
// read.
void TestAgentBase::replySizeCap() {
    QFETCH(bool, declared);
    QFETCH(int, overCap);
    TDO_Event event;
    event.SetID(QStringLiteral("CAPTEST"));
    // Fills 200 KiB with bytes that change from one position to the next, so the comparison after
    // reading catches any byte out of place.
    QByteArray document(200 * 1024, 'q');
    for (int i = 0; i < document.size(); ++i)
        document[i] = char(i * 7919 % 251);
    event.Covid19().SetResourceFileData(document);
    QByteArray body;
    // The stub's body is the saved form of this event, which the fetch below must read back as its
    // reply record.
    QVERIFY(TAgent_Client_Base::SaveRequest(event, body));

    TStubHttpServer server;
    TStubHttpServer::TReply reply{200, "OK", body, false};
    // With NoLength unset in the declared rows, the cap can be judged from the announced length;
    // in the other rows it must be enforced while the bytes arrive.
    reply.NoLength = !declared;
    server.SetReply("/v1/event", reply);
    // The cap is body.size() minus overCap: one byte short of the body in the "over" rows, exactly
    // the body in the "at the cap" rows, where the reply must still be read whole.
    TNetHTTPClient::SetDefaultMaxReplyBytes(body.size() - overCap);
    TDO_Event_Request request;
    request.SetAction(TDO_Event_Request::raFetch);
    QByteArray received;
    auto outcome = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(server.BaseURL(), request),
                                                 [&](TAgent_Client_Event *A) {
                                                     if (A->Event())
                                                         received = A->Event()->Covid19().ResourceFileData();
                                                 });
    // Put back before the checks, for the same reason as the timeouts in transportFailures.
    TNetHTTPClient::SetDefaultMaxReplyBytes(0);
    QVERIFY(outcome.Completed);
    if (overCap > 0) {
        QVERIFY(!outcome.Success);
        QCOMPARE(outcome.StatusCode, 4);
        // The text gives the cap in whole KiB by integer division; a 300000-byte body would give a
        // cap of 299999 bytes, shown as 292 KiB.
        QCOMPARE(outcome.StatusText,
                 QStringLiteral("Unable to read response (the reply is larger than %1 KiB)")
                     .arg((body.size() - 1) / 1024));
        QVERIFY(received.isEmpty());
    } else {
        QVERIFY2(outcome.Success, qPrintable(outcome.StatusText));
        QCOMPARE(received, document);
    }
}

void TestAgentBase::completionOnUIThreadThenDisposed() {
    TStubHttpServer server;
    server.SetReply("/", {202, "Accepted", {}, false});
    // A QPointer, so the test can see the agent object being deleted after its completion was
    // handled.
    QPointer<TAgent_Client_CheckVersion> agent = new TAgent_Client_CheckVersion(server.BaseURL(), "1.0.0.0");
    bool finishedInHandler = false;
    auto outcome = RunAgent<TAgent_Client_CheckVersion>(
        agent, [&](TAgent_Client_CheckVersion *A) { finishedInHandler = A->isFinished(); });
    QVERIFY(outcome.OnUIThread);
    QVERIFY(finishedInHandler);
    // The agent is gone only some time after the handler has run, so WaitUntil polls until the
    // QPointer is null.
    QVERIFY(WaitUntil([&] { return agent.isNull(); }));
}

void TestAgentBase::abandonBeforeStart() {
    QPointer<TAgent_Client_Base> agent = new TAgent_Client_CheckVersion("http://127.0.0.1:1", "1.0.0.0");
    // Before start, Abandon deletes the agent at once, which the QPointer shows by turning null
    // straight away.
    TAgent_Client_Base::Abandon(agent);
    QVERIFY(agent.isNull());
    TAgent_Client_Base::Abandon(agent); // a second time, on nothing
}

void TestAgentBase::abandonWhileRunning() {
    TStubHttpServer server;
    server.SetReply("/", {202, "Accepted", {}, false});
    // The dialog's view: a first agent is replaced by a second one before it has answered.
    int completions = 0;
    QPointer<TAgent_Client_Base> first = new TAgent_Client_CheckVersion(server.BaseURL(), "1.0.0.1");
    // A second pointer, since Abandon nulls first while the running object lives on until its
    // request ends.
    QPointer<TAgent_Client_Base> watch = first;
    connect(first, &TAgent_Client_Base::Completed, this, [&] { ++completions; });
    first->start();
    // Abandoned while its request is in flight: first is nulled at once, and its Completed
    // connection must never fire.
    TAgent_Client_Base::Abandon(first);
    QVERIFY(first.isNull());
    auto outcome =
        RunAgent<TAgent_Client_CheckVersion>(new TAgent_Client_CheckVersion(server.BaseURL(), "1.0.0.2"));
    QVERIFY(outcome.Success);
    QVERIFY(WaitUntil([&] { return watch.isNull(); })); // the abandoned one disposed of itself
    QCOMPARE(completions, 0);
    QCOMPARE(server.Paths().size(), 2); // and its request still ran to its end
}

void TestAgentBase::abandonAfterFinish() {
    // A closed port, so the request ends without this thread having to serve it.
    QString baseURL;
    {
        // The stub is destroyed at the end of this block, so its port is closed by the time the
        // agent connects.
        TStubHttpServer server;
        baseURL = server.BaseURL();
    }
    int completions = 0;
    QPointer<TAgent_Client_Base> agent = new TAgent_Client_CheckVersion(baseURL, "1.0.0.0");
    QPointer<TAgent_Client_Base> watch = agent;
    connect(agent, &TAgent_Client_Base::Completed, this, [&] { ++completions; });
    // The Completed connection is made before start, so a delivered completion could not be
    // missed.
    agent->start();
    // Finished on its thread, completion not yet delivered: nobody hears of it.
    QVERIFY(agent->wait(10000));
    TAgent_Client_Base::Abandon(agent);
    QVERIFY(WaitUntil([&] { return watch.isNull(); }));
    QCOMPARE(completions, 0);
}

void TestAgentBase::waitForAllIsBounded() {
    TStubHttpServer server;
    // The hang flag keeps the request open with no reply, so only giving up can end it.
    server.SetReply("/", {200, "OK", {}, true});
    auto *agent = new TAgent_Client_CheckVersion(server.BaseURL(), "1.0.0.0");
    agent->start();
    // Waits until the stub has recorded the request, so the agent is surely in flight when
    // WaitForAll starts.
    QVERIFY(WaitUntil([&] { return !server.Paths().isEmpty(); }));
    QElapsedTimer timer;
    timer.start();
    // The hanging request is told to give up once the wait has run out.
    QVERIFY(TAgent_Client_Base::WaitForAll(300));
    // The bound leaves room past the 300 ms wait for the request to give up and its thread to end;
    // RunningCount then confirms no agent is left.
    QVERIFY(timer.elapsed() < 1500);
    QCOMPARE(TAgent_Client_Base::RunningCount(), 0);
}

QTEST_GUILESS_MAIN(TestAgentBase)
#include "tst_agent_base.moc"
