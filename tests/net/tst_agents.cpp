// The request agents against the local service over loopback HTTPS, and their reply handling on a stub.
#include "TAgentTestTool.h"
#include "TNetTestData.h"
#include "TStubHttpServer.h"

#include "net/TAgent_Client_CheckVersion.h"
#include "net/TAgent_Client_Customer.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

using namespace TNetTestData;

// initTestCase starts the local service once and creates one event that later slots fetch, update
// and upload to; replyHandling instead answers each agent from a TStubHttpServer, and
// connectionSendsWithoutDelay uses TNetHTTPClient directly.
class TestAgents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void versionCheck_data();
    void versionCheck();
    void feeFetch();
    void eventCreateFetchUpdate();
    void studentFetch_data();
    void studentFetch();
    void uploads();
    void uploadReportsProgress();
    void couponTransaction();
    void outdatedClient();
    void connectionSendsWithoutDelay();
    void replyHandling_data();
    void replyHandling();

private:
    TServiceFixture FService;
    // Holds the event created in initTestCase; the slots take its ID and its two students, "s1"
    // with password "apple" and "s2" with none, as the rows of studentFetch_data expect.
    std::unique_ptr<TDO_Event> FEvent;
};

void TestAgents::initTestCase() {
    QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
    QString error;
    // A failed check here ends the whole test case, which matters because every later slot
    // dereferences FEvent.
    FEvent = CreateEvent(FService, MakeEventRequest(QStringLiteral("Agents")), &error);
    QVERIFY2(FEvent && !FEvent->ID().isEmpty(), qPrintable(error));
}

void TestAgents::versionCheck_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("status");
    QTest::newRow("this program") << QString() << 202;
    QTest::newRow("outdated") << QStringLiteral("0.9.0.0") << 426;
}

void TestAgents::versionCheck() {
    QFETCH(QString, version);
    QFETCH(int, status);
    bool ok = false;
    auto outcome =
        RunAgent<TAgent_Client_CheckVersion>(new TAgent_Client_CheckVersion(FService.BaseURL(), version),
                                             [&](TAgent_Client_CheckVersion *A) { ok = A->IsVersionOK(); });
    QVERIFY(outcome.Success);
    QCOMPARE(outcome.StatusCode, status);
    // IsVersionOK is true only when the status was 202, as in versionCheckStatus against the stub.
    QCOMPARE(ok, status == 202);
}

void TestAgents::feeFetch() {
    std::unique_ptr<TDO_Config_Payment> fees;
    auto outcome = RunAgent<TAgent_Client_Customer>(
        new TAgent_Client_Customer(FService.BaseURL(), "customer-1"), [&](TAgent_Client_Customer *A) {
            if (A->Payment())
                fees = std::make_unique<TDO_Config_Payment>(*A->Payment());
        });
    QVERIFY2(outcome.Success, qPrintable(outcome.StatusText));
    QCOMPARE(outcome.StatusCode, 200);
    QVERIFY(fees);
    // Any positive fee passes; the amount itself is not pinned.
    QVERIFY(fees->CreateEvent_FeeInCents() > 0);
}

void TestAgents::eventCreateFetchUpdate() {
    QCOMPARE(FEvent->Name(), QStringLiteral("Agents"));
    QCOMPARE(FEvent->Students().Count(), 2);

    // The update starts as a copy of the created event, so only the name differs from what the
    // service holds.
    TDO_Event_Request update(*FEvent);
    update.SetAction(TDO_Event_Request::raUpdateFromCovid19);
    update.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    update.SetAuthPassword(InstructorPassword);
    update.SetName(QStringLiteral("Agents, renamed"));
    auto updated = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), update));
    QVERIFY2(updated.Success, qPrintable(updated.StatusText));

    TDO_Event_Request fetch;
    // This action must answer with the list record only: EventUL is set and Event left null.
    fetch.SetAction(TDO_Event_Request::raFetchWithUploadedList);
    fetch.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    fetch.SetID(FEvent->ID());
    fetch.SetPassword(InstructorPassword);
    QString name;
    bool onlyTheListRecord = false;
    auto fetched = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), fetch),
                                                 [&](TAgent_Client_Event *A) {
                                                     onlyTheListRecord = A->EventUL() && !A->Event();
                                                     if (A->EventUL())
                                                         name = A->EventUL()->Name();
                                                 });
    QVERIFY2(fetched.Success, qPrintable(fetched.StatusText));
    QVERIFY(onlyTheListRecord);
    QCOMPARE(name, QStringLiteral("Agents, renamed"));

    fetch.SetAction(TDO_Event_Request::raFetch);
    // The same fetch request with the action set to raFetch and a wrong password must be refused
    // with 401 and some text.
    fetch.SetPassword(QStringLiteral("wrong"));
    auto refused = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), fetch));
    QVERIFY(!refused.Success);
    QCOMPARE(refused.StatusCode, 401);
    QVERIFY(!refused.StatusText.isEmpty());
}

