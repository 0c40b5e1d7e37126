// A card create's payment and its event commit together: the process ending at any point of the create leaves
// no charge without an event and no event without its charge once the service has started again, a repeat of
// the create ends with one of each, and a store that fails after the charge gives the money back and says so.
// The processor stand-in's tokens and charges live in the store, with its refunds.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QtTest>

namespace {

QByteArray SecretKeyAuth() {
    return "Basic " + (QByteArray(TavixDeployment::payment_test_secret_key) + ":").toBase64();
}

TServiceTestReply PostForm(const TServiceFixture &AService, const char *APath, const QByteArray &AForm) {
    return ServiceSend(AService.BaseURL() + QLatin1String(APath), &AForm, "application/x-www-form-urlencoded",
                       SecretKeyAuth());
}

// Charges that stand (not refunded) without a ready event they paid for.
qint64 ChargesWithoutEvent(const TServiceFixture &AService) {
    return AService.QueryInt("SELECT COUNT(*) FROM charges c WHERE c.refunded = 0 AND NOT EXISTS "
                             "(SELECT 1 FROM events e WHERE e.card_token = c.token AND e.state = 'ready')");
}

// Ready events paid by card whose charge does not stand.
qint64 EventsWithoutCharge(const TServiceFixture &AService) {
    return AService.QueryInt("SELECT COUNT(*) FROM events e WHERE e.card_token <> '' AND NOT EXISTS "
                             "(SELECT 1 FROM charges c WHERE c.token = e.card_token AND c.refunded = 0)");
}

TDO_Event_Request CardCreate(const TServiceFixture &AService) {
    TDO_Event_Request Request = NewEventRequest({{QStringLiteral("s1"), QString()}});
    Request.SetCardToken(ServiceCardToken(AService.BaseURL()));
    Request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
    return Request;
}

} // namespace

class tst_service_payment : public QObject {
    Q_OBJECT

private slots:
    // A refund gives back what is left of a charge, a part first when asked; a charge with nothing left is
    // refused. The processor keeps its charges in the store: another instance on it refunds a part, and the
    // first refunds the rest after a restart.
    void refundsUntilNothingIsLeft() {
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        const QString Token = ServiceCardToken(Service.BaseURL());
        const TServiceTestReply Charged =
            PostForm(Service, "/v1/charges", "source=" + Token.toLatin1() + "&amount=1500&currency=usd");
        QCOMPARE(Charged.Status, 200);
        const QString Charge = Charged.Json().value(QStringLiteral("id")).toString();
        const QByteArray Form = "charge=" + Charge.toLatin1();
        TServiceFixture Second(&Service);
        QVERIFY2(Second.Start(), qPrintable(Second.ErrorText()));
        const TServiceTestReply Part = PostForm(Second, "/v1/refunds", Form + "&amount=500");
        QCOMPARE(Part.Status, 200);
        QCOMPARE(Part.Json().value(QStringLiteral("object")).toString(), QStringLiteral("refund"));
        QVERIFY(Part.Json().value(QStringLiteral("id")).toString().startsWith(QLatin1String("re_")));
        QCOMPARE(Part.Json().value(QStringLiteral("charge")).toString(), Charge);
        QCOMPARE(Part.Json().value(QStringLiteral("amount")).toInt(), 500);
        QCOMPARE(Part.Json().value(QStringLiteral("status")).toString(), QStringLiteral("succeeded"));
        QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        const TServiceTestReply Rest = PostForm(Service, "/v1/refunds", Form);
        QCOMPARE(Rest.Status, 200);
        QCOMPARE(Rest.Json().value(QStringLiteral("amount")).toInt(), 1000);

        const TServiceTestReply Again = PostForm(Service, "/v1/refunds", Form);
        QCOMPARE(Again.Status, 400);
        QCOMPARE(
            Again.Json().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
            QStringLiteral("charge_already_refunded"));
        QCOMPARE(Service.QueryInt("SELECT refunded FROM charges"), qint64(1500));
        QCOMPARE(ServiceSend(Service.BaseURL() + QStringLiteral("/v1/refunds"), &Form,
                             "application/x-www-form-urlencoded")
                     .Status,
                 401);
    }

    // The process ends at a point of a card create. Once the service has started again after the pending
    // create's age, no charge stands without its event nor an event without its charge; and the same action
    // repeated (same key) ends with exactly one event and one charge, also when it comes before that age.
    void processEndsDuringCardCreate_data() {
        QTest::addColumn<QString>("Point");
        QTest::addColumn<bool>("SettledAtStart");
        for (const bool AtStart : {true, false})
            for (const char *Point : {"card-before-charge", "card-after-charge", "card-after-commit"})
                QTest::addRow("%s, %s", Point, AtStart ? "settled at start-up" : "repeated before that")
                    << QString::fromLatin1(Point) << AtStart;
    }
    void processEndsDuringCardCreate() {
        QFETCH(QString, Point);
        QFETCH(bool, SettledAtStart);
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        const TDO_Event_Request Request = CardCreate(Service);
        const QString URL = Service.BaseURL() + QStringLiteral("/v1/event");

        Service.SetEnvironment({QStringLiteral("TAVIX_SERVICE_FAULT=") + Point + QStringLiteral(":exit")});
        QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        QVERIFY(ServicePostKeyed(URL, Request, "card-create").Status != 200);
        Service.SetEnvironment({});
        // Some time later: the request is abandoned, and (at start-up) what it left is older than any create
        // still running.
        QVERIFY(Service.Exec("UPDATE idempotency SET updated_ms = updated_ms - 600000"));
        if (SettledAtStart) {
            QVERIFY(
                Service.Exec("UPDATE events SET updated_ms = updated_ms - 600000 WHERE state = 'pending'"));
            QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
            QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events WHERE state <> 'ready'"), qint64(0));
            QCOMPARE(ChargesWithoutEvent(Service), qint64(0));
            QCOMPARE(EventsWithoutCharge(Service), qint64(0));
        } else {
            QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        }

        const TServiceTestReply Repeat = ServicePostKeyed(URL, Request, "card-create");
        QVERIFY2(Repeat.Status == 200, Repeat.XReason.constData());
        TDO_Event Created;
        QVERIFY(Repeat.Read(Created));
        QVERIFY(Created.PaymentCharge().ID().contains(QLatin1String("ch_")));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events WHERE state = 'ready'"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM charges"), qint64(1));
        QCOMPARE(ChargesWithoutEvent(Service), qint64(0));
        QCOMPARE(EventsWithoutCharge(Service), qint64(0));

        TDO_Event_Request Fetch = NewInstructorFetch(Created.ID());
        TDO_Event Fetched;
        QVERIFY(ServicePost(URL, Fetch).Read(Fetched));
        QCOMPARE(Fetched.PaymentCharge().ID(), Created.PaymentCharge().ID());
    }

    // The store fails after the card was charged: the charge is refunded, no event is left, and the
    // instructor is told both.
    void storeFailureAfterChargeRefunds() {
        TServiceFixture Service;
        Service.SetEnvironment({QStringLiteral("TAVIX_SERVICE_FAULT=card-after-charge")});
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        const TServiceTestReply Failed =
            ServicePostKeyed(Service.BaseURL() + QStringLiteral("/v1/event"), CardCreate(Service), "fails");
        QCOMPARE(Failed.Status, 500);
        QCOMPARE(Failed.XReason, QByteArray("The event could not be stored; the card payment was refunded"));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM charges"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM charges WHERE refunded = amount"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM refunds"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events"), qint64(0));
    }
};

QTEST_GUILESS_MAIN(tst_service_payment)
#include "tst_service_payment.moc"
