// The local service against hostile or careless clients, and its time rules, over loopback HTTPS.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event_WithUploadedList.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Minutes value that stands for "not set" in the time rules table; At() turns it into an empty
// TDateTime rather than a time. It lies far outside the -120 to 90 minutes the rows use.
constexpr int TimeNotSet = 100000;
} // namespace

// Qt test case that drives one running service over HTTPS. Most slots share FService, started once
// in initTestCase. The chunked-body and silent-connection tests start their own fixture with
// different command-line options.
class tst_service_rules : public QObject {
    Q_OBJECT

private:
    // Shared by every slot except the last two, so events, coupons and transactions pile up across
    // slots. unredeemedTransactionsExpire also restarts it. This is why each slot seeds its own
    // event codes and coupon codes.
    TServiceFixture FService;

    QString URL(const char *APath) const { return FService.BaseURL() + QLatin1String(APath); }

    // Asks the service for a card token. nothingPaidForAnUnstorableEvent keeps one token across
    // two creates to show that a refused create left it unspent.
    QString CardToken() { return ServiceCardToken(FService.BaseURL()); }

    // The request as a hostile client may send it: AFrom in its XML replaced by ATo, which the record's own
    // setters would never let through.
    TServiceTestReply CreateByCard(TDO_Event_Request ARequest, const QString &AToken,
                                   const QByteArray &AFrom = {}, const QByteArray &ATo = {}) {
        // ARequest is a copy, so the caller's request stays free of token and email and can be
        // sent again.
        ARequest.SetCardToken(AToken);
        ARequest.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        return RawPost("/v1/event", ARequest, AFrom, ATo);
    }

    // Sends ARecord outside the normal client path. Every occurrence of AFrom in the serialized
    // XML is replaced by ATo before encryption. An empty AFrom sends the record unchanged.
    TServiceTestReply RawPost(const char *APath, const TDOX_BaseQuenmark &ARecord, const QByteArray &AFrom,
                              const QByteArray &ATo) {
        QByteArray Plain = ARecord.DocumentBytes();
        if (!AFrom.isEmpty())
            Plain.replace(AFrom, ATo);
        // The plain bytes are streamed through the same network encryption the client uses, so the
        // service reads the tampered XML as if a real client had sent it.
        QBuffer Source(&Plain);
        Source.open(QIODevice::ReadOnly);
        QBuffer Body;
        Body.open(QIODevice::WriteOnly);
        TzovCryptoStreamTool::Encrypt(&Source, &Body, TzovCryptoTool::NetworkStartCode());
        // ServiceSend posts the already-encrypted body as it is. ServicePost, by contrast, takes a
        // record.
        return ServiceSend(URL(APath), &Body.data());
    }

    // Reads the service's database directly, so the count does not depend on what the service
    // chooses to answer.
    qint64 EventCount() const { return FService.QueryInt("SELECT COUNT(*) FROM events"); }

    // An event stored straight into the data folder, open now, without a list of students.
    TDO_Event SeedOpenEvent(const QString &ACode, int ACountLimit) {
        // The middle argument 1 is the size limit that oversizeUploadRefusedFirst sees reported as
        // "1 KB". ACountLimit caps uploads per student.
        TDO_Event Event(NewEventRequest({}, 1, ACountLimit));
        Event.SetID(ACode);
        // Must match the password that Download sends, or instructor downloads of this event are
        // refused.
        Event.SetPassword(QStringLiteral("Instructor-Secret"));
        return Event;
    }

    // Instructor download of one stored answer, keyed by event, student ID, protected info and
    // copy number. On success Read yields the TDO_UploadedFile.
    TServiceTestReply Download(const QString &ACode, const QString &AStudent, const QString &AProtected,
                               int ACopy) {
        TDO_UploadedFile_Request Request;
        Request.SetAction(TDO_UploadedFile_Request::ufaDownload);
        Request.SetClientVersion(ClientVersion);
        Request.SetEventID(ACode);
        Request.SetStudentID(AStudent);
        Request.SetProtectedInfo(AProtected);
        Request.SetCopyNumber(ACopy);
        Request.SetPassword(QStringLiteral("Instructor-Secret"));
        return ServicePost(URL("/v1/event/upload"), Request);
    }