void TestAgents::studentFetch_data() {
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // s1 needs its password "apple", so an empty or wrong one gives 401; s2 has none and is served
    // without.
    QTest::newRow("with password") << "s1"
                                   << "apple" << 200;
    QTest::newRow("password missing") << "s1"
                                      << "" << 401;
    QTest::newRow("password wrong") << "s1"
                                    << "pear" << 401;
    QTest::newRow("needs none") << "s2"
                                << "" << 200;
}

void TestAgents::studentFetch() {
    QFETCH(QString, student);
    QFETCH(QString, password);
    QFETCH(int, status);
    TDO_Event_Request fetch;
    fetch.SetAction(TDO_Event_Request::raFetchForStudent_ExcludeResources);
    fetch.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    fetch.SetID(FEvent->ID());
    fetch.SetStudentID(student);
    fetch.SetStudentPassword(password);
    int students = -1;
    // Starts as "unset", so the isEmpty check proves the reply carried an empty instructor
    // password rather than the handler not running.
    QString instructorPassword = "unset";
    auto outcome = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), fetch),
                                                 [&](TAgent_Client_Event *A) {
                                                     if (A->Event()) {
                                                         students = A->Event()->Students().Count();
                                                         instructorPassword = A->Event()->Password();
                                                     }
                                                 });
    QCOMPARE(outcome.StatusCode, status);
    QCOMPARE(outcome.Success, status == 200);
    if (status == 200) {
        // A student's fetch sees only that student, though the event holds two.
        QCOMPARE(students, 1);
        QVERIFY(instructorPassword.isEmpty());
    } else {
        QCOMPARE(students, -1); // no reply record on a refusal
    }
}

void TestAgents::uploads() {
    std::unique_ptr<TDO_UploadedFile> stored;
    auto inspect = [&](TAgent_Client_Upload *A) {
        // Resets stored on each run, to null when there is no upload, so the second run's check
        // cannot pass on the first run's record.
        stored = A->Upload() ? std::make_unique<TDO_UploadedFile>(*A->Upload()) : nullptr;
    };
    // 10 KiB of content, well under the event's limit, so this upload is expected to be stored as
    // copy 1.
    const QByteArray answer(10 * 1024, 'a');
    auto ok = RunAgent<TAgent_Client_Upload>(
        new TAgent_Client_Upload(FService.BaseURL(),
                                 MakeUploadRequest(*FEvent, "s1", "apple", "answer.txt", answer)),
        inspect);
    QVERIFY2(ok.Success, qPrintable(ok.StatusText));
    QVERIFY(stored);
    QCOMPARE(stored->CopyNumber(), 1);
    QCOMPARE(stored->Filename(), QStringLiteral("answer.txt"));

    // The event takes 64 KB at most.
    auto tooBig = RunAgent<TAgent_Client_Upload>(
        new TAgent_Client_Upload(FService.BaseURL(), MakeUploadRequest(*FEvent, "s1", "apple", "big.txt",
                                                                       QByteArray(65 * 1024, 'b'))),
        inspect);
    QVERIFY(!tooBig.Success);
    // 65 KiB is past the limit; the refusal must carry 413 and a text that names the limit,
    // checked here only by "64".
    QCOMPARE(tooBig.StatusCode, 413);
    QVERIFY2(tooBig.StatusText.contains("64"), qPrintable(tooBig.StatusText));
    QVERIFY(!stored);
}

// The HTTP layer's progress reaches the UI thread queued, in order, before the completion, and ends with
// every byte moved.
void TestAgents::uploadReportsProgress() {
    auto *agent = new TAgent_Client_Upload(
        FService.BaseURL(), MakeUploadRequest(*FEvent, "s2", "", "progress.txt", QByteArray(60 * 1024, 'p')));
    // Each report is the pair (bytes done, bytes total) as the Progress signal gave it.
    QList<QPair<qint64, qint64>> reports;
    bool offThread = false;
    bool afterCompletion = false;
    bool completed = false;
    connect(agent, &TAgent_Client_Base::Progress, this, [&](qint64 ADone, qint64 ATotal) {
        // Latches true if any report runs on a thread other than the test object's.
        offThread = offThread || QThread::currentThread() != thread();
        // Latches true if a report arrives after Completed was already seen.
        afterCompletion = afterCompletion || completed;
        reports.append({ADone, ATotal});
    });
    connect(agent, &TAgent_Client_Base::Completed, this, [&] { completed = true; });
    auto outcome = RunAgent<TAgent_Client_Upload>(agent);
    QVERIFY2(outcome.Success, qPrintable(outcome.StatusText));
    QVERIFY(!reports.isEmpty());
    QVERIFY(!offThread);
    QVERIFY(!afterCompletion);
    // Bytes done never go down from one report to the next.
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first >= reports[i - 1].first);
    // The encrypted body carries the 60 KB answer Base64-encoded; the reply echoes it back.
    QCOMPARE(reports.last().first, reports.last().second);
    QVERIFY(reports.last().second > 2 * 60 * 1024);
}

