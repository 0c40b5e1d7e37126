// Coupon records and the HTML receipt: normal forms, validity, tokens, expiry, saves and loads, escaping.
#include "TestSupport.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDO_CouponCode.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_HtmlTool.h"
#include "data/TDO_Coupon_Redeemer.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QtTest>

#include <set>

namespace {

using TKind = TDO_Coupon_Redeemer::TInstitutionKind;
using TAction = TDO_Coupon_Request::TAction;

// Fixed instant that the time-dependent tests pin the clock to, and from which their offsets are
// measured.
const TDateTime KStamp = TDateTime::Encode(2024, 3, 5, 15, 4, 5);

// The suffix goes into every field, so two fills with different suffixes differ field by field;
// roundTrips uses it to pass markup characters through.
void FillRedeemer(TDO_Coupon_Redeemer &R, const QString &ASuffix) {
    R.SetInstitutionName("Springfield " + ASuffix);
    R.SetInstitutionKind(TKind::ikGovernment);
    R.SetState("IL" + ASuffix);
    R.SetZip("62701" + ASuffix);
    R.SetCountry("US" + ASuffix);
}

void CompareRedeemer(const TDO_Coupon_Redeemer &A, const TDO_Coupon_Redeemer &B) {
    QCOMPARE(A.InstitutionName(), B.InstitutionName());
    QCOMPARE(int(A.InstitutionKind()), int(B.InstitutionKind()));
    QCOMPARE(A.State(), B.State());
    QCOMPARE(A.Zip(), B.Zip());
    QCOMPARE(A.Country(), B.Country());
}

// The token holds extra ';' parts, the notes a CRLF and the examinee ID a blank, so a round trip
// must keep each of them exactly.
void FillTransaction(TDO_Coupon_Transaction &T) {
    T.SetCreatedUTC(KStamp);
    T.SetToken(TDO_Coupon_Transaction::NewToken() + ";second;third");
    T.CouponCode().SetCode("ABCD EFGH 1234");
    FillRedeemer(T.Redeemer(), "T");
    T.SetRedeemedFor(TProductID::pidUploadFile);
    T.SetRedeemedNotes("line one\r\nline two");
    T.SetEventCode("EVT-1");
    T.SetExamineeID("S 42");
}

void CompareTransaction(const TDO_Coupon_Transaction &A, const TDO_Coupon_Transaction &B) {
    QCOMPARE(A.CreatedUTC(), B.CreatedUTC());
    QCOMPARE(A.Token(), B.Token());
    QCOMPARE(A.CouponCode().Code(), B.CouponCode().Code());
    CompareRedeemer(A.Redeemer(), B.Redeemer());
    QCOMPARE(int(A.RedeemedFor()), int(B.RedeemedFor()));
    QCOMPARE(A.RedeemedNotes(), B.RedeemedNotes());
    QCOMPARE(A.EventCode(), B.EventCode());
    QCOMPARE(A.ExamineeID(), B.ExamineeID());
}

} // namespace