    // Asks for a coupon transaction with a fixed redeemer. On success Read yields the granted
    // TDO_Coupon_Transaction, which a later create request carries as payment.
    TServiceTestReply AskCoupon(const QString &ACode) {
        TDO_Coupon_Request Ask;
        Ask.SetAction(TDO_Coupon_Request::TAction::raCreateTransaction);
        Ask.CouponCode().SetCode(ACode);
        Ask.Redeemer().SetInstitutionName(QStringLiteral("North College"));
        Ask.Redeemer().SetInstitutionKind(TDO_Coupon_Redeemer::TInstitutionKind::ikTertiary);
        Ask.Redeemer().SetState(QStringLiteral("OR"));
        Ask.Redeemer().SetZip(QStringLiteral("97201"));
        Ask.Redeemer().SetCountry(QStringLiteral("United States"));
        return ServicePost(URL("/v1/coupon"), Ask);
    }

private slots:
    // If the service fails to start, every slot is skipped and the fixture's error text is shown.
    void initTestCase() { QVERIFY2(FService.Start(), qPrintable(FService.ErrorText())); }

    // An event that cannot be stored is refused before the card is charged or the coupon is used.
    void nothingPaidForAnUnstorableEvent_data() {
        QTest::addColumn<QByteArray>("From");
        QTest::addColumn<QByteArray>("To");
        // "&#1;" is an XML character reference. The service's parser turns it into a real control
        // character that the setters would have stripped.
        QTest::newRow("control character in the name") << QByteArray("Midterm") << QByteArray("Mid&#1;term");
        QTest::newRow("control character in a student ID")
            << QByteArray("\"s1\"") << QByteArray("\"s&#2;1\"");
        QTest::newRow("control character in a password")
            << QByteArray("Instructor-Secret") << QByteArray("Instructor&#27;Secret");
        // Unlike the other rows this one adds no control character; it only breaks a length limit.
        // The quotes keep the match on the attribute value "s1" and not on other text.
        QTest::newRow("300-character student ID")
            << QByteArray("\"s1\"") << "\"" + QByteArray(300, 's') + "\"";
    }
    void nothingPaidForAnUnstorableEvent() {
        QFETCH(QByteArray, From);
        QFETCH(QByteArray, To);
        const TDO_Event_Request Request = NewEventRequest({{"s1", "pw"}});
        // Makes sure the replacement really happens; otherwise the row would test an untouched
        // request.
        QVERIFY(Request.DocumentBytes().contains(From));
        const qint64 Events = EventCount();
        const QString Token = CardToken();
        // A 400 alone would not prove that payment was skipped. The event count and the reuse of
        // the same token below show that nothing was stored or charged.
        const TServiceTestReply Refused = CreateByCard(Request, Token, From, To);
        QCOMPARE(Refused.Status, 400);
        QVERIFY(!Refused.XReason.isEmpty());
        QCOMPARE(EventCount(), Events);
        // The token was not spent: it still pays for a sound event.
        QCOMPARE(CreateByCard(Request, Token).Status, 200);
    }

    // The records' one-line setters drop control characters, so the program itself never sends them.
    void lineSettersDropControlCharacters() {
        // Trace: dropping \x01, the tab and \x7f leaves " Midterm ", and trimming gives "Midterm".
        // The expected value shows that the setters both filter and trim.
        const QString Dirty = QStringLiteral(" Mid\x01te\trm\x7f ");
        TDO_Event Event;
        Event.SetName(Dirty);
        Event.SetPassword(Dirty);
        TDO_Event_StudentEntry Student;
        Student.SetID(Dirty);
        TDO_UploadedFile Upload;
        Upload.SetStudentID(Dirty);
        Upload.SetProtectedInfo(Dirty);
        Upload.SetFilename(Dirty);
        // All six setters must give the same clean result from the same dirty input.
        for (const QString &Clean : {Event.Name(), Event.Password(), Student.ID(), Upload.StudentID(),
                                     Upload.ProtectedInfo(), Upload.Filename()})
            QCOMPARE(Clean, QStringLiteral("Midterm"));
    }

