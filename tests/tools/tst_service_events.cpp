// The local service's event, upload and coupon endpoints, driven with the records over loopback HTTPS.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "util/TDateTime.h"

#include <QtTest>

class tst_service_events : public QObject {
    Q_OBJECT

private:
    TServiceFixture FService;

    // Joins the service's current base URL and a path. The base URL is read on every call because
    // it can change when the service restarts.
    QString URL(const char *APath) const { return FService.BaseURL() + QLatin1String(APath); }

    // Tokens are single-use, so each event creation asks the service for a new one.
    QString CardToken() { return ServiceCardToken(FService.BaseURL()); }

    // Creates an event paid by card; the service's reply.
    bool Create(TDO_Event_Request &ARequest, TDO_Event &AEvent) {
        // A fresh token for each call lets the same request be used for more than one create.
        ARequest.SetCardToken(CardToken());
        ARequest.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        const TServiceTestReply Reply = ServicePost(URL("/v1/event"), ARequest);
        // The status and X-Reason are logged before the caller's QVERIFY fails, so the cause shows
        // in the test output.
        if (Reply.Status != 200)
            qWarning() << Reply.Status << Reply.XReason;
        return Reply.Status == 200 && Reply.Read(AEvent);
    }

    // The flag picks the action that includes the question file or the one that leaves it out.
    // Only the including action stamps the check-out, as studentSeesOnlyTheirOwn shows.
    TServiceTestReply StudentFetch(const QString &AEventID, const QString &AStudent, const QString &APassword,
                                   bool AWithResources) {
        TDO_Event_Request Request;
        Request.SetAction(AWithResources ? TDO_Event_Request::raFetchForStudent_IncludeResources
                                         : TDO_Event_Request::raFetchForStudent_ExcludeResources);
        Request.SetClientVersion(ClientVersion);
        Request.SetID(AEventID);
        Request.SetStudentID(AStudent);
        Request.SetStudentProtectedInfo(QStringLiteral("1234"));
        Request.SetStudentPassword(APassword);
        return ServicePost(URL("/v1/event"), Request);
    }

private slots:
    void initTestCase() { QVERIFY2(FService.Start(), qPrintable(FService.ErrorText())); }

    void fee() {
        // Any customer ID is accepted here. The body is a payment config naming the processor's
        // test mode and a fee above zero.
        const TServiceTestReply Reply = ServiceGet(URL("/v1/customer/fetch_fee/any-customer"));
        QCOMPARE(Reply.Status, 200);
        TDO_Config_Payment Config;
        QVERIFY(Config.LoadFrom_String(Reply.Body));
        QCOMPARE(Config.Processor(), TzovPaymentProcessor::ppStripeTest);
        QVERIFY(Config.CreateEvent_FeeInCents() > 0);
    }

