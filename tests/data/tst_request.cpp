// Event requests: action texts, what each action needs to be valid, and the round trip with its coupon.
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QBuffer>
#include <QTest>

namespace {

// Every time in this file is a whole hour on one fixed day, so the table rows only need the hour
// to order them: At(9) comes before At(10), and At(10) before At(12).
TDateTime At(int AHour) { return TDateTime::Encode(2021, 3, 5, AHour); }

// A request that satisfies every rule; each table row then breaks one thing.
void FillComplete(TDO_Event_Request &R) {
    // Each field set here is needed by at least one action in validity_data, so any row that
    // expects false has cleared or broken exactly one of them.
    R.SetClientVersion(QStringLiteral("1.0.0.1"));
    R.SetID(QStringLiteral("abc123"));
    R.SetName(QStringLiteral("Exam"));
    R.SetPassword(QStringLiteral("event-pw"));
    R.SetAuthPassword(QStringLiteral("old-pw"));
    R.SetCardToken(QStringLiteral("tok_1"));
    R.SetReceiptEmail(QStringLiteral("a@b.c"));
    // Covid19() hands back a reference into the request, so these setters change the request's own
    // part and not a copy.
    TDO_Event_Covid19 &c = R.Covid19();
    c.SetResourceFilename(QStringLiteral("q.pdf"));
    c.SetResourceFileData("pdf");
    // The window runs from 10:00 to 12:00; the "stop early" row moves the stop to 9:00, which is
    // before this start.
    c.SetAvailabilityStartUTC(At(10));
    c.SetAvailabilityStopUTC(At(12));
    c.SetUploadFileExtenstions({QStringLiteral(".pdf")});
}

// The payment fields both requests carry, set alike.
template <class T> void FillPayment(T &R) {
    // Both request types have these same setters, which is why one template fills both;
    // savedDocumentBytes then expects the same customer_id, client_version, card_token,
    // receipt_email and coupon_transaction text in both documents.
    R.SetCustomerID(QStringLiteral("CUST-7"));
    R.SetClientVersion(QStringLiteral("1.0.0.1"));
    R.SetCardToken(QStringLiteral("tok_1"));
    R.SetReceiptEmail(QStringLiteral("a@b.c"));
    // Only the coupon token and creation time are set here, so the saved documents show an empty
    // coupon code.
    R.CouponTransaction().SetToken(QStringLiteral("ctx_9"));
    R.CouponTransaction().SetCreatedUTC(At(9));
}

// Copy construction and assignment carry the payment part, the coupon included, as an independent copy.
template <class T> void CheckPaymentCopies() {
    // The template is run for both request types, and each QCOMPARE failure returns from this
    // function only.
    T r;
    FillPayment(r);
    r.CouponTransaction().CouponCode().SetCode(QStringLiteral("code"));
    T assigned;
    // The target of the assignment starts with a different card token and coupon token, so the
    // checks below show that assignment overwrites those values rather than keeping them.
    assigned.SetCardToken(QStringLiteral("other"));
    assigned.CouponTransaction().SetToken(QStringLiteral("other"));
    assigned = r;
    T constructed(r);
    // Both the copy-constructed and the assigned object must meet the same expectations, one after
    // the other.
    for (const T *c : {&constructed, &assigned}) {
        QCOMPARE(c->CustomerID(), QStringLiteral("CUST-7"));
        QCOMPARE(c->ClientVersion(), QStringLiteral("1.0.0.1"));
        QCOMPARE(c->CardToken(), QStringLiteral("tok_1"));
        QCOMPARE(c->ReceiptEmail(), QStringLiteral("a@b.c"));
        QCOMPARE(c->CouponTransaction().Token(), QStringLiteral("ctx_9"));
        QCOMPARE(c->CouponTransaction().CreatedUTC(), At(9));
        // The coupon code is compared with the source's code, not with a literal, so the check
        // holds whatever the getter gives back for "code".
        QCOMPARE(c->CouponTransaction().CouponCode().Code(), r.CouponTransaction().CouponCode().Code());
        // The element name must match the source's, so a copy between objects of the same type
        // keeps its node name.
        QCOMPARE(c->NodeName(), r.NodeName());
    }
    // The source still reads ctx_9 after the assigned object's token changes, which shows that the
    // two objects do not share one coupon transaction.
    assigned.CouponTransaction().SetToken(QStringLiteral("changed"));
    QCOMPARE(r.CouponTransaction().Token(), QStringLiteral("ctx_9"));
    // Initialize clears the part as well.
    assigned.Initialize();
    // After Initialize the customer ID, card token and coupon token all read back empty.
    QVERIFY(assigned.CustomerID().isEmpty());
    QVERIFY(assigned.CardToken().isEmpty());
    QVERIFY(assigned.CouponTransaction().Token().isEmpty());
}

} // namespace