    void nothingRedeemedForAnUnstorableEvent() {
        // A coupon with a single use. If the refused create had consumed it, the later create with
        // the same transaction could not succeed.
        QVERIFY(
            FService.SeedCoupon(QStringLiteral("KEEP00000001"), 1, TProductID::pidCreateEvent, TDateTime()));
        TDO_Coupon_Transaction Granted;
        QVERIFY(AskCoupon(QStringLiteral("KEEP00000001")).Read(Granted));
        TDO_Event_Request Request = NewEventRequest({});
        Request.CouponTransaction() = Granted;
        // "Midterm" is expected in NewEventRequest's default name, which
        // nothingPaidForAnUnstorableEvent checks.
        QCOMPARE(RawPost("/v1/event", Request, "Midterm", "Mid&#7;term").Status, 400);
        // The same granted transaction, now sent through the normal path with a clean name.
        Request.SetName(QStringLiteral("Good name"));
        QCOMPARE(ServicePost(URL("/v1/event"), Request).Status, 200);
    }

    // Unusable input gets 400 with a reason that quotes only a short prefix of what was sent.
    void badInputRefusedBriefly_data() {
        QTest::addColumn<QString>("EventCode");
        QTest::addColumn<QByteArray>("From");
        QTest::addColumn<QByteArray>("To");
        QTest::addColumn<int>("Status");
        // Each row replaces a quoted value in the upload XML and expects a short reason. An empty
        // EventCode means the seeded event's ID is used.
        QTest::newRow("control character in the student ID")
            << "" << QByteArray("\"bob\"") << QByteArray("\"bo&#3;b\"") << 400;
        QTest::newRow("300-character student ID")
            << "" << QByteArray("\"bob\"") << "\"" + QByteArray(300, 'b') + "\"" << 400;
        QTest::newRow("control character in the protected info")
            << "" << QByteArray("\"1234\"") << QByteArray("\"12&#31;34\"") << 400;
        // No tampering here; the huge code names no event, so the answer is 404. Its reason must
        // still stay short.
        QTest::newRow("100,000-character event code")
            << QString(100000, QLatin1Char('Q')) << QByteArray() << QByteArray() << 404;
    }
    void badInputRefusedBriefly() {
        QFETCH(QString, EventCode);
        QFETCH(QByteArray, From);
        QFETCH(QByteArray, To);
        QFETCH(int, Status);
        // Each row seeds BAD234 again with a count limit of 3.
        const TDO_Event Event = SeedOpenEvent(QStringLiteral("BAD234"), 3);
        QVERIFY(FService.SeedEvent(Event));
        const TDO_UploadedFile_Request Request =
            NewSubmit(EventCode.isEmpty() ? Event.ID() : EventCode, "bob", QString(), "a.pdf", "x");
        // An empty From means no replacement. Otherwise the bytes to replace must be present, so
        // the row is not vacuous.
        QVERIFY(From.isEmpty() || Request.DocumentBytes().contains(From));
        const TServiceTestReply Reply = RawPost("/v1/event/upload", Request, From, To);
        QCOMPARE(Reply.Status, Status);
        QVERIFY(!Reply.XReason.isEmpty());
        // The cap of 200 is below the 300-character rows, so a reason that echoed the whole value
        // would fail. The failure message shows up to 300 bytes for diagnosis.
        QVERIFY2(Reply.XReason.size() < 200, Reply.XReason.left(300).constData());
    }