    void createFetchUpdateSurviveRestart() {
        TDO_Event_Request Request = NewEventRequest({{"s1", "pw1"}});
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        // The service assigns a 6-character ID and a 4-character accommodation PIN, and stamps the
        // creation time.
        QCOMPARE(Created.ID().size(), 6);
        QVERIFY(Created.CreatedUTC().IsSet());
        QCOMPARE(Created.AccommPIN().size(), 4);
        // The charge's ID keeps the processor's "ch_" charge ID after a label, and the amount is
        // the 500 charged.
        QVERIFY(Created.PaymentCharge().ID().startsWith(QLatin1String("Stripe ID: ch_")));
        QCOMPARE(Created.PaymentCharge().Amount(), 500);

        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));

        // Fetched after a restart, so the event must come from storage. The ID is given in its
        // pretty form and in lower case, and the lookup must still find it.
        TDO_Event_Request Fetch = NewInstructorFetch(Created.ID_Pretty().toLower());
        TServiceTestReply Reply = ServicePost(URL("/v1/event"), Fetch);
        QCOMPARE(Reply.Status, 200);
        TDO_Event Fetched;
        QVERIFY(Reply.Read(Fetched));
        QCOMPARE(Fetched.ID(), Created.ID());
        QCOMPARE(Fetched.Name(), QStringLiteral("Midterm"));
        QCOMPARE(Fetched.Students().Count(), 1);
        QCOMPARE(Fetched.Students().Entries()[0]->Password(), QStringLiteral("pw1"));

        // The instructor password differs from the one set only in case, and is refused. Student
        // IDs and passwords, by contrast, match regardless of case (see studentSeesOnlyTheirOwn).
        Fetch.SetPassword(QStringLiteral("instructor-secret"));
        Reply = ServicePost(URL("/v1/event"), Fetch);
        QCOMPARE(Reply.Status, 401);
        QVERIFY(!Reply.XReason.isEmpty());

        // An update authorised by the old password may set a new one.
        TDO_Event_Request Update(Fetched);
        Update.SetAction(TDO_Event_Request::raUpdateFromCovid19);
        Update.SetClientVersion(ClientVersion);
        Update.SetAuthPassword(QStringLiteral("Instructor-Secret"));
        Update.SetPassword(QStringLiteral("New-Secret"));
        Update.SetName(QStringLiteral("Midterm (revised)"));
        Reply = ServicePost(URL("/v1/event"), Update);
        QCOMPARE(Reply.Status, 200);
        // The same update sent again still carries the old password, which is now refused.
        Update.SetAuthPassword(QStringLiteral("Instructor-Secret"));
        QCOMPARE(ServicePost(URL("/v1/event"), Update).Status, 401);
        Fetch.SetPassword(QStringLiteral("New-Secret"));
        Reply = ServicePost(URL("/v1/event"), Fetch);
        QCOMPARE(Reply.Status, 200);
        QVERIFY(Reply.Read(Fetched));
        QCOMPARE(Fetched.Name(), QStringLiteral("Midterm (revised)"));
        // An update keeps the charge and the creation time even though the request came from a
        // fetched copy.
        QCOMPARE(Fetched.PaymentCharge().ID(), Created.PaymentCharge().ID());
        QCOMPARE(Fetched.CreatedUTC(), Created.CreatedUTC());
    }

    void refusedRequests_data() {
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<int>("Status");
        // Serialised with the network start code, as a client sends it, so each refused row
        // differs from a valid request in one way. The old row has a version below the service's
        // minimum; the unpaid row has no card token or coupon.
        TDO_Event_Request Old = NewEventRequest({});
        Old.SetClientVersion(QStringLiteral("0.9.0.0"));
        QBuffer OldBody;
        OldBody.open(QIODevice::WriteOnly);
        Old.SaveTo_Stream(&OldBody, TzovCryptoTool::NetworkStartCode());
        TDO_Event_Request Unpaid = NewEventRequest({});
        QBuffer UnpaidBody;
        UnpaidBody.open(QIODevice::WriteOnly);
        Unpaid.SaveTo_Stream(&UnpaidBody, TzovCryptoTool::NetworkStartCode());
        // Bodies that cannot be read at all are refused with 400, before any check of version or
        // payment.
        QTest::newRow("empty body") << QByteArray() << 400;
        QTest::newRow("not encrypted") << QByteArray("<Tavix><event_request/></Tavix>") << 400;
        QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << 400;
        QTest::newRow("outdated client") << OldBody.data() << 426;
        QTest::newRow("no payment") << UnpaidBody.data() << 402;
    }
    void refusedRequests() {
        QFETCH(QByteArray, Body);
        QFETCH(int, Status);
        const TServiceTestReply Reply = ServiceSend(URL("/v1/event"), &Body);
        QCOMPARE(Reply.Status, Status);
        // Every refusal gives both a reason phrase and an X-Reason header.
        QVERIFY(!Reply.XReason.isEmpty());
        QVERIFY(!Reply.Reason.isEmpty());
    }

    void studentSeesOnlyTheirOwn() {
        TDO_Event_Request Request = NewEventRequest({{"alice", "apple"}, {"bob", "banana"}});
        TDO_Event Created;
        QVERIFY(Create(Request, Created));

        // An unlisted ID is answered exactly as a wrong password, so the list cannot be probed.
        const TServiceTestReply Wrong = StudentFetch(Created.ID(), "alice", "banana", false);
        const TServiceTestReply Unlisted = StudentFetch(Created.ID(), "mallory", "banana", false);
        QCOMPARE(Wrong.Status, 401);
        QCOMPARE(Unlisted.Status, Wrong.Status);
        QCOMPARE(Unlisted.XReason, Wrong.XReason);
        QCOMPARE(StudentFetch(Created.ID(), "alice", "", false).XReason,
                 StudentFetch(Created.ID(), "mallory", "", false).XReason);

        // The ID and password are given in upper case and still accepted.
        TServiceTestReply Reply = StudentFetch(Created.ID(), "ALICE", "APPLE", false);
        QCOMPARE(Reply.Status, 200);
        TDO_Event Seen;
        QVERIFY(Reply.Read(Seen));
        // The whole serialised document is searched, so a secret left in any field or attribute is
        // caught, not only one in the fields read below.
        const QByteArray Plain = Seen.DocumentBytes();
        for (const QByteArray &Secret :
             {QByteArray("bob"), QByteArray("banana"), QByteArray("apple"), QByteArray("Instructor-Secret"),
              Created.PaymentCharge().ID().toUtf8()})
            QVERIFY2(!Plain.contains(Secret), Secret.constData());
        // The event password and PIN are blanked, and only the fetching student's own entry is
        // kept.
        QVERIFY(Seen.Password().isEmpty());
        QVERIFY(Seen.AccommPIN().isEmpty());
        QCOMPARE(Seen.Students().Count(), 1);
        QCOMPARE(Seen.Students().Entries()[0]->ID(), QStringLiteral("alice"));
        // Without resources the file name is still sent but the file's bytes are not, and nothing
        // marks the student as started.
        QVERIFY(Seen.Covid19().ResourceFileData().isEmpty());
        QCOMPARE(Seen.Covid19().ResourceFilename(), QStringLiteral("question.pdf"));
        QVERIFY(!Seen.Students().Entries()[0]->IsStarted());

        // The first fetch with the question stamps the check-out; later ones keep it.
        Reply = StudentFetch(Created.ID(), "alice", "apple", true);
        QCOMPARE(Reply.Status, 200);
        QVERIFY(Reply.Read(Seen));
        // The question's bytes arrive with the fetch that includes resources, and its submission
        // deadline equals the event's availability stop.
        QCOMPARE(Seen.Covid19().ResourceFileData(), QByteArray("%PDF-1.4 question bytes"));
        const TDateTime CheckedOut = Seen.Students().Entries()[0]->CheckedOutUTC();
        QVERIFY(CheckedOut.IsSet());
        QCOMPARE(Seen.Covid19().SubmissionDeadlineUTC(), Created.Covid19().AvailabilityStopUTC());
        // The 20 ms pause makes a second stamp show up as a different time.
        QTest::qWait(20);
        QVERIFY(StudentFetch(Created.ID(), "alice", "apple", true).Read(Seen));
        QCOMPARE(Seen.Students().Entries()[0]->CheckedOutUTC(), CheckedOut);
    }

    void uploadsAndDownloads() {
        // With these arguments, a 1024-byte file is accepted while a 1025-byte file gets 413, and
        // a third copy gets 409. Bob has an empty password.
        TDO_Event_Request Request = NewEventRequest({{"alice", "apple"}, {"bob", ""}}, 1, 2);
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        const QString Code = Created.ID();

        struct TCase {
            const char *Name;
            TDO_UploadedFile_Request Body;
            int Status;
        } Refused[] = {
            {"wrong password", NewSubmit(Code, "alice", "pear", "a.pdf", "x"), 401},
            {"not on the list", NewSubmit(Code, "carol", "pear", "a.pdf", "x"), 401},
            {"extension not accepted", NewSubmit(Code, "bob", "", "answer.exe", "x"), 415},
            {"over the size limit", NewSubmit(Code, "bob", "", "answer.pdf", QByteArray(1025, 'x')), 413},
            {"empty file", NewSubmit(Code, "bob", "", "answer.pdf", QByteArray()), 400},
            {"unknown event", NewSubmit("ZZZ999", "bob", "", "answer.pdf", "x"), 404},
        };
        // Each case must give its own status and an X-Reason. The case name is the failure
        // message, so the failing case is the one reported.
        for (const TCase &Case : Refused) {
            const TServiceTestReply Reply = ServicePost(URL("/v1/event/upload"), Case.Body);
            QVERIFY2(Reply.Status == Case.Status, Case.Name);
            QVERIFY2(!Reply.XReason.isEmpty(), Case.Name);
        }

        // Copies are numbered; the count limit is enforced; the extension matches without regard to case.
        TDO_UploadedFile First, Second;
        // The Windows path is sent as the file name; only "one.PDF" is stored, and the upper-case
        // extension is accepted.
        QVERIFY(ServicePost(URL("/v1/event/upload"),
                            NewSubmit(Code, "alice", "apple", "C:\\x\\one.PDF", QByteArray(1024, 'a')))
                    .Read(First));
        QCOMPARE(First.CopyNumber(), 1);
        QCOMPARE(First.Filename(), QStringLiteral("one.PDF"));
        QCOMPARE(First.SubmitDueUTC(), Created.Covid19().AvailabilityStopUTC());
        QVERIFY(First.CreatedUTC().IsSet());
        QVERIFY(ServicePost(URL("/v1/event/upload"), NewSubmit(Code, "alice", "apple", "two.docx", "bb"))
                    .Read(Second));
        QCOMPARE(Second.CopyNumber(), 2);
        const TServiceTestReply Third =
            ServicePost(URL("/v1/event/upload"), NewSubmit(Code, "alice", "apple", "three.pdf", "c"));
        // Alice's third upload goes over the count limit and is refused with 409.
        QCOMPARE(Third.Status, 409);

        // The instructor's list, then one download with the event password.
        TDO_Event_Request List = NewInstructorFetch(Code, TDO_Event_Request::raFetchWithUploadedList);
        TDO_Event_WithUploadedList Listed;
        QVERIFY(ServicePost(URL("/v1/event"), List).Read(Listed));
        // Both uploads are Alice's, so one student has uploaded and one (Bob) has not.
        QCOMPARE(int(Listed.Uploads().size()), 2);
        QCOMPARE(int(Listed.Students_WhoHaveUploaded().size()), 1);
        QCOMPARE(int(Listed.Students_WithoutAnUpload().size()), 1);
        // The list carries no file bytes; those come only from a download.
        QVERIFY(Listed.Uploads()[0]->FileData().isEmpty());

        // The download is built from a listed upload. The instructor password gets the bytes; a
        // student's password is refused with 401.
        TDO_UploadedFile_Request Download(*Listed.Uploads()[0]);
        Download.SetAction(TDO_UploadedFile_Request::ufaDownload);
        Download.SetClientVersion(ClientVersion);
        Download.SetPassword(QStringLiteral("Instructor-Secret"));
        TDO_UploadedFile Got;
        QVERIFY(ServicePost(URL("/v1/event/upload"), Download).Read(Got));
        QCOMPARE(Got.FileData(), QByteArray(1024, 'a'));
        Download.SetPassword(QStringLiteral("apple"));
        QCOMPARE(ServicePost(URL("/v1/event/upload"), Download).Status, 401);
    }

    // The upload's reply carries the stored file however the request wrote its Base64 (the service reads
    // that text where it lies and copies it into the reply instead of encoding the file again), and a
    // look-alike of the file element elsewhere in the request is not taken for it. Changes: pairs of what is
    // replaced and by what, within the file element.
    void uploadReplyCarriesTheFile_data() {
        // A plain list of pairs, plus two markers: "compact" changes the text before the element,
        // and "rewrap" takes a line width as its partner.
        QTest::addColumn<QList<QByteArray>>("Changes");
        QTest::newRow("as the client writes it") << QList<QByteArray>();
        QTest::newRow("CR LF breaks") << QList<QByteArray>{"\n", "\r\n"};
        QTest::newRow("one line") << QList<QByteArray>{"\n", ""};
        QTest::newRow("a look-alike in a comment first")
            << QList<QByteArray>{"<filedata", "<!-- <filedata>QUJD</filedata> --><filedata"};
        QTest::newRow("a look-alike in a comment after")
            << QList<QByteArray>{"</filedata>", "</filedata><!-- <filedata>QUJD</filedata> -->"};
        QTest::newRow("breaks as character references") << QList<QByteArray>{"\n", "&#10;"};
        QTest::newRow("in a CDATA section")
            << QList<QByteArray>{"\">", "\"><![CDATA[", "</filedata>", "]]></filedata>"};
        // A request shorter before the file than its reply: the text moves in the reply.
        QTest::newRow("a compact request") << QList<QByteArray>{"compact", ""};
        // Lines whose groups of four run across the breaks.
        QTest::newRow("lines of 69") << QList<QByteArray>{"rewrap", "69"};
    }
    void uploadReplyCarriesTheFile() {
        QFETCH(QList<QByteArray>, Changes);
        TDO_Event_Request Request = NewEventRequest({{"carol", "pear"}}, 2000, 5);
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        // A whole number of groups of three: the text ends without padding, which would refuse a wrong join.
        QByteArray File(300000, Qt::Uninitialized);
        for (int i = 0; i < File.size(); ++i)
            File[i] = char((i * 7919) >> 3);
        QBuffer Plain;
        Plain.open(QIODevice::WriteOnly);
        // An empty start code writes plain text, so the element can be edited before the body is
        // encrypted by hand below.
        QVERIFY(NewSubmit(Created.ID(), "carol", "pear", "a.pdf", File).SaveTo_Stream(&Plain, QString()));
        QByteArray Text = Plain.data();
        const qsizetype Start = Text.indexOf("<filedata");
        // 11 is the length of "</filedata>", so End falls just past the closing tag.
        const qsizetype End = Text.indexOf("</filedata>") + 11;
        QVERIFY(Start > 0 && End > Start);
        QByteArray Element = Text.mid(Start, End - Start);
        // Pairs are taken two at a time. "compact" is skipped here because it changes the head,
        // not the element.
        for (qsizetype i = 0; i + 1 < Changes.size(); i += 2) {
            if (Changes[i] == "compact")
                continue;
            if (Changes[i] != "rewrap") {
                Element.replace(Changes[i], Changes[i + 1]);
                continue;
            }
            // The text starts after the opening tag's ">" and stops at the closing tag. The
            // newlines are removed, and the text is cut into lines of the given width. With width
            // 69, the 400000 characters give 5797 full lines and a last line of 7, and many groups
            // of four are split across a line break.
            const qsizetype TextStart = Element.indexOf('>') + 1;
            const qsizetype TextEnd = Element.indexOf("</filedata>");
            const QByteArray Flat = Element.mid(TextStart, TextEnd - TextStart).replace("\n", "");
            QByteArray Wrapped;
            for (qsizetype At = 0; At < Flat.size(); At += Changes[i + 1].toInt())
                Wrapped += Flat.mid(At, Changes[i + 1].toInt()) + '\n';
            Element = Element.left(TextStart) + Wrapped + Element.mid(TextEnd);
        }
        QByteArray Head = Text.left(Start);
        if (Changes.contains("compact")) {
            // Only what the service reads: no declaration, none of the record's own or payment attributes.
            static const QRegularExpression Unread(
                QStringLiteral("<\\?xml[^>]*\\?>| (created_utc|checked_out_utc|submit_due_utc|copy_number|"
                               "customer_id|card_token|receipt_email)=\"[^\"]*\""));
            // Removes the XML declaration and each listed attribute, with its leading space, from
            // everything before the element.
            Head = QString::fromUtf8(Head).remove(Unread).toUtf8();
        }
        // The edited element is put back between the untouched head and tail.
        Text = Head + Element + Text.mid(End);
        QBuffer Source(&Text);
        Source.open(QIODevice::ReadOnly);
        QBuffer Body;
        Body.open(QIODevice::WriteOnly);
        // Encrypted with the network start code, as ServicePost does for a record, so only the
        // edited text differs from a normal upload.
        QVERIFY(TzovCryptoStreamTool::Encrypt(&Source, &Body, TzovCryptoTool::NetworkStartCode()));
        const QByteArray Sent = Body.data();
        const TServiceTestReply Reply = ServiceSend(URL("/v1/event/upload"), &Sent);
        QCOMPARE(Reply.Status, 200);
        TDO_UploadedFile Stored;
        QVERIFY(Reply.Read(Stored));
        QCOMPARE(Stored.Filename(), QStringLiteral("a.pdf"));
        // The reply's bytes must equal the file itself, not just be the same length.
        QVERIFY(Stored.FileData() == File);
        // What was stored is the file too, as the instructor downloads it.
        TDO_UploadedFile_Request Download(Stored);
        Download.SetAction(TDO_UploadedFile_Request::ufaDownload);
        Download.SetClientVersion(ClientVersion);
        Download.SetPassword(QStringLiteral("Instructor-Secret"));
        TDO_UploadedFile Got;
        QVERIFY(ServicePost(URL("/v1/event/upload"), Download).Read(Got));
        // The stored copy, fetched again, must also equal the original bytes.
        QVERIFY(Got.FileData() == File);
    }

    // The service keeps events in memory, yet a file changed behind its back (restored, or seeded as here)
    // is what the next request sees; its own saves are seen at once too.
    void eventFileChangedIsSeen() {
        TDO_Event_Request Request = NewEventRequest({{"alice", "apple"}}, 1, 1);
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        TDO_Event_Request Fetch = NewInstructorFetch(Created.ID());
        TDO_Event Seen;
        QVERIFY(ServicePost(URL("/v1/event"), Fetch).Read(Seen));
        QCOMPARE(Seen.Name(), Created.Name());
        // Two renames in a row show that the second change to the file is also picked up.
        for (const QString &Name : {QStringLiteral("Renamed on disk"), QStringLiteral("Renamed again")}) {
            Seen.SetName(Name);
            // SeedEvent writes the event's file outside the service, and the next fetch must
            // return the new name.
            QVERIFY(FService.SeedEvent(Seen));
            TDO_Event Again;
            QVERIFY(ServicePost(URL("/v1/event"), Fetch).Read(Again));
            QCOMPARE(Again.Name(), Name);
        }
        // A student's first fetch of the question stores the check-out; the next fetch reports it.
        TDO_Event View;
        QVERIFY(StudentFetch(Created.ID(), "alice", "apple", true).Read(View));
        QVERIFY(ServicePost(URL("/v1/event"), Fetch).Read(Seen));
        // The check-out the student's fetch stored appears in the instructor's next fetch.
        QVERIFY(Seen.Students().FindEntry(QStringLiteral("alice"))->CheckedOutUTC().IsSet());
    }

    // Two changes made from one fetched copy: the second is refused (412) instead of undoing the first; a
    // change that names no version, as older clients send, still goes through but never resets a student who
    // started after the copy was fetched.
    void staleUpdateRefused() {
        TDO_Event_Request Request = NewEventRequest({{"s1", "pw1"}, {"s2", "pw2"}});
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        TDO_Event_Request Fetch = NewInstructorFetch(Created.ID());
        const TServiceTestReply Fetched = ServicePost(URL("/v1/event"), Fetch);
        TDO_Event Copy;
        QVERIFY(Fetched.Read(Copy));
        // The fetch's ETag marks the version Copy was taken from.
        QVERIFY(!Fetched.ETag.isEmpty());
        QVERIFY(StudentFetch(Created.ID(), "s2", "pw2", true).Status == 200); // s2 starts now

        // Every change starts from the same old Copy and adds one student, so two changes conflict
        // with each other.
        auto Change = [&](const QString &AStudent) {
            TDO_Event_Request Update(Copy);
            Update.SetAction(TDO_Event_Request::raUpdateFromCovid19);
            Update.SetClientVersion(ClientVersion);
            Update.SetAuthPassword(QStringLiteral("Instructor-Secret"));
            auto Entry = std::make_unique<TDO_Event_StudentEntry>();
            Entry->SetID(AStudent);
            Update.Students().AddEntry(std::move(Entry));
            return Update;
        };
        const TServiceTestReply First =
            ServicePostKeyed(URL("/v1/event"), Change("s3"), Fetched.ETag, "If-Match");
        QCOMPARE(First.Status, 200);
        // A successful change returns a new ETag.
        QVERIFY(!First.ETag.isEmpty() && First.ETag != Fetched.ETag);
        const TServiceTestReply Second =
            ServicePostKeyed(URL("/v1/event"), Change("s4"), Fetched.ETag, "If-Match");
        // The second change still names the first change's starting version, so it is refused with
        // 412 and this exact message.
        QCOMPARE(Second.Status, 412);
        QCOMPARE(Second.XReason, QByteArray("This event was changed elsewhere since you opened it."));

        // Sent without If-Match, so it is not checked against a version.
        const TServiceTestReply Unversioned = ServicePost(URL("/v1/event"), Change("s5"));
        QCOMPARE(Unversioned.Status, 200);
        TDO_Event After;
        QVERIFY(Unversioned.Read(After));
        // s4 is absent because the 412 kept that change out.
        QVERIFY(!After.Students().FindEntry(QStringLiteral("s4")));
        // Copy was fetched before s2 started, yet s2 stays started after the unversioned update,
        // and can still fetch the question.
        QVERIFY(After.Students().FindEntry(QStringLiteral("s2"))->IsStarted());
        QCOMPARE(StudentFetch(Created.ID(), "s2", "pw2", true).Status, 200);
    }

    // s1 has checked out, s2 has only uploaded, s3 has done neither: an update that leaves out s1 or s2 must
    // name them in X-Confirm-Remove-Started (without regard to case, each ID percent-encoded so one with a
    // comma can be named), or it is refused and nothing changes. "first" is s1's ID where a row renames it.
    void removingStartedStudentNeedsConfirmation_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QByteArray>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named");
        QTest::newRow("checked out, unconfirmed") << "s1" << QStringList{"s1"} << QByteArray() << 409 << "s1";
        QTest::newRow("uploaded only, unconfirmed")
            << "s1" << QStringList{"s2"} << QByteArray() << 409 << "s2";
        QTest::newRow("one of two confirmed")
            << "s1" << QStringList{"s1", "s2"} << QByteArray("s1") << 409 << "s2";
        // "S1" confirms s1, since matching ignores case.
        QTest::newRow("checked out, confirmed")
            << "s1" << QStringList{"s1"} << QByteArray("S1") << 200 << QString();
        // Spaces around IDs are ignored, and the order does not matter.
        QTest::newRow("both confirmed")
            << "s1" << QStringList{"s1", "s2"} << QByteArray(" s2 , s1") << 200 << QString();
        // The ID holds a comma, a non-ASCII letter and a literal "%1". Encoded as "%2C", "%C3%9C"
        // and "%251", it is confirmed; sent raw, the comma splits it into two IDs that match no
        // one, so it is refused and named.
        QTest::newRow("comma in the ID, encoded") << QStringLiteral("Lee,\u00dc%1") << QStringList{"s1"}
                                                  << QByteArray("lee%2C%C3%9C%251") << 200 << QString();
        QTest::newRow("comma in the ID, raw")
            << QStringLiteral("Lee,\u00dc%1") << QStringList{"s1"} << QStringLiteral("Lee,\u00dc%1").toUtf8()
            << 409 << QStringLiteral("Lee,\u00dc%1");
        // s3 neither checked out nor uploaded, so removing s3 needs no confirmation.
        QTest::newRow("not started") << "s1" << QStringList{"s3"} << QByteArray() << 200 << QString();
    }
    void removingStartedStudentNeedsConfirmation() {
        QFETCH(QString, first);
        QFETCH(QStringList, removed);
        QFETCH(QByteArray, confirm);
        QFETCH(int, status);
        QFETCH(QString, named);
        // Puts this row's ID for s1 into the list of students to remove.
        removed.replaceInStrings(QStringLiteral("s1"), first);
        TDO_Event_Request Request = NewEventRequest({{first, "pw1"}, {"s2", "pw2"}, {"s3", "pw3"}});
        TDO_Event Created;
        QVERIFY(Create(Request, Created));
        // The first student checks out by fetching with resources, and s2 only uploads, which
        // makes both count as started.
        QCOMPARE(StudentFetch(Created.ID(), first, "pw1", true).Status, 200);
        QCOMPARE(
            ServicePost(URL("/v1/event/upload"), NewSubmit(Created.ID(), "s2", "pw2", "a.pdf", "x")).Status,
            200);

        TDO_Event_Request Update(Created);
        Update.SetAction(TDO_Event_Request::raUpdateFromCovid19);
        Update.SetClientVersion(ClientVersion);
        Update.SetAuthPassword(QStringLiteral("Instructor-Secret"));
        // Each removed ID is looked up in the update's own list and erased, leaving the other
        // students in place.
        for (const QString &ID : removed)
            Update.Students().Entries().erase(Update.Students().Entries().begin() +
                                              Update.Students().FindIndex(ID));
        // The confirmation header is sent only when the row gives one.
        const TServiceTestReply Reply =
            confirm.isEmpty()
                ? ServicePost(URL("/v1/event"), Update)
                : ServicePostKeyed(URL("/v1/event"), Update, confirm, "X-Confirm-Remove-Started");
        QCOMPARE(Reply.Status, status);
        TDO_Event_Request Fetch = NewInstructorFetch(Created.ID());
        TDO_Event Stored;
        QVERIFY(ServicePost(URL("/v1/event"), Fetch).Read(Stored));
        // On refusal all three students remain stored; on success exactly the removed ones are
        // gone.
        if (status != 200) {
            QCOMPARE(Reply.XReason,
                     QStringLiteral("Student %1 has started or uploaded; removing them needs confirmation")
                         .arg(named)
                         .toUtf8());
            QCOMPARE(Stored.Students().Count(), 3);
        } else {
            QCOMPARE(Stored.Students().Count(), 3 - removed.size());
        }
    }

    void couponPaysOnce() {
        QVERIFY(
            FService.SeedCoupon(QStringLiteral("ONCE00000001"), 1, TProductID::pidCreateEvent, TDateTime()));
        TDO_Coupon_Request Ask;
        Ask.SetAction(TDO_Coupon_Request::TAction::raCreateTransaction);
        // The code is entered in lower case with spaces and still matches the seeded code.
        Ask.CouponCode().SetCode(QStringLiteral("once 0000 0001"));
        Ask.Redeemer().SetInstitutionName(QStringLiteral("North College"));
        Ask.Redeemer().SetInstitutionKind(TDO_Coupon_Redeemer::TInstitutionKind::ikTertiary);
        Ask.Redeemer().SetState(QStringLiteral("OR"));
        Ask.Redeemer().SetZip(QStringLiteral("97201"));
        Ask.Redeemer().SetCountry(QStringLiteral("United States"));
        TDO_Coupon_Transaction Granted;
        TServiceTestReply Reply = ServicePost(URL("/v1/coupon"), Ask);
        QCOMPARE(Reply.Status, 200);
        QVERIFY(Reply.Read(Granted));
        QVERIFY(Granted.IsValid());

        TDO_Event_Request Request = NewEventRequest({});
        // The granted coupon transaction pays in place of a card token.
        Request.CouponTransaction() = Granted;
        Reply = ServicePost(URL("/v1/event"), Request);
        QCOMPARE(Reply.Status, 200);
        TDO_Event Created;
        QVERIFY(Reply.Read(Created));
        // The event's charge ID carries the coupon transaction's token.
        QVERIFY(Created.PaymentCharge().ID().contains(Granted.Token()));
        // The same transaction again, and a new one for the used-up code, are refused.
        QCOMPARE(ServicePost(URL("/v1/event"), Request).Status, 402);
        QCOMPARE(ServicePost(URL("/v1/coupon"), Ask).Status, 410);
        Ask.CouponCode().SetCode(QStringLiteral("NOPE00000001"));
        QCOMPARE(ServicePost(URL("/v1/coupon"), Ask).Status, 404);
    }
};

// No GUI is needed; the test runs under a core application.
QTEST_GUILESS_MAIN(tst_service_events)
#include "tst_service_events.moc"