// Qt Test runs each private slot as a test. A slot named X_data fills the rows, and the slot X
// reads them with QFETCH once per row.
class TestRequest : public QObject {
    Q_OBJECT

private slots:
    // The rows show that matching ignores case ("update FROM covid19") but does not trim: "Fetch "
    // with a trailing blank gives raNone. Empty text also gives raNone.
    void actionTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action");
        QTest::newRow("create") << "Create from Covid19" << int(TDO_Event_Request::raCreateFromCovid19);
        QTest::newRow("update any case")
            << "update FROM covid19" << int(TDO_Event_Request::raUpdateFromCovid19);
        QTest::newRow("fetch") << "Fetch" << int(TDO_Event_Request::raFetch);
        QTest::newRow("fetch blank after") << "Fetch " << int(TDO_Event_Request::raNone);
        QTest::newRow("exclude") << "Fetch for Examinee (exclude resources)"
                                 << int(TDO_Event_Request::raFetchForStudent_ExcludeResources);
        QTest::newRow("include") << "fetch for examinee (include resources)"
                                 << int(TDO_Event_Request::raFetchForStudent_IncludeResources);
        QTest::newRow("uploaded list")
            << "Fetch with uploaded list" << int(TDO_Event_Request::raFetchWithUploadedList);
        QTest::newRow("empty") << "" << int(TDO_Event_Request::raNone);
    }
    void actionTexts() {
        QFETCH(QString, text);
        QFETCH(int, action);
        // The table keeps actions as int, so both sides are cast before the comparison.
        QCOMPARE(int(TDO_Event_Request::Action_FromString(text)), action);
        const auto a = TDO_Event_Request::TAction(action);
        // Writing an action as text and reading it back must give the same action. This includes
        // raNone, which comes from the "fetch blank after" and "empty" rows.
        QCOMPARE(TDO_Event_Request::Action_FromString(TDO_Event_Request::Action_ToString(a)), a);
    }

    // Each row names an action and one change to make to a request that FillComplete has filled.
    // The change text is matched in validity().
    void validity_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("valid");
        using R = TDO_Event_Request;
        // raNone is invalid even when every field is filled.
        QTest::newRow("none never") << int(R::raNone) << "" << false;
        QTest::newRow("create by card") << int(R::raCreateFromCovid19) << "" << true;
        // A create with a card token but no receipt e-mail fails. The next row shows that it
        // passes again once the coupon transaction has a token and a code.
        QTest::newRow("create, token without e-mail") << int(R::raCreateFromCovid19) << "no email" << false;
        QTest::newRow("create, token without e-mail, coupon")
            << int(R::raCreateFromCovid19) << "no email+coupon" << true;
        QTest::newRow("create, no password") << int(R::raCreateFromCovid19) << "no password" << false;
        // A client version of one blank counts as missing, so the version is judged after
        // trimming.
        QTest::newRow("create, no version") << int(R::raCreateFromCovid19) << "no version" << false;
        QTest::newRow("update complete") << int(R::raUpdateFromCovid19) << "" << true;
        // An update needs upload extensions, resource bytes, a stop time after the start, an auth
        // password, and upload kilobyte and count limits above zero. Each of these rows breaks one
        // of them.
        QTest::newRow("update, no extensions") << int(R::raUpdateFromCovid19) << "no extensions" << false;
        QTest::newRow("update, no document bytes") << int(R::raUpdateFromCovid19) << "no data" << false;
        QTest::newRow("update, stop before start") << int(R::raUpdateFromCovid19) << "stop early" << false;
        QTest::newRow("update, no auth password") << int(R::raUpdateFromCovid19) << "no auth" << false;
        QTest::newRow("update, zero kilobytes") << int(R::raUpdateFromCovid19) << "no kb" << false;
        QTest::newRow("update, zero count") << int(R::raUpdateFromCovid19) << "no count" << false;
        QTest::newRow("fetch") << int(R::raFetch) << "" << true;
        QTest::newRow("fetch, no password") << int(R::raFetch) << "no password" << false;
        QTest::newRow("fetch list, no id") << int(R::raFetchWithUploadedList) << "no id" << false;
        // An examinee fetch passes without the event password, but the next row shows that it
        // still needs the ID.
        QTest::newRow("student fetch, no password needed")
            << int(R::raFetchForStudent_ExcludeResources) << "no password" << true;
        QTest::newRow("student fetch, no id")
            << int(R::raFetchForStudent_IncludeResources) << "no id" << false;
    }
    void validity() {
        QFETCH(int, action);
        QFETCH(QString, change);
        QFETCH(bool, valid);
        // Starting from a complete request means a false result comes from the one change made
        // below.
        TDO_Event_Request r;
        FillComplete(r);
        r.SetAction(TDO_Event_Request::TAction(action));
        // "no email" and "no email+coupon" both start with "no email"; only the second also gives
        // the coupon transaction a token and a code.
        if (change.startsWith("no email")) {
            r.SetReceiptEmail(QString());
            if (change.endsWith("coupon")) {
                r.CouponTransaction().SetToken(QStringLiteral("{T}"));
                r.CouponTransaction().CouponCode().SetCode(QStringLiteral("CODE"));
            }
        } else if (change == "no password")
            r.SetPassword(QString());
        else if (change == "no version")
            r.SetClientVersion(QStringLiteral(" "));
        else if (change == "no extensions")
            r.Covid19().UploadFileExtenstions().clear();
        else if (change == "no data")
            r.Covid19().SetResourceFileData({});
        else if (change == "stop early")
            r.Covid19().SetAvailabilityStopUTC(At(9));
        else if (change == "no auth")
            r.SetAuthPassword(QString());
        else if (change == "no kb")
            r.Covid19().SetUploadKilobyteLimit(0);
        else if (change == "no count")
            r.Covid19().SetUploadCountLimit(0);
        else if (change == "no id")
            r.SetID(QString());
        QCOMPARE(r.IsValid(), valid);
    }

    void builtFromEventAndRoundTrip() {
        TDO_Event event;
        // The ID has a blank and lower case; the request built from this event reads "ABC123", so
        // the blank is removed and the letters are upper-cased.
        event.SetID(QStringLiteral("abc 123"));
        event.SetName(QStringLiteral("Exam"));
        event.Covid19().SetResourceFileData("question bytes");
        event.PaymentCharge().SetAmount(700);
        auto s = std::make_unique<TDO_Event_StudentEntry>();
        s->SetID(QStringLiteral("s1"));
        event.Students().AddEntry(std::move(s));

        // The cast to TDOX_Base picks the constructor that takes the base type. The event's fields
        // are copied, while the request's own fields keep their defaults, which is why Action
        // reads raNone.
        TDO_Event_Request r(static_cast<const TDOX_Base &>(event));
        QCOMPARE(r.NodeName(), QStringLiteral("event_request"));
        QCOMPARE(r.ID(), QStringLiteral("ABC123"));
        QCOMPARE(r.Action(), TDO_Event_Request::raNone);
        r.SetAction(TDO_Event_Request::raCreateFromCovid19);
        // " cust " reads back as "cust", so the customer ID is trimmed when it is set.
        r.SetCustomerID(QStringLiteral(" cust "));
        r.SetClientVersion(QStringLiteral("1.0.0.1"));
        r.SetCardToken(QStringLiteral("tok"));
        r.SetReceiptEmail(QStringLiteral("a@b.c"));
        r.CouponTransaction().SetToken(QStringLiteral("{T}"));
        r.CouponTransaction().CouponCode().SetCode(QStringLiteral("code"));
        r.CouponTransaction().SetCreatedUTC(At(8));
        r.SetStudentID(QStringLiteral("s1"));
        r.SetStudentPassword(QStringLiteral("spw"));
        r.SetStudentProtectedInfo(QStringLiteral("info"));
        r.SetAuthPassword(QStringLiteral("auth"));
        QCOMPARE(r.CustomerID(), QStringLiteral("cust"));

        // The request is written into an in-memory byte array with the network start code, then
        // read into a new request with the same code.
        QByteArray wire;
        QBuffer out(&wire);
        out.open(QIODevice::WriteOnly);
        QVERIFY(r.SaveTo_Stream(&out, TzovCryptoTool::NetworkStartCode()));
        TDO_Event_Request b;
        QBuffer in(&wire);
        in.open(QIODevice::ReadOnly);
        QVERIFY(b.LoadFrom_Stream(&in, TzovCryptoTool::NetworkStartCode()));
        QCOMPARE(b.ID(), r.ID());
        QCOMPARE(b.Name(), r.Name());
        QCOMPARE(b.Covid19().ResourceFileData(), r.Covid19().ResourceFileData());
        // One student and an amount of 700 come back, so the event's nested parts travel with the
        // request fields.
        QCOMPARE(b.Students().Count(), 1);
        QCOMPARE(b.PaymentCharge().Amount(), 700);
        QCOMPARE(b.Action(), r.Action());
        QCOMPARE(b.CustomerID(), r.CustomerID());
        QCOMPARE(b.ClientVersion(), r.ClientVersion());
        QCOMPARE(b.CardToken(), r.CardToken());
        QCOMPARE(b.ReceiptEmail(), r.ReceiptEmail());
        QCOMPARE(b.CouponTransaction().Token(), r.CouponTransaction().Token());
        QCOMPARE(b.CouponTransaction().CouponCode().Code(), r.CouponTransaction().CouponCode().Code());
        QCOMPARE(b.CouponTransaction().CreatedUTC(), r.CouponTransaction().CreatedUTC());
        QCOMPARE(b.StudentID(), r.StudentID());
        QCOMPARE(b.StudentPassword(), r.StudentPassword());
        QCOMPARE(b.StudentProtectedInfo(), r.StudentProtectedInfo());
        QCOMPARE(b.AuthPassword(), r.AuthPassword());

        // The reply is read as a plain event; the request's copy keeps every request field.
        TDO_Event_Request copy(b);
        // Copy construction from a request that was read back keeps request-only fields such as
        // the auth password.
        QCOMPARE(copy.AuthPassword(), QStringLiteral("auth"));
        // Building a plain event from the request through the base type gives the element name
        // "event" and keeps the ID.
        TDO_Event asEvent(static_cast<const TDOX_Base &>(b));
        QCOMPARE(asEvent.NodeName(), QStringLiteral("event"));
        QCOMPARE(asEvent.ID(), r.ID());
    }

    void paymentPartCopies() {
        // QCOMPARE returns only from CheckPaymentCopies, so the failure flag is checked here to
        // stop before running the second type.
        CheckPaymentCopies<TDO_Event_Request>();
        if (QTest::currentTestFailed())
            return;
        CheckPaymentCopies<TDO_UploadedFile_Request>();
    }

    // The documents as they go on the wire, byte for byte: a change in how records are built (shared
    // payment fields, copy boilerplate) must leave them as they are.
    void savedDocumentBytes() {
        // The event request combines the complete fields, the payment fields and the create
        // action; its expected bytes are fixed below.
        TDO_Event_Request event;
        FillComplete(event);
        FillPayment(event);
        event.SetAction(TDO_Event_Request::raCreateFromCovid19);
        TDO_UploadedFile_Request upload;
        FillPayment(upload);
        // The upload request gets the payment fields, the Submit action and a password. Its other
        // fields keep their defaults.
        upload.SetAction(TDO_UploadedFile_Request::ufaSubmit);
        upload.SetPassword(QStringLiteral("pw"));
        // Times that were never set are written as "1899/12/30 - 12:00:00 AM", and the hour has no
        // leading zero ("9:00:00 AM"). The action is written as its text, and the ID is written
        // upper-cased.
        QCOMPARE(
            event.DocumentBytes(),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><Tavix>"
                       "<event_request created_utc=\"1899/12/30 - 12:00:00 AM\" id=\"ABC123\" name=\"Exam\" "
                       "password=\"event-pw\" accommodation_pin=\"\" action=\"Create from Covid19\" "
                       "customer_id=\"CUST-7\" client_version=\"1.0.0.1\" card_token=\"tok_1\" "
                       "receipt_email=\"a@b.c\" examinee_id=\"\" examinee_password=\"\" "
                       "examinee_protected_info=\"\" auth_password=\"old-pw\">"
                       "<event_covid19 availability_start_utc=\"2021/03/05 - 10:00:00 AM\" "
                       "availability_stop_utc=\"2021/03/05 - 12:00:00 PM\" "
                       "submission_deadline_utc=\"1899/12/30 - 12:00:00 AM\" duration_limit_in_minutes=\"0\" "
                       "upload_kilobyte_limit=\"1000\" upload_count_limit=\"1\">"
                       "<resource_filedata name=\"q.pdf\" allow_save=\"false\">cGRm</resource_filedata>"
                       "<upload_file_extensions>.pdf</upload_file_extensions></"
                       "event_covid19><event_students><entries/>"
                       "</event_students>"
                       "<payment_charge_succssful created_utc=\"1899/12/30 - 12:00:00 AM\" id=\"\" "
                       "amount=\"0\" receipt_url=\"\"/>"
                       "<coupon_transaction created_utc=\"2021/03/05 - 9:00:00 AM\" transaction_id=\"ctx_9\" "
                       "redeemed_for=\"None\" event_code=\"\" examinee_id=\"\">"
                       "<coupon_code code=\"\"/>"
                       "<coupon_redeemer institution_name=\"\" institution_kind=\"\" state=\"\" zip=\"\" "
                       "country=\"\"/>"
                       "<redeemed_notes/></coupon_transaction></event_request></Tavix>"));
        // The payment_charge_succssful and coupon_transaction elements come after the record's own
        // content and read the same as in the event request. copy_number defaults to 1 and
        // filedata has an empty name.
        QCOMPARE(
            upload.DocumentBytes(),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><Tavix>"
                       "<uploadedfile_request created_utc=\"1899/12/30 - 12:00:00 AM\" event_id=\"\" "
                       "examinee_id=\"\" protected_info=\"\" copy_number=\"1\" checked_out_utc=\"1899/12/30 "
                       "- 12:00:00 AM\" submit_due_utc=\"1899/12/30 - 12:00:00 AM\" action=\"Submit\" "
                       "customer_id=\"CUST-7\" client_version=\"1.0.0.1\" card_token=\"tok_1\" "
                       "receipt_email=\"a@b.c\" password=\"pw\">"
                       "<filedata name=\"\"/>"
                       "<payment_charge_succssful created_utc=\"1899/12/30 - 12:00:00 AM\" id=\"\" "
                       "amount=\"0\" receipt_url=\"\"/>"
                       "<coupon_transaction created_utc=\"2021/03/05 - 9:00:00 AM\" transaction_id=\"ctx_9\" "
                       "redeemed_for=\"None\" event_code=\"\" examinee_id=\"\">"
                       "<coupon_code code=\"\"/>"
                       "<coupon_redeemer institution_name=\"\" institution_kind=\"\" state=\"\" zip=\"\" "
                       "country=\"\"/>"
                       "<redeemed_notes/></coupon_transaction></uploadedfile_request></Tavix>"));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The class is declared in this source
// with Q_OBJECT, so the moc output must be included here.
QTEST_GUILESS_MAIN(TestRequest)
#include "tst_request.moc"