    // An answer over the event's limit is refused from what the upload declares, before the record is built
    // (and so before the student's password is even looked at).
    void oversizeUploadRefusedFirst() {
        // Size limit 1 KB, count limit 3, and bob's password is "banana".
        TDO_Event Event(NewEventRequest({{"bob", "banana"}}, 1, 3));
        Event.SetID(QStringLiteral("BIG234"));
        QVERIFY(FService.SeedEvent(Event));
        // The code is given as "big 234" and the password is wrong. Even so, a 413 naming the
        // event's 1 KB limit is returned. So the code still reaches BIG234, and size is judged
        // before the password.
        const TServiceTestReply Reply =
            ServicePost(URL("/v1/event/upload"),
                        NewSubmit(QStringLiteral("big 234"), "bob", "wrong", "a.pdf", QByteArray(1025, 'x')));
        QCOMPARE(Reply.Status, 413);
        QVERIFY(Reply.XReason.contains("1 KB"));
    }

    // The count limit and the copy numbers belong to the student ID, whatever protected information is typed,
    // and student IDs compare without regard to case.
    void countAndCopyNumbersPerStudent() {
        // Count limit 2. Trace: dana takes copy 1, DANA takes copy 2 as the same student, the
        // third dana gets 409 whatever its protected info, and erin has her own count.
        const TDO_Event Event = SeedOpenEvent(QStringLiteral("CNT234"), 2);
        QVERIFY(FService.SeedEvent(Event));
        auto Submit = [&](const char *AStudent, const char *AProtected) {
            TDO_UploadedFile_Request Request = NewSubmit(Event.ID(), AStudent, QString(), "a.pdf", "x");
            // The protected info is set after NewSubmit so that each call can vary it
            // independently of the student ID.
            Request.SetProtectedInfo(QString::fromLatin1(AProtected));
            return ServicePost(URL("/v1/event/upload"), Request);
        };
        TDO_UploadedFile First, Second;
        QVERIFY(Submit("dana", "1111").Read(First));
        QVERIFY(Submit("DANA", "2222").Read(Second));
        QCOMPARE(First.CopyNumber(), 1);
        QCOMPARE(Second.CopyNumber(), 2);
        QCOMPARE(Submit("dana", "3333").Status, 409);
        QCOMPARE(Submit("erin", "1111").Status, 200);
    }

    // Parts that ran together under the older names are told apart, and files stored under those names are
    // still found and counted.
    void storedNamesAreUnambiguous() {
        // Count limit 1: each student ID below may store exactly one answer.
        const TDO_Event Event = SeedOpenEvent(QStringLiteral("NAM234"), 1);
        QVERIFY(FService.SeedEvent(Event));
        auto Submit = [&](const char *AStudent, const char *AProtected, const QByteArray &AData) {
            TDO_UploadedFile_Request Request = NewSubmit(Event.ID(), AStudent, QString(), "a.pdf", AData);
            Request.SetProtectedInfo(QString::fromLatin1(AProtected));
            return ServicePost(URL("/v1/event/upload"), Request).Status;
        };
        // Joined with an underscore, ("x", "y_1234") and ("x_y", "1234") would give the same text.
        // Each must still get its own answer back.
        QCOMPARE(Submit("x", "y_1234", "from x"), 200);
        QCOMPARE(Submit("x_y", "1234", "from x_y"), 200);
        // Slashes and an encoded slash in the parts must not turn into a path or collide with
        // other names.
        QCOMPARE(Submit("a/b", "..%2F", "slashes"), 200);
        TDO_UploadedFile Got;
        QVERIFY(Download(Event.ID(), "x", "y_1234", 1).Read(Got));
        QCOMPARE(Got.FileData(), QByteArray("from x"));
        QVERIFY(Download(Event.ID(), "x_y", "1234", 1).Read(Got));
        QCOMPARE(Got.FileData(), QByteArray("from x_y"));
        QVERIFY(Download(Event.ID(), "a/b", "..%2F", 1).Read(Got));
        QCOMPARE(Got.FileData(), QByteArray("slashes"));

        // An upload stored by an older version under "old_1234_1.xml".
        TDO_UploadedFile Old;
        Old.SetEventID(Event.ID());
        Old.SetStudentID(QStringLiteral("old"));
        Old.SetProtectedInfo(QStringLiteral("1234"));
        Old.SetCopyNumber(1);
        Old.SetFilename(QStringLiteral("old.pdf"));
        Old.SetFileData("stored long ago");
        // SeedUpload writes the answer straight into the store, beside what the service itself
        // stored.
        QVERIFY(FService.SeedUpload(Event, Old));
        QVERIFY(Download(Event.ID(), "old", "1234", 1).Read(Got));
        QCOMPARE(Got.FileData(), QByteArray("stored long ago"));
        // Refused because "old" has already used its one copy. This shows the seeded file is
        // counted even under other protected info.
        QCOMPARE(Submit("old", "5678", "again"), 409);
        // The older name of ("old_1234", "1") would be the same file; it is not handed out for that key.
        QCOMPARE(Download(Event.ID(), "old", "1234_1", 1).Status, 404);
    }

