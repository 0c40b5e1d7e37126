// The instructor's create and update through a proxy that loses replies after the service acted: one event,
// one charge or coupon use, one applied update; and the instructor told what the service stored.
#include "TFaultProxy.h"
#include "TNetTestData.h"
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "data/TDO_Coupon_Transaction.h"
#include "data/TProductID.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "flow/TFlow_EventSave.h"
#include "net/TNetHTTPClient.h"

#include <QtTest>

class tst_flow_eventsave : public QObject {
    Q_OBJECT

private:
    TServiceFixture FService;
    std::unique_ptr<TFaultProxy> FProxy;
    int FCoupons = 0;

    qint64 Count(const char *ASql) const { return FService.QueryInt(ASql); }
    // A create paid the way the row names: a fresh card token, or a transaction of a fresh five-use coupon
    // (AUsesLeft reads what is left of it).
    TDO_Event_Request PaidCreate(bool AByCard, QString &ACoupon) {
        TDO_Event_Request request = NewEventRequest({{QStringLiteral("s1"), QStringLiteral("p1")}});
        if (AByCard) {
            request.SetCardToken(ServiceCardToken(FService.BaseURL()));
            request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
            return request;
        }
        ACoupon = QStringLiteral("FLOW%1").arg(++FCoupons, 8, 10, QLatin1Char('0'));
        if (!FService.SeedCoupon(ACoupon, 5, TProductID::pidCreateEvent, TDateTime()))
            return request;
        TDO_Coupon_Transaction granted;
        ServicePost(FService.BaseURL() + QStringLiteral("/v1/coupon"),
                    TNetTestData::MakeCouponRequest(ACoupon))
            .Read(granted);
        request.CouponTransaction() = granted;
        return request;
    }
    qint64 UsesLeft(const QString &ACoupon) const {
        return FService.QueryInt("SELECT uses_remaining FROM coupons WHERE code = ?", {ACoupon});
    }
    static bool Settle(TFlow_EventSave &AFlow) {
        QSignalSpy settled(&AFlow, &TFlow_EventSave::Settled);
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

    // Replies lost after the service created the event and took the payment: the flow asks again under
    // the same key and gets that event; nothing is paid twice.
    void createReplyLost_data() {
        QTest::addColumn<bool>("ByCard");
        QTest::addColumn<int>("Lost");
        QTest::newRow("card, one reply lost") << true << 1;
        QTest::newRow("card, a whole try lost") << true << 6;
        QTest::newRow("coupon, one reply lost") << false << 1;
        QTest::newRow("coupon, a whole try lost") << false << 6;
    }
    void createReplyLost() {
        QFETCH(bool, ByCard);
        QFETCH(int, Lost);
        QString coupon;
        const TDO_Event_Request request = PaidCreate(ByCard, coupon);
        const qint64 events = Count("SELECT COUNT(*) FROM events");
        const qint64 charges = Count("SELECT COUNT(*) FROM charges");
        for (int i = 0; i < Lost; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        TFlow_EventSave flow;
        QVERIFY(flow.Start(FProxy->BaseURL(), request));
        QVERIFY(flow.IsUnconfirmed());
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_EventSave::esSaved);
        QVERIFY(flow.Event() && !flow.Event()->ID().isEmpty());
        QVERIFY(!flow.Event()->PaymentCharge().ID().isEmpty());
        QCOMPARE(Count("SELECT COUNT(*) FROM events"), events + 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM charges"), charges + (ByCard ? 1 : 0));
        if (!ByCard)
            QCOMPARE(UsesLeft(coupon), qint64(4));
        QVERIFY(FProxy->Seen().size() >= Lost + 1);
        QVERIFY(FProxy->AllCarried(flow.Key()));
    }

    // Every try lost: Unconfirmed, never "failed"; TryAgain sends the same bytes under the same key and ends
    // with the one event the service made of them.
    void unconfirmedThenTryAgain() {
        QString coupon;
        const TDO_Event_Request request = PaidCreate(false, coupon);
        const qint64 events = Count("SELECT COUNT(*) FROM events");
        TFlow_EventSave flow;
        flow.SetBounds({2, 20000, 50, 5000});
        for (int i = 0; i < 12; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        QSignalSpy checking(&flow, &TFlow_EventSave::CheckingStarted);
        QVERIFY(flow.Start(FProxy->BaseURL(), request));
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_EventSave::esUnconfirmed);
        QVERIFY(flow.IsUnconfirmed());
        QCOMPARE(checking.count(), 1);
        QVERIFY(!flow.Detail().isEmpty());
        const QString key = flow.Key();

        FProxy->ClearFaults();
        flow.TryAgain();
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_EventSave::esSaved);
        QCOMPARE(flow.Key(), key);
        QCOMPARE(Count("SELECT COUNT(*) FROM events"), events + 1);
        QCOMPARE(UsesLeft(coupon), qint64(4));
        QVERIFY(FProxy->AllCarried(key));
    }

    // An update whose reply is lost: the repeat is answered with the stored result, not refused as stale
    // by its own first try, and the student it added is there once.
    void updateReplyLost() {
        QString coupon;
        TDO_Event created;
        QVERIFY(ServicePost(FService.BaseURL() + QStringLiteral("/v1/event"), PaidCreate(true, coupon))
                    .Read(created));
        const TServiceTestReply fetched =
            ServicePost(FService.BaseURL() + QStringLiteral("/v1/event"), NewInstructorFetch(created.ID()));
        TDO_Event copy;
        QVERIFY(fetched.Read(copy));
        TDO_Event_Request update(copy);
        update.SetAction(TDO_Event_Request::raUpdateFromCovid19);
        update.SetClientVersion(ClientVersion);
        update.SetAuthPassword(QStringLiteral("Instructor-Secret"));
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->SetID(QStringLiteral("s2"));
        entry->SetPassword(QStringLiteral("p2"));
        update.Students().AddEntry(std::move(entry));

        FProxy->AddFault(TFaultProxy::fDropReply);
        TFlow_EventSave flow;
        QVERIFY(flow.Start(FProxy->BaseURL(), update, fetched.ETag));
        QVERIFY(Settle(flow));
        QCOMPARE(flow.State(), TFlow_EventSave::esSaved);
        QVERIFY(flow.Event());
        QCOMPARE(flow.Event()->Students().Entries().size(), size_t(2));
        QVERIFY(!flow.ETag().isEmpty() && flow.ETag() != fetched.ETag);
        QVERIFY(FProxy->Seen().size() >= 2);
        QVERIFY(FProxy->AllCarried(flow.Key()));
    }

    // A definite refusal ends the run at once (no retry), with the service's reason; the next action has a
    // key of its own.
    void refusalIsFinal() {
        QString coupon;
        TDO_Event_Request request = PaidCreate(false, coupon);
        TFlow_EventSave first;
        QVERIFY(first.Start(FProxy->BaseURL(), request));
        QVERIFY(Settle(first));
        QCOMPARE(first.State(), TFlow_EventSave::esSaved);
        TFlow_EventSave second;
        QVERIFY(second.Start(FProxy->BaseURL(), request));
        QVERIFY(Settle(second));
        QCOMPARE(second.State(), TFlow_EventSave::esRefused);
        QVERIFY(!second.IsUnconfirmed());
        QCOMPARE(second.Tries(), 1);
        QCOMPARE(second.LastStatusCode(), 402);
        QCOMPARE(second.ServiceReason(), QStringLiteral("The coupon transaction has already been used"));
        QVERIFY(second.Key() != first.Key());
        QCOMPARE(UsesLeft(coupon), qint64(4));
    }
};

QTEST_GUILESS_MAIN(tst_flow_eventsave)
#include "tst_flow_eventsave.moc"