class TestCoupon : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so a clock pinned by one test never leaks into the next.
    void cleanup() { TClock::Reset(); }

    void codeForms_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        // Blanks are removed and a-z upper-cased; the pretty form groups by four, the prefix is
        // the first six characters and the suffix the rest, e.g. ABCDEFGH12 gives ABCDEF and GH12.
        QTest::newRow("typed in groups") << " abcd efgh 12 "
                                         << "ABCDEFGH12"
                                         << "ABCD EFGH 12"
                                         << "ABCDEF"
                                         << "GH12";
        // With a length that is a multiple of four, the pretty form ends without a trailing blank.
        QTest::newRow("multiple of four") << "abcdefgh"
                                          << "ABCDEFGH"
                                          << "ABCD EFGH"
                                          << "ABCDEF"
                                          << "GH";
        // Fewer than six characters make the whole code the prefix, and the suffix empty.
        QTest::newRow("short") << "ab1"
                               << "AB1"
                               << "AB1"
                               << "AB1"
                               << "";
        // An empty code is the only invalid one here, and its storage filename is just the
        // extension.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        // Characters other than a-z, such as the umlaut and the hyphen, are neither upper-cased
        // nor dropped.
        QTest::newRow("only a-z upper-cased") << "äb-c"
                                              << "äB-C"
                                              << "äB-C"
                                              << "äB-C"
                                              << "";
    }
    void codeForms() {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, pretty);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        TDO_CouponCode c(input);
        QCOMPARE(c.Code(), code);
        QCOMPARE(c.Code_Pretty(), pretty);
        QCOMPARE(c.Code_Prefix(), prefix);
        QCOMPARE(c.Code_Suffix(), suffix);
        QCOMPARE(c.IsValid(), !code.isEmpty());
        // The storage name comes from the prefix alone, so codes that share their first six
        // characters share a file.
        QCOMPARE(c.RecommendedStorageFilename(), prefix + ".xml");
        // The static helper must agree with the pretty form of an object built from the same raw
        // input.
        QCOMPARE(TDO_CouponCode::PrettifyCode(input), pretty);
    }

    void generate() {
        std::set<QString> seen;
        for (int i = 0; i < 8; ++i) {
            // The lower-case prefix comes back upper-cased and followed by exactly six digits.
            auto c = TDO_CouponCode::Generate("tvx");
            QVERIFY2(QRegularExpression("^TVX\\d{6}$").match(c->Code()).hasMatch(), qPrintable(c->Code()));
            // All zeros and all nines are never produced; this is checked on each of the eight
            // draws.
            QVERIFY(c->Code() != "TVX000000" && c->Code() != "TVX999999");
            seen.insert(c->Code());
        }
        // Eight draws that all came out the same would mean the digits are not varying.
        QVERIFY(seen.size() > 1);
    }

    void institutionKind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("exact") << "Law School" << int(TKind::ikLawSchool);
        // Matching ignores case; the reverse check lowers both sides because ToString gives one
        // fixed casing.
        QTest::newRow("other case") << "university/TERTIARY" << int(TKind::ikTertiary);
        QTest::newRow("last") << "Other/Unspecified" << int(TKind::ikUnspecified);
        // A placeholder item and empty text both map to the invalid kind, which has no text form
        // to check.
        QTest::newRow("placeholder item") << "-" << int(TKind::ikInvalid);
        QTest::newRow("empty") << "" << int(TKind::ikInvalid);
    }
    void institutionKind() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(TDO_Coupon_Redeemer::InstitutionKind_FromString(text)), kind);
        if (kind != int(TKind::ikInvalid))
            QCOMPARE(TDO_Coupon_Redeemer::InstitutionKind_ToString(TKind(kind)).toLower(), text.toLower());
    }

    void redeemerReason_data() {
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("reason");
        // Only one reason is returned: name is reported before country, and zip before country,
        // when both are blank.
        QTest::newRow("complete") << ""
                                  << "";
        QTest::newRow("name and country") << "name,country"
                                          << "Institution name is required";
        QTest::newRow("state") << "state"
                               << "State (provence) is required";
        QTest::newRow("zip and country") << "zip,country"
                                         << "Zip (postal code) is required";
        QTest::newRow("country") << "country"
                                 << "Country is required";
        QTest::newRow("kind only") << "kind"
                                   << "Institution kind is required";
    }
    void redeemerReason() {
        QFETCH(QString, blank);
        QFETCH(QString, reason);
        auto r = TDO_Coupon_Redeemer::CreateTest();
        // A whitespace-only name or country counts as blank, just like an empty state or zip.
        for (const QString &f : blank.split(',', Qt::SkipEmptyParts)) {
            if (f == "name")
                r->SetInstitutionName("  ");
            else if (f == "state")
                r->SetState("");
            else if (f == "zip")
                r->SetZip("");
            else if (f == "country")
                r->SetCountry("\t");
            else
                r->SetInstitutionKind(TKind::ikInvalid);
        }
        QCOMPARE(r->InvalidReason(), reason);
        QCOMPARE(r->IsValid(), reason.isEmpty());
    }

    void requestValidity_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("redeemer");
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QString>("reason");
        // Creating needs a valid code and redeemer; the transaction does not matter for this
        // action.
        QTest::newRow("create ok") << int(TAction::raCreateTransaction) << true << true << false << "";
        QTest::newRow("create no code")
            << int(TAction::raCreateTransaction) << false << true << false << "Coupon code invalid";
        // With both code and redeemer invalid, the redeemer's reason is the one reported.
        QTest::newRow("create both bad")
            << int(TAction::raCreateTransaction) << false << false << false << "Institution name is required";
        // Redeeming needs only the transaction; the code and redeemer are not checked.
        QTest::newRow("redeem ok") << int(TAction::raRedeemTransaction) << false << false << true << "";
        QTest::newRow("redeem missing")
            << int(TAction::raRedeemTransaction) << true << true << false << "Transaction invalid or missing";
        // No action is invalid even when every part is filled.
        QTest::newRow("none") << int(TAction::raNone) << true << true << true << "Request is invalid";
    }
    void requestValidity() {
        QFETCH(int, action);
        QFETCH(bool, code);
        QFETCH(bool, redeemer);
        QFETCH(bool, transaction);
        QFETCH(QString, reason);
        TDO_Coupon_Request r;
        r.SetAction(TAction(action));
        if (code)
            r.CouponCode().SetCode("ABC123");
        if (redeemer)
            r.Redeemer().Duplicate(*TDO_Coupon_Redeemer::CreateTest());
        if (transaction)
            r.Transaction().Duplicate(TDO_Coupon_Transaction("ABC123", TProductID::pidCreateEvent));
        QCOMPARE(r.InvalidReason(), reason);
        QCOMPARE(r.IsValid(), reason.isEmpty());
    }

    void actionAndProductTexts() {
        // Action and product names are matched ignoring case.
        QCOMPARE(int(TDO_Coupon_Request::Action_FromString("create TRANSACTION")),
                 int(TAction::raCreateTransaction));
        // A partial name does not match, so it gives the none value instead of the closest action.
        QCOMPARE(int(TDO_Coupon_Request::Action_FromString("Redeem")), int(TAction::raNone));
        QCOMPARE(TDO_Coupon_Request::Action_ToString(TAction::raNone), QString());
        QCOMPARE(int(ProductID_FromString("upload file")), int(TProductID::pidUploadFile));
        QCOMPARE(int(ProductID_FromString("None")), int(TProductID::pidNone));
        QCOMPARE(int(ProductID_FromString("Event")), int(TProductID::pidNone));
        // The any-product value has no default description.
        QCOMPARE(ProductID_DefaultDescription(TProductID::pidAny), QString());
    }

    void transactionToken() {
        TClock::SetFixedUTC(KStamp);
        // Each new transaction gets a fresh token, takes its creation time from the pinned clock
        // and normalizes the code it is given.
        TDO_Coupon_Transaction a(" abc 123 ", TProductID::pidCreateEvent), b("X", TProductID::pidAny);
        // Braced, upper-case GUID form.
        static const QRegularExpression guid(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
        QVERIFY2(guid.match(a.Token()).hasMatch(), qPrintable(a.Token()));
        QVERIFY(a.Token() != b.Token());
        QCOMPARE(a.CouponCode().Code(), QStringLiteral("ABC123"));
        QCOMPARE(int(a.RedeemedFor()), int(TProductID::pidCreateEvent));
        QCOMPARE(a.CreatedUTC(), KStamp);
        QVERIFY(a.IsValid());
        // A default transaction has no token or code and is invalid.
        QVERIFY(!TDO_Coupon_Transaction().IsValid());
    }

    void transactionExpiry() {
        TClock::SetFixedUTC(KStamp);
        // Read without "created_utc": the reading time.
        TDO_Coupon_Transaction t;
        TClock::SetFixedUTC(KStamp.AddMinutes(30));
        QVERIFY(t.LoadFrom_String(QStringLiteral("<Tavix><coupon_transaction transaction_id=\"x\"/></Tavix>"),
                                  QString()));
        QCOMPARE(t.CreatedUTC(), KStamp.AddMinutes(30));
        // With a limit of 0, the transaction is not expired at its exact creation instant but is
        // expired one millisecond later.
        QVERIFY(!t.IsExpired(0));
        TClock::SetFixedUTC(KStamp.AddMinutes(30).AddMSecs(1));
        QVERIFY(t.IsExpired(0));
        // A limit of 1 is not reached after 1 ms but is passed once two minutes have gone by.
        QVERIFY(!t.IsExpired(1));
        TClock::SetFixedUTC(KStamp.AddMinutes(32));
        QVERIFY(t.IsExpired(1));
    }

    void entryExpiry() {
        TClock::SetFixedUTC(KStamp);
        TDO_Coupon_Entry e;
        QVERIFY(!e.IsExpired());
        // A negative time is stored as the default TDateTime, which means the entry never expires.
        e.SetExpirationUTC(TDateTime::FromMSecs(-5));
        QCOMPARE(e.ExpirationUTC(), TDateTime());
        QVERIFY(!e.IsExpired());
        // The entry expires once the pinned clock is past the expiration, and is still live one
        // second before it.
        e.SetExpirationUTC(KStamp.AddSeconds(-1));
        QVERIFY(e.IsExpired());
        e.SetExpirationUTC(KStamp.AddSeconds(1));
        QVERIFY(!e.IsExpired());
    }

    void roundTrips() {
        // The clock is three days past KStamp, so a loaded creation time equal to KStamp proves it
        // was read from the data and not defaulted.
        TClock::SetFixedUTC(KStamp.AddDays(3));
        {
            TDO_CouponCode a("q1w2 e3r4"), b;
            QVERIFY(!NetworkRoundTrip(a, b).isEmpty());
            QCOMPARE(b.Code(), a.Code());
        }
        {
            TDO_Coupon_Redeemer a, b;
            // The ampersand and angle brackets must survive serialization intact.
            FillRedeemer(a, " & <x>");
            QVERIFY(!NetworkRoundTrip(a, b).isEmpty());
            CompareRedeemer(a, b);
        }
        {
            TDO_Coupon_Transaction a, b;
            FillTransaction(a);
            QVERIFY(!NetworkRoundTrip(a, b).isEmpty());
            CompareTransaction(a, b);
        }
        {
            TDO_Coupon_Entry a, b;
            a.CouponCode().SetCode("ENTRY0001");
            a.SetUsesRemaining(17);
            a.SetExpirationUTC(KStamp);
            a.SetProductID(TProductID::pidAny);
            QVERIFY(!NetworkRoundTrip(a, b).isEmpty());
            QCOMPARE(b.CouponCode().Code(), a.CouponCode().Code());
            QCOMPARE(b.UsesRemaining(), 17);
            QCOMPARE(b.ExpirationUTC(), KStamp);
            QCOMPARE(int(b.ProductID()), int(TProductID::pidAny));
        }
        {
            TDO_Coupon_Request a, b;
            a.SetAction(TAction::raRedeemTransaction);
            a.CouponCode().SetCode("REQ-CODE");
            FillTransaction(a.Transaction());
            FillRedeemer(a.Redeemer(), "R");
            // NetworkRoundTrip comes from TestSupport; the test only requires its result to be
            // non-empty.
            QVERIFY(!NetworkRoundTrip(a, b).isEmpty());
            QCOMPARE(int(b.Action()), int(TAction::raRedeemTransaction));
            // The request's code and the transaction's code are separate children of the same name.
            QCOMPARE(b.CouponCode().Code(), QStringLiteral("REQ-CODE"));
            CompareTransaction(a.Transaction(), b.Transaction());
            CompareRedeemer(a.Redeemer(), b.Redeemer());
        }
    }

    void duplicate() {
        TClock::SetFixedUTC(KStamp);
        TDO_Coupon_Transaction t;
        FillTransaction(t);
        TDO_Coupon_Transaction copy(t);
        CompareTransaction(t, copy);
        // Duplicating from an entry, a different record type, clears the transaction's values but
        // keeps its node name.
        t.Duplicate(TDO_Coupon_Entry());
        QCOMPARE(t.Token(), QString());
        QCOMPARE(t.CouponCode().Code(), QString());
        QCOMPARE(t.Redeemer().InstitutionName(), QString());
        QCOMPARE(t.NodeName(), QStringLiteral("coupon_transaction"));

        // Copies carry values, not the change handler.
        int fired = 0;
        TDO_Coupon_Redeemer r;
        r.OnChanged = [&](TDOX_Base *) { ++fired; };
        // Setters do not fire OnChanged; only an explicit Trigger_OnChanged does.
        r.SetZip("1");
        QCOMPARE(fired, 0);
        r.Trigger_OnChanged();
        QCOMPARE(fired, 1);
        TDO_Coupon_Redeemer r2(r);
        // The copy has no handler, so triggering it leaves the counter at 1.
        r2.Trigger_OnChanged();
        QCOMPARE(fired, 1);
        QCOMPARE(r2.Zip(), QStringLiteral("1"));
    }

    void receiptEvent() {
        TDO_Coupon_HtmlTool tool;
        // The token is split at its first ';' only; the later ';' stays in the second line.
        const QStringList doc =
            tool.ReceiptFor_CreateEvent("{AB};coupon ABC;extra", "2024/03/05 - 3:04:05 PM", "Tom & Jerry",
                                        "<b>EVT</b>", "p\"w'd", "0042");
        QCOMPARE(doc.size(), 1);
        const QString html = doc.first();
        QVERIFY(!html.contains("{{"));
        // &, < and " are escaped in values, while the apostrophe in the password is left as is.
        QVERIFY(html.contains("<br>Event Name: Tom &amp; Jerry\r\n"));
        QVERIFY(html.contains("<br>Event Code: &lt;b&gt;EVT&lt;/b&gt;\r\n"));
        QVERIFY(!html.contains("<b>EVT"));
        QVERIFY(html.contains("<br>Password:          p&quot;w'd\r\n"));
        QVERIFY(html.contains("<br>Accommodation PIN: 0042\r\n"));
        // A value that looks like a placeholder is shown as typed, never expanded a second time.
        const QString injected =
            tool.ReceiptFor_CreateEvent("T", "d", "{{PASSWORD}}", "E", "secret", "1").first();
        QVERIFY(injected.contains("<br>Event Name: {{PASSWORD}}\r\n"));
        QCOMPARE(injected.count("secret"), 1);
        QVERIFY(html.contains(">{AB}<br>coupon ABC;extra<"));
        QVERIFY(html.contains("2024/03/05 - 3:04:05 PM"));
        QVERIFY(html.contains(">Coupon<"));
        QVERIFY(html.contains("Tavix Event Fee"));
        // The event receipt leaves out the upload-only lines.
        QVERIFY(!html.contains("Exam ID:"));
        QVERIFY(!html.contains("Received:"));
        QVERIFY(!html.contains("EVALUATION MODE UPLOAD"));
        QVERIFY(html.startsWith("<!DOCTYPE html>\r\n<!-- saved from url="));
        QVERIFY(html.endsWith("</body></html>\r\n"));
        QVERIFY(html.contains("<title>Your Quenmark receipt</title>"));
        QVERIFY(html.contains("Receipt from Quenmark"));
        // Three images are embedded inline as data URIs.
        QCOMPARE(html.count("data:image/"), 3);
    }

    void receiptEscaping_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tokenHtml");
        QTest::addColumn<QString>("nameHtml");
        QTest::newRow("markup") << "T1"
                                << "<b>"
                                << "T1"
                                << "&lt;b&gt;";
        // The token is escaped first and its first ';' then becomes a <br>, so the & before the
        // split still comes out as &amp;.
        QTest::newRow("ampersand in token before ;") << "A&B;C"
                                                     << "Tom & Jerry"
                                                     << "A&amp;B<br>C"
                                                     << "Tom &amp; Jerry";
        QTest::newRow("markup in token") << "<i>;x"
                                         << "a"
                                         << "&lt;i&gt;<br>x"
                                         << "a";
        QTest::newRow("no ;") << "plain"
                              << "\"q\""
                              << "plain"
                              << "&quot;q&quot;";
    }
    void receiptEscaping() {
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(QString, tokenHtml);
        QFETCH(QString, nameHtml);
        TDO_Coupon_HtmlTool tool;
        const QString html =
            tool.ReceiptFor_UploadFile(token, "d", name, "E1", "S<1>", "answer & notes.pdf (12 KB)", "now")
                .first();
        QVERIFY2(html.contains("<td class=\"subtitle\">" + tokenHtml + "</td>"), qPrintable(tokenHtml));
        QVERIFY(html.contains("<br>Event Name: " + nameHtml + "\r\n"));
        QVERIFY(html.contains("<br>Exam ID:    S&lt;1&gt;\r\n"));
        QVERIFY(html.contains("<br>File:       answer &amp; notes.pdf (12 KB)\r\n"));
        QVERIFY(html.contains("<br>Received:   now\r\n"));
        QVERIFY(html.contains("Tavix Upload Fee"));
        // The upload receipt has no password or PIN lines.
        QVERIFY(!html.contains("Password:"));
        QVERIFY(!html.contains("Accommodation PIN:"));
        QVERIFY(!html.contains("EVALUATION MODE UPLOAD"));
        QVERIFY(!html.contains("{{"));
    }

    void templateShape() {
        // The second argument adds the evaluation line right after the Received line.
        const QString eval = TDO_Coupon_HtmlTool::Template(TProductID::pidUploadFile, true);
        QVERIFY(eval.contains("<br>Received:   {{UPLOADED}}\r\n\r\n<br>EVALUATION MODE UPLOAD\r\n"));
        const QString other = TDO_Coupon_HtmlTool::Template(TProductID::pidAny, false);
        QVERIFY(other.contains("<br>Event Code: {{EVENT_CODE}}\r\n\r\n</td>"));
        QVERIFY(other.contains("<!-- item -->\r\n"));
        QVERIFY(other.contains("<!-- /item -->\r\n"));
        QVERIFY(other.contains("target=\"_blank\""));
        // No bare LF anywhere: every newline in the template is written as CRLF.
        QVERIFY(!other.contains(QRegularExpression("[^\r]\n")));
    }
};

QTEST_GUILESS_MAIN(TestCoupon)
#include "tst_coupon.moc"
