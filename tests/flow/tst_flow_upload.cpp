// The student's upload through a proxy that loses replies after the service acted: one stored copy, and the
// student told the receipt or, definitely, that the answer was not submitted.
#include "TFaultProxy.h"
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TzovPayment_Data_BillingAddress.h"
#include "data/TzovPayment_Stripe_Data_BaseResponse.h"
#include "data/TzovPayment_Stripe_Data_CardInformation.h"
#include "flow/TFlow_Upload.h"
#include "net/TAgent_Client_Coupon.h"
#include "net/TAgent_Client_Event.h"
#include "net/TAgent_Client_Upload.h"
#include "net/TNetHTTPClient.h"
#include "net/TzovPayment_StripeTool.h"

#include <QtTest>

class tst_flow_upload : public QObject {
    Q_OBJECT

private:
    TServiceFixture FService;
    std::unique_ptr<TFaultProxy> FProxy;

    TDO_Event CreateEvent(int ACountLimit) {
        TDO_Event_Request request = NewEventRequest({}, 64, ACountLimit);
        request.SetCardToken(ServiceCardToken(FService.BaseURL()));
        request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        TDO_Event created;
        ServicePost(FService.BaseURL() + QStringLiteral("/v1/event"), request).Read(created);
        return created;
    }
    qint64 Stored(const QString &AEventID) const {
        return FService.QueryInt("SELECT COUNT(*) FROM uploads WHERE event_code = ?", {AEventID});
    }
    static TDO_UploadedFile_Request Answer(const TDO_Event &AEvent, const char *AStudent) {
        return NewSubmit(AEvent.ID(), QString::fromLatin1(AStudent), QString(), QStringLiteral("answer.pdf"),
                         QByteArray(5000, 'a'));
    }
    // Runs the flow to its end (bounded by the test's own patience, not the flow's).
    static bool Settle(TFlow_Upload &AFlow) {
        QSignalSpy settled(&AFlow, &TFlow_Upload::Settled);
        return settled.wait(30000);
    }

private slots:
    void initTestCase() {
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        FProxy = std::make_unique<TFaultProxy>(FService);
        QVERIFY(FProxy->Start());
        TNetHTTPClient::SetDefaultTimeouts(5000, 5000);
        TFlowRetry::SetDefaultBounds({3, 20000, 50, 5000});
    }
    void init() {
        FProxy->ClearFaults();
        FProxy->ResetCounts();
    }

    // Replies lost after the service stored the answer: the network manager sends a POST again by itself
    // when its connection drops (up to four sends per try here), the flow tries again after a pause. The
    // student gets the receipt, and the event holds one copy whatever its limit.
    void replyLost_data() {
        QTest::addColumn<int>("Limit");
        QTest::addColumn<int>("Lost");
        QTest::addColumn<int>("MinTries");
        QTest::newRow("limit 1, one lost") << 1 << 1 << 1;
        QTest::newRow("limit 3, one lost") << 3 << 1 << 1;
        QTest::newRow("limit 1, a whole try lost") << 1 << 6 << 2;
        QTest::newRow("limit 3, a whole try lost") << 3 << 6 << 2;
    }
    void replyLost() {
        QFETCH(int, Limit);
        QFETCH(int, Lost);
        QFETCH(int, MinTries);
        const TDO_Event event = CreateEvent(Limit);
        QVERIFY(!event.ID().isEmpty());
        for (int i = 0; i < Lost; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        TFlow_Upload flow;
        QVERIFY(flow.Start(FProxy->BaseURL(), Answer(event, "s1")));
        QVERIFY(flow.IsUnconfirmed());
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_Upload::usReceipt);
        QVERIFY(flow.Upload());
        QCOMPARE(flow.Upload()->CopyNumber(), 1);
        QCOMPARE(Stored(event.ID()), qint64(1));
        QVERIFY(FProxy->Seen().size() >= Lost + 1);
        QVERIFY(flow.Tries() >= MinTries);
        QVERIFY(FProxy->AllCarried(flow.Key()));
    }