    // A coupon code of anything but letters and digits names no coupon, even one stored under it.
    void couponCodeIsNotAPath() {
        // Stored with 5 uses, so the 404 comes from the shape of the code and not from the coupon
        // running out.
        QVERIFY(FService.SeedCoupon(QStringLiteral("../X12345"), 5, TProductID::pidCreateEvent, TDateTime()));
        const TServiceTestReply Reply = AskCoupon(QStringLiteral("../X12345"));
        QCOMPARE(Reply.Status, 404);
    }

    // A granted transaction not redeemed within the hour is refused, and deleted by a later sweep.
    void unredeemedTransactionsExpire() {
        // Three uses, so the coupon request after the restart can still be granted.
        QVERIFY(
            FService.SeedCoupon(QStringLiteral("LATE00000001"), 3, TProductID::pidCreateEvent, TDateTime()));
        TDO_Coupon_Transaction Granted;
        QVERIFY(AskCoupon(QStringLiteral("LATE00000001")).Read(Granted));
        // Granted an hour and a minute ago.
        TDO_Coupon_Transaction Aged(Granted);
        // Dated 61 minutes back, just past the hour. Seeding it sets the stored record of this
        // transaction to that age.
        Aged.SetCreatedUTC(TClock::NowUTC().AddMinutes(-61));
        QVERIFY(FService.SeedTransaction(Aged));

        TDO_Event_Request Request = NewEventRequest({});
        Request.CouponTransaction() = Granted;
        // The request still carries the freshly dated Granted. A 402 "expired" shows that the
        // service judges age from its stored copy.
        const TServiceTestReply Reply = ServicePost(URL("/v1/event"), Request);
        QCOMPARE(Reply.Status, 402);
        QVERIFY(Reply.XReason.contains("expired"));

        // A fresh start sweeps on its first coupon request: the transaction is gone, not merely expired.
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        // Any coupon request sets off the sweep after the restart. This one succeeds because uses
        // remain.
        QVERIFY(AskCoupon(QStringLiteral("LATE00000001")).Status == 200);
        const TServiceTestReply Again = ServicePost(URL("/v1/event"), Request);
        QCOMPARE(Again.Status, 402);
        // "not known" rather than "expired" shows that the row was deleted, not just refused
        // again.
        QVERIFY2(Again.XReason.contains("not known"), qPrintable(Again.XReason));
    }