void TestAgents::couponTransaction() {
    // Seeds a coupon that expires a day after the current time, for the create-event product.
    FService.SeedCoupon("NETCOUPON0001", 2, TProductID::pidCreateEvent, TClock::NowUTC().AddDays(1));
    std::unique_ptr<TDO_Coupon_Transaction> transaction;
    // The request spells the code in lower case with a space; the transaction must name it as
    // seeded, "NETCOUPON0001".
    auto outcome = RunAgent<TAgent_Client_Coupon>(
        new TAgent_Client_Coupon(FService.BaseURL(), MakeCouponRequest("netcoupon 0001")),
        [&](TAgent_Client_Coupon *A) {
            if (A->Transaction())
                transaction = std::make_unique<TDO_Coupon_Transaction>(*A->Transaction());
        });
    QCOMPARE(outcome.StatusCode, 200);
    QVERIFY(!outcome.Success); // this agent reports through Transaction only
    QVERIFY(transaction);
    QVERIFY(transaction->IsValid());
    QCOMPARE(transaction->CouponCode().Code(), QStringLiteral("NETCOUPON0001"));

    // Starts true, so the check below proves the handler saw no transaction on the 404.
    bool hasTransaction = true;
    auto unknown = RunAgent<TAgent_Client_Coupon>(
        new TAgent_Client_Coupon(FService.BaseURL(), MakeCouponRequest("NOSUCHCOUPON")),
        [&](TAgent_Client_Coupon *A) { hasTransaction = A->Transaction(); });
    QCOMPARE(unknown.StatusCode, 404);
    QVERIFY(!hasTransaction);
}

void TestAgents::outdatedClient() {
    TDO_Event_Request fetch;
    fetch.SetAction(TDO_Event_Request::raFetch);
    // A version far older than the service accepts, so it answers 426 and the outcome sets
    // OldClient.
    fetch.SetClientVersion("0.1.0.0");
    fetch.SetID(FEvent->ID());
    fetch.SetPassword(InstructorPassword);
    auto outcome = RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), fetch));
    QVERIFY(!outcome.Success);
    QCOMPARE(outcome.StatusCode, 426);
    QVERIFY(outcome.OldClient);
}

// Replies the service never gives: a stub answers each agent with the given status and body.
// A body goes out in pieces below a segment; with Nagle's algorithm on, each waited for the delayed
// acknowledgement of the one before (40 ms a request). The client's connection to the service must have it
// off.
void TestAgents::connectionSendsWithoutDelay() {
#ifdef Q_OS_LINUX
    // Uses TNetHTTPClient directly, accepting any certificate, to reach the loopback service over
    // HTTPS.
    TNetHTTPClient client;
    client.SetAcceptAllCertificates(true);
    // A 300000-byte body, large enough to go out in many pieces.
    const TNetHTTPResponse reply =
        client.Post(FService.BaseURL() + QStringLiteral("/v1/event/upload"), QByteArray(300000, 'x'));
    QVERIFY(reply.HasReply());
    // The connection stays open in the client after the request.
    int connections = 0, withoutDelay = 0;
    DIR *fds = opendir("/proc/self/fd");
    QVERIFY(fds);
    // Walks every open descriptor of this process; those that are not connected IPv4 sockets whose
    // peer port is the service's are skipped.
    while (const dirent *entry = readdir(fds)) {
        const int fd = atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != FService.Port())
            continue;
        int flag = 0;
        socklen_t flagLength = sizeof flag;
        ++connections;
        // A connection counts only when TCP_NODELAY could be read and is set.
        withoutDelay += getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, &flagLength) == 0 && flag ? 1 : 0;
    }
    closedir(fds);
    QVERIFY(connections > 0);
    // Every connection to the service must have it, not just one of them.
    QCOMPARE(withoutDelay, connections);
#else
    QSKIP("The socket check reads this process's descriptors the Linux way");
#endif
}

