// A request sent again with the same Idempotency-Key (a client whose reply was lost) gets the first outcome:
// one stored answer, one event, one coupon use; another request under a used key is refused.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "../net/TNetTestData.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"

#include <QtTest>

#include <atomic>
#include <thread>

class tst_service_idempotency : public QObject {
    Q_OBJECT

private:
    TServiceFixture FService;

    QString URL(const char *APath) const { return FService.BaseURL() + QLatin1String(APath); }

    TDO_Event CreateEvent(int ACountLimit) {
        TDO_Event_Request Request = NewEventRequest({}, 64, ACountLimit);
        Request.SetCardToken(ServiceCardToken(FService.BaseURL()));
        Request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        TDO_Event Created;
        ServicePost(URL("/v1/event"), Request).Read(Created);
        return Created;
    }

    qint64 Uploads(const QString &AEventID) {
        return FService.QueryInt("SELECT COUNT(*) FROM uploads WHERE event_code = ?", {AEventID});
    }

private slots:
    void initTestCase() { QVERIFY2(FService.Start(), qPrintable(FService.ErrorText())); }

    // The same upload twice under one key: one stored copy and the same receipt, whatever the event's limit;
    // without the key the second is a second upload (or refused at a limit of one).
    void uploadSentTwice_data() {
        QTest::addColumn<int>("Limit");
        QTest::addColumn<bool>("Keyed");
        QTest::addColumn<int>("SecondStatus");
        QTest::addColumn<int>("Stored");
        QTest::newRow("limit 1, same key") << 1 << true << 200 << 1;
        QTest::newRow("limit 3, same key") << 3 << true << 200 << 1;
        QTest::newRow("limit 1, no key") << 1 << false << 409 << 1;
        QTest::newRow("limit 3, no key") << 3 << false << 200 << 2;
    }
    void uploadSentTwice() {
        QFETCH(int, Limit);
        QFETCH(bool, Keyed);
        QFETCH(int, SecondStatus);
        QFETCH(int, Stored);
        const TDO_Event Event = CreateEvent(Limit);
        QVERIFY(!Event.ID().isEmpty());
        const auto Submit = NewSubmit(Event.ID(), QStringLiteral("s1"), QString(), QStringLiteral("a.pdf"),
                                      QByteArray(3000, 'x'));
        const QByteArray Key = "upload-" + QByteArray::number(QRandomGenerator::global()->generate64());
        auto Send = [&] {
            return Keyed ? ServicePostKeyed(URL("/v1/event/upload"), Submit, Key)
                         : ServicePost(URL("/v1/event/upload"), Submit);
        };
        const TServiceTestReply First = Send();
        QCOMPARE(First.Status, 200);
        const TServiceTestReply Second = Send();
        QCOMPARE(Second.Status, SecondStatus);
        QCOMPARE(Uploads(Event.ID()), qint64(Stored));
        if (Keyed) {
            TDO_UploadedFile A, B;
            QVERIFY(First.Read(A) && Second.Read(B));
            QCOMPARE(B.CopyNumber(), A.CopyNumber());
            QCOMPARE(B.FileData(), A.FileData());
            QCOMPARE(B.CreatedUTC(), A.CreatedUTC());
        }
    }

    // Several copies of one keyed request at once: the first runs, the others wait for it and get its
    // outcome.
    void repeatsAtOnceWaitForTheFirst() {
        const TDO_Event Event = CreateEvent(3);
        const auto Submit = NewSubmit(Event.ID(), QStringLiteral("s2"), QString(), QStringLiteral("a.pdf"),
                                      QByteArray(60000, 'y'));
        std::atomic<int> Ok{0};
        std::vector<std::thread> Threads;
        for (int i = 0; i < 6; ++i)
            Threads.emplace_back(
                [&] { Ok += ServicePostKeyed(URL("/v1/event/upload"), Submit, "at-once").Status == 200; });
        for (std::thread &Thread : Threads)
            Thread.join();
        QCOMPARE(Ok.load(), 6);
        QCOMPARE(Uploads(Event.ID()), qint64(1));
    }

    // A key used again for a different request is refused, and changes nothing.
    void keyReusedForAnotherRequest() {
        const TDO_Event Event = CreateEvent(3);
        auto Submit = NewSubmit(Event.ID(), QStringLiteral("s3"), QString(), QStringLiteral("a.pdf"),
                                QByteArray("first"));
        QCOMPARE(ServicePostKeyed(URL("/v1/event/upload"), Submit, "reused").Status, 200);
        Submit.SetFileData(QByteArray("second"));
        const TServiceTestReply Reply = ServicePostKeyed(URL("/v1/event/upload"), Submit, "reused");
        QCOMPARE(Reply.Status, 422);
        QVERIFY(!Reply.XReason.isEmpty());
        QCOMPARE(Uploads(Event.ID()), qint64(1));
    }

    // A create paid by coupon sent twice: one event, one use; both replies name the same event.
    void couponCreateSentTwice() {
        QVERIFY(
            FService.SeedCoupon(QStringLiteral("IDEM00000001"), 5, TProductID::pidCreateEvent, TDateTime()));
        const TDO_Coupon_Request Ask = TNetTestData::MakeCouponRequest(QStringLiteral("IDEM00000001"));
        TDO_Coupon_Transaction Granted, Again;
        QVERIFY(ServicePostKeyed(URL("/v1/coupon"), Ask, "ask-once").Read(Granted));
        QVERIFY(ServicePostKeyed(URL("/v1/coupon"), Ask, "ask-once").Read(Again));
        QCOMPARE(Again.Token(), Granted.Token());

        const qint64 Events = FService.QueryInt("SELECT COUNT(*) FROM events");
        TDO_Event_Request Request = NewEventRequest({});
        Request.CouponTransaction() = Granted;
        TDO_Event First, Second;
        QVERIFY(ServicePostKeyed(URL("/v1/event"), Request, "create-once").Read(First));
        QVERIFY(ServicePostKeyed(URL("/v1/event"), Request, "create-once").Read(Second));
        QCOMPARE(Second.ID(), First.ID());
        QCOMPARE(FService.QueryInt("SELECT COUNT(*) FROM events"), Events + 1);
        QCOMPARE(FService.QueryInt("SELECT uses_remaining FROM coupons WHERE code = 'IDEM00000001'"),
                 qint64(4));
    }

    // The process ends after the answer is stored and before the reply: the repeat after the restart gets the
    // stored answer, not a second copy.
    void replyLostWithTheProcess() {
        const TDO_Event Event = CreateEvent(3);
        const auto Submit = NewSubmit(Event.ID(), QStringLiteral("s4"), QString(), QStringLiteral("a.pdf"),
                                      QByteArray(5000, 'z'));
        FService.SetEnvironment({QStringLiteral("TAVIX_SERVICE_FAULT=upload-after-commit:exit")});
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        QVERIFY(ServicePostKeyed(URL("/v1/event/upload"), Submit, "crash-once").Status != 200);
        FService.SetEnvironment({});
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        TDO_UploadedFile Stored;
        QVERIFY(ServicePostKeyed(URL("/v1/event/upload"), Submit, "crash-once").Read(Stored));
        QCOMPARE(Stored.CopyNumber(), 1);
        QCOMPARE(Stored.FileData(), QByteArray(5000, 'z'));
        QCOMPARE(Uploads(Event.ID()), qint64(1));
    }
};

QTEST_GUILESS_MAIN(tst_service_idempotency)
#include "tst_service_idempotency.moc"