    // After a few wrong codes, each further wrong code is answered only after a delay.
    void wrongCouponCodesSlowThePeer() {
        QElapsedTimer Timer;
        Timer.start();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(AskCoupon(QStringLiteral("WRONG%1").arg(i, 7, 10, QLatin1Char('0'))).Status, 404);
        // restart() returns the time the five requests took and starts timing the sixth.
        const qint64 Free = Timer.restart();
        QCOMPARE(AskCoupon(QStringLiteral("WRONG9999999")).Status, 404);
        // The sixth wrong code must be held back at least 900 ms.
        QVERIFY2(Timer.elapsed() >= 900, qPrintable(QString::number(Timer.elapsed())));
        // Together the first five took less than five delays, so they were not each held back.
        QVERIFY2(Free < 5 * 900, qPrintable(QString::number(Free)));
    }

    // The time rules as the running service applies them: windows, deferrals, duration limits with
    // accommodations, and the due time a student sees before and after starting. Times are minutes from now;
    // "none" means not set.
    void timeRules_data() {
        QTest::addColumn<int>("Open");
        QTest::addColumn<int>("Close");
        QTest::addColumn<int>("Duration");
        QTest::addColumn<int>("Accommodation");
        QTest::addColumn<int>("DeferOpen");
        QTest::addColumn<int>("DeferClose");
        QTest::addColumn<int>("CheckedOut");
        QTest::addColumn<bool>("WithQuestion");
        QTest::addColumn<int>("Status");
        QTest::addColumn<int>("UploadStatus");
        QTest::addColumn<QString>("DueFrom");
        QTest::addColumn<int>("DueMinutes");
        // Rows read: event window, limit, accommodation, student deferral window, earlier
        // check-out, whether the question is fetched, expected fetch and upload status, and which
        // time the due time counts from.
        const int None = TimeNotSet;
        // clang-format off
        QTest::newRow("open window, no limit")        << -5   << 60  << 0  << 0  << None << None << None << true  << 200 << 200 << "now" << 60;
        // Fetching the question before the window opens is refused, and so is uploading.
        QTest::newRow("before the window")            << 10   << 60  << 0  << 0  << None << None << None << true  << 403 << 403 << ""    << 0;
        // The event may be fetched without its question before the window, but an upload is still
        // refused.
        QTest::newRow("before the window, no question")<< 10  << 60  << 0  << 0  << None << None << None << false << 200 << 403 << "now" << 60;
        // After the window the question is refused, but an upload is still taken, with the close
        // time as its due time.
        QTest::newRow("after the window")             << -60  << -5  << 0  << 0  << None << None << None << true  << 403 << 200 << "now" << -5;
        QTest::newRow("limit, not started: no due")   << -5   << 60  << 30 << 0  << None << None << None << false << 200 << 200 << "none" << 0;
        QTest::newRow("limit from the check-out")     << -5   << 60  << 30 << 0  << None << None << None << true  << 200 << 200 << "checkout" << 30;
        // Trace: 30 minutes limit plus 15 minutes accommodation gives a due time of check-out plus
        // 45.
        QTest::newRow("limit with accommodation")     << -5   << 60  << 30 << 15 << None << None << None << true  << 200 << 200 << "checkout" << 45;
        // Checked out 10 minutes ago, so fetching again keeps that time and the due time is 20
        // minutes from now.
        QTest::newRow("earlier check-out stands")     << -60  << 60  << 30 << 0  << None << None << -10  << true  << 200 << 200 << "checkout" << 30;
        // Checked out 40 minutes ago with a 30-minute limit, so the due time is already 10 minutes
        // past. The upload is still accepted.
        QTest::newRow("limit passed")                 << -60  << 60  << 30 << 0  << None << None << -40  << true  << 200 << 200 << "checkout" << 30;
        // The student's own window from -5 to 60 replaces the event's window, which is already
        // closed.
        QTest::newRow("deferral opens a closed event") << -120 << -60 << 0  << 0  << -5   << 60   << None << true  << 200 << 200 << "now" << 60;
        QTest::newRow("deferral not open yet")        << -5   << 60  << 0  << 0  << 30   << 90   << None << true  << 403 << 403 << ""    << 0;
        QTest::newRow("deferral closed")              << -5   << 60  << 0  << 0  << -90  << -30  << None << true  << 403 << 200 << "now" << -30;
        // clang-format on
    }
    void timeRules() {
        QFETCH(int, Open);
        QFETCH(int, Close);
        QFETCH(int, Duration);
        QFETCH(int, Accommodation);
        QFETCH(int, DeferOpen);
        QFETCH(int, DeferClose);
        QFETCH(int, CheckedOut);
        QFETCH(bool, WithQuestion);
        QFETCH(int, Status);
        QFETCH(int, UploadStatus);
        QFETCH(QString, DueFrom);
        QFETCH(int, DueMinutes);
        // Whole seconds keep the expected times exact through the stored text form.
        const qint64 NowMs = TClock::NowUTC().MSecs();
        // Drops the milliseconds, e.g. 12:00:00.789 becomes 12:00:00. Expected and stored times
        // then compare equal after the text round trip.
        const TDateTime Now = TDateTime::FromMSecs(NowMs - NowMs % 1000);
        auto At = [&](int AMinutes) {
            return AMinutes == TimeNotSet ? TDateTime() : Now.AddMinutes(AMinutes);
        };
        // Rows share FService, so each row gets its own event code: TIM201, TIM202, and so on.
        static int Serial = 0;
        TDO_Event Event = SeedOpenEvent(QStringLiteral("TIM%1").arg(200 + ++Serial), 1);
        Event.Covid19().SetAvailabilityStartUTC(At(Open));
        Event.Covid19().SetAvailabilityStopUTC(At(Close));
        Event.Covid19().SetDurationLimit_InMinutes(Duration);
        auto Student = std::make_unique<TDO_Event_StudentEntry>();
        Student->SetID(QStringLiteral("sam"));
        Student->SetAccomodation_Time_InMinutes(Accommodation);
        Student->SetAvailabilityStartUTC(At(DeferOpen));
        Student->SetAvailabilityStopUTC(At(DeferClose));
        // At() leaves the check-out unset for None, so the fetch below may start the clock.
        Student->SetCheckedOutUTC(At(CheckedOut));
        Event.Students().AddEntry(std::move(Student));
        QVERIFY(FService.SeedEvent(Event));

        TDO_Event_Request Fetch;
        // Only a fetch that includes the resources, meaning the question, counts as starting. The
        // fetch that leaves them out stays free before the window.
        Fetch.SetAction(WithQuestion ? TDO_Event_Request::raFetchForStudent_IncludeResources
                                     : TDO_Event_Request::raFetchForStudent_ExcludeResources);
        Fetch.SetClientVersion(ClientVersion);
        Fetch.SetID(Event.ID());
        Fetch.SetStudentID(QStringLiteral("sam"));
        const TServiceTestReply Reply = ServicePost(URL("/v1/event"), Fetch);
        QCOMPARE(Reply.Status, Status);
        if (Status == 200) {
            TDO_Event Seen;
            QVERIFY(Reply.Read(Seen));
            QCOMPARE(Seen.Students().Count(), 1);
            const TDateTime Started = Seen.Students().Entries()[0]->CheckedOutUTC();
            if (CheckedOut != TimeNotSet)
                QCOMPARE(Started, At(CheckedOut));
            // The check-out is set exactly when the question was fetched or a check-out was
            // already seeded. An earlier one is never replaced.
            QCOMPARE(Started.IsSet(), WithQuestion || CheckedOut != TimeNotSet);
            const TDateTime Due = Seen.Covid19().SubmissionDeadlineUTC();
            // "none" means no due time is shown, "checkout" means it counts from the start, and
            // anything else means DueMinutes from now.
            if (DueFrom == QLatin1String("none"))
                QVERIFY(!Due.IsSet());
            else if (DueFrom == QLatin1String("checkout"))
                QCOMPARE(Due, Started.AddMinutes(DueMinutes));
            else
                QCOMPARE(Due, At(DueMinutes));
        }
        TDO_UploadedFile Upload;
        const TServiceTestReply Uploaded =
            ServicePost(URL("/v1/event/upload"), NewSubmit(Event.ID(), "sam", "", "a.pdf", "x"));
        QCOMPARE(Uploaded.Status, UploadStatus);
        // Whenever a due time applies, the stored upload must carry one too.
        if (UploadStatus == 200 && DueFrom != QLatin1String("none")) {
            QVERIFY(Uploaded.Read(Upload));
            QVERIFY(Upload.SubmitDueUTC().IsSet());
        }
    }