void TestAgents::replyHandling_data() {
    QTest::addColumn<QString>("agent");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<bool>("oldClient");
    // Rows whose text ends in "(" are compared by prefix below, the others whole.
    const QString unreadable = QStringLiteral("Unable to read response (");
    // The stub's body is not encrypted, so each agent that reads a record ends with status 4 and a
    // text naming the cause.
    QTest::newRow("event, garbage 200") << "event" << 200 << 4 << unreadable << false;
    // The fee agent gives this text whole, with nothing in parentheses after it.
    QTest::newRow("fee, garbage 200") << "fee" << 200 << 4 << "Unable to read response" << false;
    QTest::newRow("upload, garbage 200") << "upload" << 200 << 4 << unreadable << false;
    QTest::newRow("coupon, garbage 200") << "coupon" << 200 << 4 << unreadable << false;
    // An action the agent does not support ends with status 3 and this exact text; the final check
    // still expects one request at the stub in these rows.
    QTest::newRow("event raNone") << "event-none" << 200 << 3 << "Agent does not support action" << false;
    QTest::newRow("coupon raNone") << "coupon-none" << 200 << 3 << "Agent does not support action" << false;
    QTest::newRow("upload download") << "upload-download" << 200 << 3 << "Agent does not support action"
                                     << false;
    // A 426 sets OldClient for the fee agent but not for the coupon agent; both keep 426 as status
    // and the stub's reason as text.
    QTest::newRow("fee outdated") << "fee" << 426 << 426 << "Too Old" << true;
    QTest::newRow("coupon outdated") << "coupon" << 426 << 426 << "Too Old" << false;
}

void TestAgents::replyHandling() {
    QFETCH(QString, agent);
    QFETCH(int, httpStatus);
    QFETCH(int, status);
    QFETCH(QString, textStart);
    QFETCH(bool, oldClient);
    TStubHttpServer stub;
    // Every path gets the same reply; any status other than 200 comes with the reason "Too Old",
    // which the 426 rows expect as StatusText.
    stub.SetReply("/",
                  {httpStatus, httpStatus == 200 ? "OK" : "Too Old", "<Tavix>not encrypted</Tavix>", false});
    const QString url = stub.BaseURL();
    // Starts true, so !hasRecord proves the handler ran and found no record.
    bool hasRecord = true;
    TAgentOutcome outcome;
    if (agent.startsWith("event")) {
        TDO_Event_Request request;
        // "event" asks for a fetch, "event-none" for raNone.
        request.SetAction(agent == "event" ? TDO_Event_Request::raFetch : TDO_Event_Request::raNone);
        outcome =
            RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(url, request), [&](TAgent_Client_Event *A) {
                hasRecord = A->Event() || A->EventUL();
            });
    } else if (agent == "fee") {
        outcome =
            RunAgent<TAgent_Client_Customer>(new TAgent_Client_Customer(url, "c"),
                                             [&](TAgent_Client_Customer *A) { hasRecord = A->Payment(); });
    } else if (agent.startsWith("upload")) {
        TDO_UploadedFile_Request request;
        // "upload" submits; "upload-download" asks this agent for a download, which it refuses.
        request.SetAction(agent == "upload" ? TDO_UploadedFile_Request::ufaSubmit
                                            : TDO_UploadedFile_Request::ufaDownload);
        outcome = RunAgent<TAgent_Client_Upload>(new TAgent_Client_Upload(url, request),
                                                 [&](TAgent_Client_Upload *A) { hasRecord = A->Upload(); });
    } else {
        // A normal coupon request, except in the "coupon-none" row, where the action is set to
        // raNone.
        TDO_Coupon_Request request = MakeCouponRequest("X");
        if (agent == "coupon-none")
            request.SetAction(TDO_Coupon_Request::TAction::raNone);
        outcome =
            RunAgent<TAgent_Client_Coupon>(new TAgent_Client_Coupon(url, request),
                                           [&](TAgent_Client_Coupon *A) { hasRecord = A->Transaction(); });
    }
    QVERIFY(outcome.Completed);
    QVERIFY(!outcome.Success);
    QVERIFY(!hasRecord);
    QCOMPARE(outcome.StatusCode, status);
    // A text ending in "(" is followed by the failure's detail; any other is the whole text.
    if (textStart.endsWith(QLatin1Char('(')))
        QVERIFY2(outcome.StatusText.startsWith(textStart), qPrintable(outcome.StatusText));
    else
        QCOMPARE(outcome.StatusText, textStart);
    QCOMPARE(outcome.OldClient, oldClient);
    // Exactly one request reached the stub, whichever way the row ended.
    QCOMPARE(stub.Paths().size(), 1);
}

QTEST_GUILESS_MAIN(TestAgents)
#include "tst_agents.moc"