    // Every try lost: NOT submitted with a reason, never a guess; Try again sends the same bytes under the
    // same key and ends in the receipt of the one stored copy.
    void notSubmittedThenTryAgain() {
        const TDO_Event event = CreateEvent(1);
        TFlow_Upload flow;
        flow.SetBounds({2, 20000, 50});
        // Enough lost replies for both tries and any re-sending the network manager does on its own.
        for (int i = 0; i < 12; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        QSignalSpy checking(&flow, &TFlow_Upload::CheckingStarted);
        QVERIFY(flow.Start(FProxy->BaseURL(), Answer(event, "s2")));
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_Upload::usNotSubmitted);
        QCOMPARE(flow.Tries(), 2);
        QCOMPARE(checking.count(), 1);
        QVERIFY(!flow.Reason().isEmpty());
        const QString key = flow.Key();
        const QByteArray body = flow.Body();

        FProxy->ClearFaults();
        flow.TryAgain();
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_Upload::usReceipt);
        QCOMPARE(flow.Key(), key);
        QCOMPARE(flow.Body(), body);
        QCOMPARE(Stored(event.ID()), qint64(1));
        QVERIFY(FProxy->AllCarried(key));
    }

    // The service's refusal is definite: no retry, the reason shown; a new action has a new key.
    void refusalIsFinal() {
        const TDO_Event event = CreateEvent(1);
        TFlow_Upload first;
        QVERIFY(first.Start(FProxy->BaseURL(), Answer(event, "s3")));
        QVERIFY(Settle(first));
        QCOMPARE(first.State(), TFlow_Upload::usReceipt);
        TFlow_Upload second;
        QVERIFY(second.Start(FProxy->BaseURL(), Answer(event, "s3")));
        QVERIFY(Settle(second));
        QCOMPARE(second.State(), TFlow_Upload::usNotSubmitted);
        QCOMPARE(second.Tries(), 1);
        QCOMPARE(second.LastStatusCode(), 409);
        QVERIFY2(second.Reason().contains(QStringLiteral("1")), qPrintable(second.Reason()));
        QVERIFY(second.Key() != first.Key());
        QCOMPARE(Stored(event.ID()), qint64(1));
    }

    // A stalled service: each try gives up at the transfer time-out (300 ms), pauses are 100 and 200 ms; the
    // flow stops at whichever bound comes first instead of trying for ever.
    void stallEndsAtTheBound_data() {
        QTest::addColumn<int>("Tries");
        QTest::addColumn<int>("Window");
        QTest::addColumn<int>("Expected");
        QTest::newRow("count bound") << 3 << 5000 << 3;
        QTest::newRow("window bound") << 5 << 600 << 2;
    }
    void stallEndsAtTheBound() {
        QFETCH(int, Tries);
        QFETCH(int, Window);
        QFETCH(int, Expected);
        const TDO_Event event = CreateEvent(3);
        for (int i = 0; i < 8; ++i)
            FProxy->AddFault(TFaultProxy::fStall);
        TFlow_Upload flow;
        flow.SetBounds({Tries, Window, 100, 300});
        QVERIFY(flow.Start(FProxy->BaseURL(), Answer(event, "s4")));
        const bool settled = Settle(flow);
        FProxy->CloseAll();
        QVERIFY(settled);
        QCOMPARE(flow.State(), TFlow_Upload::usNotSubmitted);
        QCOMPARE(flow.Tries(), Expected);
        QCOMPARE(Stored(event.ID()), qint64(0));
    }

    // A 503 with Retry-After: the flow waits that long and asks again within its bound, or, when the wait
    // would end past the bound, says NOT submitted at once.
    void busyWaitsRetryAfter_data() {
        QTest::addColumn<int>("Window");
        QTest::addColumn<bool>("Receipt");
        QTest::newRow("within the bound") << 5000 << true;
        QTest::newRow("past the bound") << 500 << false;
    }
    void busyWaitsRetryAfter() {
        QFETCH(int, Window);
        QFETCH(bool, Receipt);
        const TDO_Event event = CreateEvent(3);
        FProxy->AddFault(TFaultProxy::fBusy, 1);
        TFlow_Upload flow;
        flow.SetBounds({3, Window, 50});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(flow.Start(FProxy->BaseURL(), Answer(event, "s6")));
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), Receipt ? TFlow_Upload::usReceipt : TFlow_Upload::usNotSubmitted);
        QCOMPARE(flow.Tries(), Receipt ? 2 : 1);
        if (Receipt)
            QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(Stored(event.ID()), qint64(Receipt ? 1 : 0));
    }

    // One agent run: one connection, one request, carrying the key its creator gave it.
    void oneRunOneConnection() {
        const TDO_Event event = CreateEvent(3);
        auto *agent = new TAgent_Client_Upload(FProxy->BaseURL(), Answer(event, "s5"));
        agent->SetIdempotencyKey(QStringLiteral("run-once-key"));
        QSignalSpy completed(agent, &TAgent_Client_Base::Completed);
        bool success = false;
        connect(agent, &TAgent_Client_Base::Completed, this,
                [&success](TAgent_Client_Base *ASender) { success = ASender->Success(); });
        agent->start();
        QVERIFY(completed.wait(20000));
        QVERIFY(success);
        QCOMPARE(FProxy->Connections(), 1);
        QCOMPARE(FProxy->Seen().size(), 1);
        QCOMPARE(FProxy->Seen().first().Key, QByteArray("run-once-key"));
    }

    // Every state-changing request carries its creator's key, so whatever the network manager sends again
    // is the same request to the service: an event created twice is one event, a charge sent twice is one
    // charge (token and charge of one payment get keys of their own, derived from the action's).
    void stateChangingRequestsCarryTheirKey() {
        auto tool = TzovPayment_StripeTool::CreateQuenmark_TEST();
        tool->SetBaseURL(FProxy->BaseURL());
        for (const QSslCertificate &c :
             TzovPayment_StripeTool::CertificatesFromFile(FService.CertificatePath()))
            tool->AddTrustedCertificate(c);
        tool->SetIdempotencyKey(QStringLiteral("pay-1"));
        const TzovPayment_Stripe_Data_CardInformation card(QStringLiteral("4242424242424242"),
                                                           QStringLiteral("12"), QStringLiteral("2034"),
                                                           QStringLiteral("123"));
        const TzovPayment_Data_BillingAddress address(
            QStringLiteral("Ann Lee"), QStringLiteral("1 Main St"), QString(), QStringLiteral("Troy"),
            QStringLiteral("NY"), QStringLiteral("12180"), QStringLiteral("US"), QString());
        const auto token = tool->CreateCard(&card, &address);
        QVERIFY(token && !token->Token().isEmpty());
        const auto charge =
            tool->CreateCharge(token->Token(), 500, QStringLiteral("usd"), QString(), QString());
        const auto again =
            tool->CreateCharge(token->Token(), 500, QStringLiteral("usd"), QString(), QString());
        QVERIFY(charge && again && !charge->ID().isEmpty());
        QCOMPARE(again->ID(), charge->ID());

        TDO_Event_Request create = NewEventRequest({}, 64, 1);
        create.SetCardToken(ServiceCardToken(FService.BaseURL()));
        create.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        const qint64 events = FService.QueryInt("SELECT COUNT(*) FROM events");
        for (int i = 0; i < 2; ++i) {
            auto *agent = new TAgent_Client_Event(FProxy->BaseURL(), create);
            agent->SetIdempotencyKey(QStringLiteral("create-1"));
            QSignalSpy completed(agent, &TAgent_Client_Base::Completed);
            agent->start();
            QVERIFY(completed.wait(20000));
        }
        QCOMPARE(FService.QueryInt("SELECT COUNT(*) FROM events"), events + 1);

        TDO_Coupon_Request coupon;
        coupon.SetAction(TDO_Coupon_Request::TAction::raCreateTransaction);
        coupon.CouponCode().SetCode(QStringLiteral("NOSUCH000001"));
        std::unique_ptr<TDO_Coupon_Transaction> transaction;
        int status = 0;
        QString text;
        TAgent_Client_Coupon::Perform(nullptr, FProxy->BaseURL(), coupon, transaction, status, text,
                                      QStringLiteral("coupon-1"));

        QStringList seen;
        for (const TFaultProxy::TSeen &s : FProxy->Seen())
            seen << QString::fromLatin1(s.Path + ' ' + s.Key);
        QCOMPARE(seen,
                 QStringList(
                     {QStringLiteral("/v1/tokens pay-1-tokens"), QStringLiteral("/v1/charges pay-1-charges"),
                      QStringLiteral("/v1/charges pay-1-charges"), QStringLiteral("/v1/event create-1"),
                      QStringLiteral("/v1/event create-1"), QStringLiteral("/v1/coupon coupon-1")}));
    }
};

QTEST_GUILESS_MAIN(tst_flow_upload)
#include "tst_flow_upload.moc"