    // A chunked body carries no length; it is still refused once it passes the limit.
    void chunkedBodyOverTheLimit() {
        TServiceFixture Small;
        // A 1 MiB body limit, so the 4 MiB sent below goes well past it.
        QVERIFY2(Small.Start({QStringLiteral("--max-body-mib"), QStringLiteral("1")}),
                 qPrintable(Small.ErrorText()));
        QSslSocket Socket;
        // Certificate checks are skipped for the loopback connection.
        Socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        Socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(Small.Port()));
        QVERIFY(Socket.waitForEncrypted(10000));
        // No Content-Length header, so the service can only find the size by counting the chunks
        // as they arrive.
        Socket.write("POST /v1/event HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                     "Content-Type: application/octet-stream\r\n\r\n");
        const QByteArray Chunk(64 * 1024, 'z');
        // Up to 4 MiB, stopping as soon as the service answers.
        for (int i = 0;
             i < 64 && Socket.bytesAvailable() == 0 && Socket.state() == QAbstractSocket::ConnectedState;
             ++i) {
            // Each chunk is its size in hex ("10000" for 64 KiB), CRLF, the data, and CRLF.
            Socket.write(QByteArray::number(Chunk.size(), 16) + "\r\n" + Chunk + "\r\n");
            // Waits until the chunk is fully written, so a full buffer cannot leave the loop
            // early.
            while (Socket.bytesToWrite() > 0 && Socket.waitForBytesWritten(2000)) {
            }
            // A short poll, so the loop condition sees an early answer.
            Socket.waitForReadyRead(10);
        }
        QByteArray Answer = Socket.readAll();
        // If no full status line has arrived yet, waits up to five more seconds for it.
        if (!Answer.contains("\r\n"))
            Socket.waitForReadyRead(5000), Answer += Socket.readAll();
        QVERIFY2(Answer.startsWith("HTTP/1.1 413"), Answer.left(200).constData());
    }

    // Connections that never send a request hold only their own workers; others are still served.
    void silentConnectionsDoNotBlockOthers() {
        TServiceFixture Few;
        // Only two worker threads, fewer than the six silent connections below.
        QVERIFY2(Few.Start({QStringLiteral("--threads"), QStringLiteral("2")}), qPrintable(Few.ErrorText()));
        std::vector<std::unique_ptr<QTcpSocket>> Silent;
        // Plain TCP with no TLS handshake and no request, so each connection holds the service
        // waiting.
        for (int i = 0; i < 6; ++i) {
            Silent.push_back(std::make_unique<QTcpSocket>());
            Silent.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(Few.Port()));
            QVERIFY(Silent.back()->waitForConnected(5000));
        }
        // Gives the service time to accept the silent connections before the timed request.
        QTest::qWait(200);
        QElapsedTimer Timer;
        Timer.start();
        const TServiceTestReply Reply =
            ServiceGet(Few.BaseURL() + QStringLiteral("/v1/client/check_version/1.0.0.1"));
        QCOMPARE(Reply.Status, 202);
        // Within five seconds, so the silent connections did not hold up this request.
        QVERIFY2(Timer.elapsed() < 5000, qPrintable(QString::number(Timer.elapsed())));
    }
};

// Runs the tests without a GUI, with an event loop for the sockets and qWait.
QTEST_GUILESS_MAIN(tst_service_rules)
#include "tst_service_rules.moc"
