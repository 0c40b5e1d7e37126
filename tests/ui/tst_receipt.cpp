// Transaction receipt windows: saved files and their names, local receipt addresses, copy, close guard.
#include "TScriptedUi.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "data/TDO_UploadedFile.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "ui/TdlgPaymentReceipt_EventCreate.h"
#include "ui/TdlgPaymentReceipt_UploadFile.h"
#include "util/TDateTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

// Registers TDateTime with the meta-type system so uploadTimesAndHash_data can hold it in a QTest
// data column.
Q_DECLARE_METATYPE(TDateTime)

class tst_receipt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileUrl_data();
    void fileUrl();
    void couponEventReceiptWritesHtmlAndSummary();
    void cardEventReceiptUsesProcessorAddress();
    void uploadReceiptNamesAndAddress();
    void uploadTimesAndHash_data();
    void uploadTimesAndHash();
    void lateUploadSaysSo_data();
    void lateUploadSaysSo();
    void uploadKilobytes_data();
    void uploadKilobytes();
    void hostileStudentIdStaysInFolder();
    void secondShowingOverwrites();
    void unwritableFolderLeavesAddressEmpty();
    void copyToClipboard();
    void savedPlaceAndBrowserFailure();
    void lateShellFailureShownInReceipt();
    void receiptFilesArePrivate_data();
    void receiptFilesArePrivate();
    void unwritableReceiptSaysWhy();
    void secondUploadAndNoPayment();
    void closeGuard_data();
    void closeGuard();

private:
    // Builds the coupon-paid event that most tests use. Its lower-case ID "abc123def" comes back
    // as "ABC123DEF" in file names and as "ABC 123 DEF" in shown text. The angle brackets in its
    // name test HTML escaping.
    static TDO_Event CouponEvent();
    // Builds an upload for event ABC123DEF with protected info "1234", ABytes filler bytes and a
    // receipt time of 16:45:00 UTC. The student ID and "1234" make up the receipt file names, e.g.
    // "ABC123DEF_jsmith (1234)".
    static TDO_UploadedFile Upload(const QString &AStudentID, int ABytes);
    static QStringList ReadLines(const QString &APath);
    // Receipt subfolder with a trailing slash, so a file name can be appended directly and
    // chopped(1) gives the folder itself.
    QString Folder(const QString &ASub) const { return TDO_ClientConfig::ConfigFolder() + ASub + u'/'; }

    // Owns the temporary directory that holds the fake home folder for the whole run;
    // QTemporaryDir deletes it with everything below it when the test object is destroyed.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FHome;
    // A default-built config passed to every Prepare call.
    TDO_ClientConfig FConfig;
    // Set in init from TScriptedUi::Install; it records opened addresses, clipboard texts,
    // messages and errors for the checks.
    TScriptedUi *FUi = nullptr;
};

void tst_receipt::initTestCase() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Parentheses and a blank in the home folder show up in every receipt address.
    FHome = FDir->path() + QStringLiteral("/Home (test)");
    QVERIFY(QDir().mkpath(FHome));
    // Points HOME and XDG_CONFIG_HOME into the temporary home and drops XDG_DOCUMENTS_DIR, so the
    // receipt folders are made there and not in the real user's folders.
    qputenv("HOME", FHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", (FHome + QStringLiteral("/.config")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    // init deletes ConfigFolder recursively before each test, so this check that it lies under the
    // temporary home keeps that deletion away from real files.
    QVERIFY(TDO_ClientConfig::ConfigFolder().startsWith(FHome));
}

void tst_receipt::init() {
    // A fresh scripted UI per test, so messages and opened addresses from one test never count in
    // the next.
    FUi = &TScriptedUi::Install();
    // The summary's "Saved:" line comes from this fixed clock, giving "Saved: Mar 5, 2024 ..." in
    // these tests.
    TClock::SetFixedUTC(TDateTime::Encode(2024, 3, 5, 14, 30, 15));
    // Each test starts with no receipt folders and no files left by an earlier test.
    QDir(TDO_ClientConfig::ConfigFolder()).removeRecursively();
}

void tst_receipt::cleanup() {
    // Fails the test here if the scripted UI recorded any error, even when the test's own checks
    // passed.
    QVERIFY(FUi->Errors().isEmpty());
    // Uninstalls the scripted UI and restores the real clock, so neither leaks into later tests.
    SetUiServices(nullptr);
    TClock::Reset();
}

TDO_Event tst_receipt::CouponEvent() {
    TDO_Event event;
    event.SetID(QStringLiteral("abc123def"));
    event.SetName(QStringLiteral("Physics <Final>"));
    event.SetPassword(QStringLiteral("pw-1"));
    event.SetAccommPIN(QStringLiteral("4321"));
    event.SetCreatedUTC(TDateTime::Encode(2024, 3, 5, 9, 7, 3));
    event.SetPaymentChargeFromCoupon(QStringLiteral("CPN-1"), QStringLiteral("T-77"));
    return event;
}

TDO_UploadedFile tst_receipt::Upload(const QString &AStudentID, int ABytes) {
    TDO_UploadedFile upload;
    upload.SetEventID(QStringLiteral("ABC123DEF"));
    upload.SetStudentID(AStudentID);
    upload.SetProtectedInfo(QStringLiteral("1234"));
    upload.SetFilename(QStringLiteral("answer.pdf"));
    upload.SetFileData(QByteArray(ABytes, 'x'));
    upload.SetCreatedUTC(TDateTime::Encode(2024, 3, 5, 16, 45, 0));
    return upload;
}

// Returns an empty list when the file can't be opened. Returns a single marker line when the text
// doesn't end with CR LF, so a comparison fails with a readable entry. Otherwise it drops the
// final CR LF and splits on CR LF, e.g. "a\r\nb\r\n" gives {"a", "b"}.
QStringList tst_receipt::ReadLines(const QString &APath) {
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Decoded with the local 8-bit codec, while the HTML receipts below are read as UTF-8.
    const QString text = QString::fromLocal8Bit(file.readAll());
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no CR LF at end>")};
    return text.chopped(2).split(QStringLiteral("\r\n"));
}

// Each row pairs a path with its expected file URL. Blanks, parentheses, reserved characters and a
// literal percent sign are percent-encoded, non-ASCII goes out as UTF-8 bytes, and the listed
// punctuation stays as it is.
void tst_receipt::fileUrl_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("blank and parentheses")
        << QStringLiteral("/home/a b/Your Events/X (1).htm")
        << QStringLiteral("file:///home/a%20b/Your%20Events/X%20%281%29.htm");
    QTest::newRow("reserved characters")
        << QStringLiteral("/d/a#b+c?d<e>f^g`h{i}j|k\"l\\m.htm")
        << QStringLiteral("file:///d/a%23b%2Bc%3Fd%3Ce%3Ef%5Eg%60h%7Bi%7Dj%7Ck%22l%5Cm.htm");
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("/d/\u00e9t\u00e9.htm") << QStringLiteral("file:///d/%C3%A9t%C3%A9.htm");
    QTest::newRow("relative path gets a leading slash")
        << QStringLiteral("C:/x y.htm") << QStringLiteral("file:///C:/x%20y.htm");
    // A folder really named with a percent sequence must still name that folder.
    QTest::newRow("percent always encoded")
        << QStringLiteral("/d/50%41.htm") << QStringLiteral("file:///d/50%2541.htm");
    QTest::newRow("safe punctuation kept")
        << QStringLiteral("/d/a-b_c.d~e!f'g*h,i;j=k&l@m$n:o[p].htm")
        << QStringLiteral("file:///d/a-b_c.d~e!f'g*h,i;j=k&l@m$n:o[p].htm");
}

void tst_receipt::fileUrl() {
    QFETCH(QString, path);
    QFETCH(QString, url);
    // Checks the encoding as exact text; the decoding check after it goes through QUrl, so both
    // directions must agree.
    QCOMPARE(TdlgPaymentReceipt_Base::FileUrlFromPath(path), url);
    // The browser gets back the very file.
    QCOMPARE(QUrl::fromEncoded(url.toUtf8()).toLocalFile(),
             path.startsWith(u'/') ? path : QStringLiteral("/") + path);
}

void tst_receipt::couponEventReceiptWritesHtmlAndSummary() {
    TdlgPaymentReceipt_EventCreate dlg;
    // Prepare alone writes both files; the window is never shown in this test.
    dlg.Prepare(FConfig, CouponEvent());

    // A coupon charge has no outside receipt address, so the window writes its own HTML receipt,
    // named from the upper-cased event ID.
    const QString html = Folder(QStringLiteral("Your Events")) + QStringLiteral("ABC123DEF-Receipt.htm");
    const QString summary = Folder(QStringLiteral("Your Events")) + QStringLiteral("ABC123DEF.txt");
    QVERIFY(QFile::exists(html));
    QCOMPARE(dlg.SummaryFilePath(), summary);

    QFile htmlFile(html);
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(htmlFile.readAll());
    QVERIFY(htmlText.contains(QStringLiteral("ABC 123 DEF")));
    // The HTML escapes the event name, while the text summary below keeps "<Final>" as written.
    QVERIFY(htmlText.contains(QStringLiteral("Physics &lt;Final&gt;")));
    QVERIFY(htmlText.contains(QStringLiteral("2024/03/05 09:07:03 UTC")));

    const QString url = dlg.ReceiptUrl();
    QVERIFY2(url.startsWith(QStringLiteral("file:///")), qPrintable(url));
    QVERIFY(url.contains(QStringLiteral("/Your%20Events/")));
    QVERIFY(url.contains(QStringLiteral("Home%20%28test%29")));
    // The home folder "Home (test)" appears in the address only in encoded form, as %20, %28 and
    // %29.
    QVERIFY(!url.contains(u' ') && !url.contains(u'(') && !url.contains(u')'));
    QCOMPARE(QUrl::fromEncoded(url.toUtf8()).toLocalFile(), html);
    // The local address is also stored back into the event's payment charge.
    QCOMPARE(dlg.Event().PaymentCharge().ReceiptUrl(), url);

    const QStringList lines = ReadLines(summary);
    // Six lines: first the "Saved:" line from the fixed clock, checked only by its prefix, then
    // name, spaced code, password, PIN and receipt address.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Saved: Mar 5, 2024 ")));
    QCOMPARE(lines.mid(1),
             (QStringList{QStringLiteral("Event Name: Physics <Final>"),
                          QStringLiteral("Event Code: ABC 123 DEF"), QStringLiteral("Password: pw-1"),
                          QStringLiteral("Accommodation PIN: 4321"), QStringLiteral("Receipt URL: ") + url}));
    QVERIFY(!dlg.ViewButton()->isHidden());

    // Clicking View hands the same local file to the scripted UI exactly once.
    dlg.ViewButton()->click();
    QCOMPARE(FUi->OpenedUrls().size(), 1);
    QCOMPARE(FUi->OpenedUrls().first().toLocalFile(), html);
}

void tst_receipt::cardEventReceiptUsesProcessorAddress() {
    TDO_Event event = CouponEvent();
    // Giving the charge an ID and a processor receipt address makes this a card payment whose
    // receipt lives at that address.
    event.PaymentCharge().SetID(QStringLiteral("Stripe ID: ch_1"));
    event.PaymentCharge().SetReceiptUrl(QStringLiteral("https://pay.example.com/receipts/ch_1"));
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, event);
    // With an outside address no local HTML receipt is written, but the text summary still is, and
    // it ends with that address.
    QVERIFY(!QFile::exists(Folder(QStringLiteral("Your Events")) + QStringLiteral("ABC123DEF-Receipt.htm")));
    QCOMPARE(dlg.ReceiptUrl(), QStringLiteral("https://pay.example.com/receipts/ch_1"));
    QCOMPARE(ReadLines(dlg.SummaryFilePath()).last(),
             QStringLiteral("Receipt URL: https://pay.example.com/receipts/ch_1"));
    dlg.ViewButton()->click();
    // View opens the outside address unchanged.
    QCOMPARE(FUi->OpenedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://pay.example.com/receipts/ch_1"))});
}

void tst_receipt::uploadReceiptNamesAndAddress() {
    TDO_UploadedFile upload = Upload(QStringLiteral("jsmith"), 2500);
    // A coupon charge, so a local receipt is written and its address is stored on the upload.
    upload.SetPaymentChargeFromCoupon(QStringLiteral("FREE"), QStringLiteral("T-1"));
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), upload);

    const QString folder = Folder(QStringLiteral("Your Uploads"));
    // Upload receipts go under "Your Uploads", named as event ID, underscore, student ID, then the
    // protected info in parentheses.
    const QString html = folder + QStringLiteral("ABC123DEF_jsmith (1234)-Receipt.htm");
    QVERIFY(QFile::exists(html));
    QCOMPARE(dlg.SummaryFilePath(), folder + QStringLiteral("ABC123DEF_jsmith (1234).txt"));
    const QString url = dlg.ReceiptUrl();
    QVERIFY(url.endsWith(QStringLiteral("/Your%20Uploads/ABC123DEF_jsmith%20%281234%29-Receipt.htm")));
    QCOMPARE(QUrl::fromEncoded(url.toUtf8()).toLocalFile(), html);

    const QStringList lines = ReadLines(dlg.SummaryFilePath());
    // 2500 bytes shows as "2 KB". The receipt time is given in UTC and in local time; the expected
    // "17:45:00 CET" is one hour ahead of 16:45 UTC, so this check assumes the run's local zone is
    // Central European in March.
    QCOMPARE(
        lines.mid(1),
        (QStringList{QStringLiteral("Event Name: Physics <Final>"), QStringLiteral("Event Code: ABC 123 DEF"),
                     QStringLiteral("Exam ID: jsmith (1234)"), QStringLiteral("File: answer.pdf (2 KB)"),
                     QStringLiteral("Received: 2024/03/05 16:45:00 UTC"),
                     QStringLiteral("Received (local): 2024/03/05 17:45:00 CET"),
                     QStringLiteral("Receipt URL: ") + url}));
    // The window shows what the file says.
    auto *received = dlg.findChild<QLabel *>(QStringLiteral("lblReceived"));
    QVERIFY(received);
    // lines.at(5) is the "Received:" line: index 0 is "Saved:", then come name, code, exam ID and
    // file.
    QCOMPARE(QStringLiteral("Received: ") + received->text(), lines.at(5));
    QCOMPARE(dlg.Upload().PaymentCharge().ReceiptUrl(), url);
}

void tst_receipt::uploadTimesAndHash_data() {
    // Each expected local text converts the UTC moment rather than reading the calendar fields as
    // local time. For example, 02:30 UTC on Mar 10 minus 5 h is 21:30 EST on the evening before.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<TDateTime>("received");
    QTest::addColumn<QString>("utcText");
    QTest::addColumn<QString>("localText");
    // Received moments whose UTC calendar fields fall into the zone's spring-forward gap.
    QTest::newRow("New York gap") << QByteArray("America/New_York") << TDateTime::Encode(2024, 3, 10, 2, 30)
                                  << QStringLiteral("2024/03/10 02:30:00 UTC")
                                  << QStringLiteral("2024/03/09 21:30:00 EST");
    // Berlin moves to summer time at 01:00 UTC that day, so 02:00 UTC is already 04:00 CEST
    // (UTC+2), even though 02:00 local time never occurs.
    QTest::newRow("Berlin gap") << QByteArray("Europe/Berlin") << TDateTime::Encode(2024, 3, 31, 2, 0)
                                << QStringLiteral("2024/03/31 02:00:00 UTC")
                                << QStringLiteral("2024/03/31 04:00:00 CEST");
    // 02:45 UTC plus 10 h 30 min gives 13:15 ACDT on the same day.
    QTest::newRow("Adelaide gap") << QByteArray("Australia/Adelaide") << TDateTime::Encode(2024, 10, 6, 2, 45)
                                  << QStringLiteral("2024/10/06 02:45:00 UTC")
                                  << QStringLiteral("2024/10/06 13:15:00 ACDT");
}

void tst_receipt::uploadTimesAndHash() {
    QFETCH(QByteArray, zone);
    QFETCH(TDateTime, received);
    QFETCH(QString, utcText);
    QFETCH(QString, localText);
    const QByteArray oldZone = qgetenv("TZ");
    // TZ is set, and tzset called, only around Prepare and restored right after. The local text is
    // fixed when the window is prepared, and the later checks run in the original zone.
    qputenv("TZ", zone);
    tzset();
    TDO_UploadedFile upload = Upload(QStringLiteral("jsmith"), 2500);
    upload.SetCreatedUTC(received);
    // Passed through as given; the test only checks that the same text appears in the window, the
    // summary and the HTML.
    const QString sha = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), upload, sha);
    qputenv("TZ", oldZone);
    tzset();

    // The window, the text file and the HTML receipt show the same two texts and the hash.
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblReceived"))->text(), utcText);
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblReceivedLocal"))->text(), localText);
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblSha256"))->text(), sha);
    const QStringList lines = ReadLines(dlg.SummaryFilePath());
    // Entries 5 to 7 of the summary: the UTC receipt time, the local time, then the hash.
    QCOMPARE(lines.mid(5, 3), (QStringList{QStringLiteral("Received: ") + utcText,
                                           QStringLiteral("Received (local): ") + localText,
                                           QStringLiteral("SHA-256: ") + sha}));
    QFile html(dlg.HtmlFilePath());
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    // The HTML receipt pads the "Received:" label with three spaces.
    QVERIFY(text.contains(QStringLiteral("Received:   ") + utcText));
    QVERIFY(text.contains(localText));
    QVERIFY(text.contains(QStringLiteral("SHA-256: ") + sha));
}

// A late upload says so in the window, the text file and the HTML receipt; an on-time one says nothing.
void tst_receipt::lateUploadSaysSo_data() {
    QTest::addColumn<int>("secondsAfterDue");
    QTest::addColumn<QString>("late");
    QTest::newRow("before") << -60 << QString();
    QTest::newRow("exactly at the due time") << 0 << QString();
    // Under a minute late gets its own wording rather than a count of 0 minutes.
    QTest::newRow("30 seconds") << 30
                                << QStringLiteral("Received after the due time (less than 1 minute late)");
    QTest::newRow("one minute") << 60 << QStringLiteral("Received after the due time (1 minute late)");
    QTest::newRow("90.5 minutes") << 5430 << QStringLiteral("Received after the due time (90 minutes late)");
}

void tst_receipt::lateUploadSaysSo() {
    QFETCH(int, secondsAfterDue);
    QFETCH(QString, late);
    // The student ID carries the offset, e.g. 30 gives "late130" and -60 gives "late40", so each
    // row writes its own receipt files.
    TDO_UploadedFile upload = Upload(QStringLiteral("late%1").arg(secondsAfterDue + 100), 2500);
    // The due time is the receipt time minus the offset. For example, 5430 s before 16:45:00 is
    // 15:14:30, which is 90.5 minutes and is reported as 90 whole minutes.
    upload.SetSubmitDueUTC(upload.CreatedUTC().AddSeconds(-secondsAfterDue));
    TdlgPaymentReceipt_UploadFile dlg;
    // An empty hash string is passed as the fourth argument.
    dlg.Prepare(FConfig, CouponEvent(), upload, QString());
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("lblLate"));
    const QStringList lines = ReadLines(dlg.SummaryFilePath());
    QFile html(dlg.HtmlFilePath());
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    // On time, including exactly at the due time, no lblLate label exists at all and neither file
    // mentions the due time.
    if (late.isEmpty()) {
        QVERIFY(!label);
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("due time")));
        QVERIFY(!page.contains(QStringLiteral("due time")));
        return;
    }
    QVERIFY(label);
    QCOMPARE(label->text(), late);
    QVERIFY2(lines.contains(late), qPrintable(lines.join(u'|')));
    // The HTML holds the escaped form of the text.
    QVERIFY(page.contains(late.toHtmlEscaped()));
}

void tst_receipt::uploadKilobytes_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("info");
    // Below 1000 bytes the size stays in bytes, with "bytes" even for 1. From 1000 on it is whole
    // kilobytes of 1000 bytes, rounded down: 1999 gives 1 KB and 1048576 gives 1048 KB.
    QTest::newRow("1 byte") << 1 << QStringLiteral("answer.pdf (1 bytes)");
    QTest::newRow("999 bytes") << 999 << QStringLiteral("answer.pdf (999 bytes)");
    QTest::newRow("1000 bytes") << 1000 << QStringLiteral("answer.pdf (1 KB)");
    QTest::newRow("1999 bytes") << 1999 << QStringLiteral("answer.pdf (1 KB)");
    QTest::newRow("1 MB") << 1048576 << QStringLiteral("answer.pdf (1048 KB)");
}

void tst_receipt::uploadKilobytes() {
    QFETCH(int, bytes);
    QFETCH(QString, info);
    // FileInfoText is static, so no window or file is made.
    QCOMPARE(TdlgPaymentReceipt_UploadFile::FileInfoText(Upload(QStringLiteral("s"), bytes)), info);
}

void tst_receipt::hostileStudentIdStaysInFolder() {
    TdlgPaymentReceipt_UploadFile dlg;
    // A student ID with ".." parts and slashes must not lead the files out of "Your Uploads".
    dlg.Prepare(FConfig, CouponEvent(), Upload(QStringLiteral("../../x/y"), 10));
    const QString folder = Folder(QStringLiteral("Your Uploads"));
    QVERIFY2(dlg.SummaryFilePath().startsWith(folder), qPrintable(dlg.SummaryFilePath()));
    // The file's own folder equals the receipt folder, so no subfolder was made from the ID
    // either.
    QCOMPARE(QFileInfo(dlg.SummaryFilePath()).absolutePath() + u'/', folder);
    QVERIFY(QFile::exists(dlg.SummaryFilePath()));
    QVERIFY(QFile::exists(dlg.HtmlFilePath()));
    // The shown exam ID is the real one.
    QCOMPARE(ReadLines(dlg.SummaryFilePath()).at(3), QStringLiteral("Exam ID: ../../x/y (1234)"));
}

void tst_receipt::secondShowingOverwrites() {
    {
        // This first window is destroyed at the end of the block before the clock moves, so its
        // files are on disk before the second Prepare.
        TdlgPaymentReceipt_EventCreate dlg;
        dlg.Prepare(FConfig, CouponEvent());
    }
    // A different save time and name for the same event ID: the second Prepare must replace the
    // first files rather than leave them.
    TClock::SetFixedUTC(TDateTime::Encode(2024, 11, 20, 3, 4, 5));
    TDO_Event renamed = CouponEvent();
    renamed.SetName(QStringLiteral("Renamed"));
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, renamed);
    const QStringList lines = ReadLines(dlg.SummaryFilePath());
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("Saved: Nov 20, 2024 ")), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("Event Name: Renamed"));
    QFile html(dlg.HtmlFilePath());
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(html.readAll().contains("Renamed"));
}

void tst_receipt::unwritableFolderLeavesAddressEmpty() {
    // A plain file where the receipt folder should be: nothing can be written below it.
    QVERIFY(QDir().mkpath(TDO_ClientConfig::ConfigFolder()));
    // chopped(1) drops the trailing slash, so the file takes exactly the folder's name.
    QFile blocker(Folder(QStringLiteral("Your Events")).chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, CouponEvent());
    // Nothing could be written, so there is no address, no summary path and no View button.
    QVERIFY(dlg.ReceiptUrl().isEmpty());
    QVERIFY(dlg.SummaryFilePath().isEmpty());
    QVERIFY(dlg.ViewButton()->isHidden());
    // SavedLines still holds the summary text in memory, ending with an empty address.
    QCOMPARE(dlg.SavedLines().last(), QStringLiteral("Receipt URL: "));
    // The failure raises no message box.
    QVERIFY(FUi->Messages().isEmpty());
    // Removes the blocking file; init's recursive delete of the config folder also clears it
    // before the next test.
    QFile::remove(blocker.fileName());
}

void tst_receipt::copyToClipboard() {
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), Upload(QStringLiteral("jsmith"), 10));
    dlg.CopyButton()->click();
    QCOMPARE(FUi->ClipboardTexts().size(), 1);
    const QString copied = FUi->ClipboardTexts().first();
    // The copied text is the summary without its "Saved:" line, with lines joined by LF rather
    // than CR LF and one more LF at the end.
    QCOMPARE(copied, dlg.SavedLines().mid(1).join(u'\n') + u'\n');
    QVERIFY(!copied.contains(QStringLiteral("Saved:")));
    QVERIFY(FUi->Messages().isEmpty());

    // With the clipboard refused, the next click reports exactly one error message.
    FUi->SetClipboardAvailable(false);
    dlg.CopyButton()->click();
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().Text, QStringLiteral("Unable to copy to clipboard"));
    QCOMPARE(FUi->Messages().first().Kind, mkError);
}

void tst_receipt::savedPlaceAndBrowserFailure() {
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), Upload(QStringLiteral("jsmith"), 10));
    // The label names the folder without the trailing slash and with native separators.
    const QString folder = QDir::toNativeSeparators(Folder(QStringLiteral("Your Uploads")).chopped(1));
    auto *savedIn = dlg.findChild<QLabel *>(QStringLiteral("lblSavedIn"));
    QVERIFY(!savedIn->isHidden());
    QCOMPARE(savedIn->text(), QStringLiteral("Receipt saved in ") + folder);
    QVERIFY(!dlg.OpenFolderButton()->isHidden());
    dlg.OpenFolderButton()->click();
    // Open Folder passes the folder itself as a local-file URL.
    QCOMPARE(FUi->OpenedUrls(),
             QList<QUrl>{QUrl::fromLocalFile(Folder(QStringLiteral("Your Uploads")).chopped(1))});

    // Copying says so.
    auto *copied = dlg.findChild<QLabel *>(QStringLiteral("lblCopied"));
    QVERIFY(copied->text().isEmpty());
    dlg.CopyButton()->click();
    QCOMPARE(copied->text(), QStringLiteral("Copied."));

    // No browser: the student is told where the receipt is.
    FUi->SetOpenUrlResult(false);
    dlg.ViewButton()->click();
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("No browser could be started."));
    QCOMPARE(FUi->Messages().first().Text.section(u'\n', 1),
             QStringLiteral("The receipt is saved at ") + QDir::toNativeSeparators(dlg.HtmlFilePath()));
}

void tst_receipt::lateShellFailureShownInReceipt() {
    // The desktop accepts both launches and then finds no browser and no file manager: the receipt window
    // that asked shows each failure, with the launcher's texts.
    FUi->SetWatchLaunches(true);
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), Upload(QStringLiteral("jsmith"), 10));
    dlg.ViewButton()->click();
    // No message yet: the failure appears only once the pending launch is failed.
    QVERIFY(FUi->Messages().isEmpty());
    QCOMPARE(FUi->FailLateLaunches(), 1);
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().at(0).Kind, mkError);
    QCOMPARE(FUi->Messages().at(0).FirstLine(), QStringLiteral("No browser could be started."));
    QCOMPARE(FUi->Messages().at(0).Text.section(u'\n', 1),
             QStringLiteral("The receipt is saved at ") + QDir::toNativeSeparators(dlg.HtmlFilePath()));
    // The message is parented to the receipt window that started the launch.
    QCOMPARE(FUi->Messages().at(0).Parent.data(), &dlg);

    const QString folder = Folder(QStringLiteral("Your Uploads")).chopped(1);
    dlg.OpenFolderButton()->click();
    // Again nothing is shown until the pending launch is failed; the folder failure text splits
    // its two parts with CR LF.
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->FailLateLaunches(), 1);
    QCOMPARE(FUi->Messages().size(), 2);
    QCOMPARE(FUi->Messages().at(1).Text, QStringLiteral("Failed to open directory:\r\n") + folder);
    QCOMPARE(FUi->Messages().at(1).Parent.data(), &dlg);
}

void tst_receipt::receiptFilesArePrivate_data() {
    QTest::addColumn<bool>("widenFirst");
    QTest::newRow("new files and folders") << false;
    // Left by an older version or another program: the next receipt narrows them again.
    QTest::newRow("files 0644, folders 0755") << true;
}

void tst_receipt::receiptFilesArePrivate() {
    QFETCH(bool, widenFirst);
    // Owner read and write plus group and other read, i.e. 0644; the folder form adds every
    // execute bit for 0755.
    const auto wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ReadGroup | QFile::ReadOther;
    const auto wideFolder = wide | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    {
        TdlgPaymentReceipt_EventCreate first;
        first.Prepare(FConfig, CouponEvent());
        if (widenFirst) {
            QVERIFY(QFile::setPermissions(first.SummaryFilePath(), wide));
            QVERIFY(QFile::setPermissions(first.HtmlFilePath(), wide));
            QVERIFY(QFile::setPermissions(Folder(QStringLiteral("Your Events")), wideFolder));
            QVERIFY(QFile::setPermissions(TDO_ClientConfig::ConfigFolder(), wideFolder));
        }
    }
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, CouponEvent());
    // The expected modes are 0600 for files and 0700 for folders. The User flags are included
    // because on Unix Qt reports the owner's rights in them.
    const auto file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const auto folder = file | QFile::ExeOwner | QFile::ExeUser;
    QVERIFY(!dlg.SummaryFilePath().isEmpty());
    QCOMPARE(QFile::permissions(dlg.SummaryFilePath()), file);
    QCOMPARE(QFile::permissions(dlg.HtmlFilePath()), file);
    QCOMPARE(QFile::permissions(Folder(QStringLiteral("Your Events"))), folder);
    // The config folder itself is narrowed too, not only the receipt folder.
    QCOMPARE(QFile::permissions(TDO_ClientConfig::ConfigFolder()), folder);
}

// A receipt that cannot be kept on disk (here a file stands where its folder goes) says why in the window, so
// the student copies it instead of trusting a file that is not there.
void tst_receipt::unwritableReceiptSaysWhy() {
    // Starts with no receipt folder, then puts a plain file at its path; cleanPath drops the
    // trailing slash.
    const QString folder = Folder(QStringLiteral("Your Events"));
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(TDO_ClientConfig::ConfigFolder()));
    QFile blocker(QDir::cleanPath(folder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The blocking file is removed however the test ends, even when a check returns early.
    const auto restore = qScopeGuard([&] { QFile::remove(QDir::cleanPath(folder)); });
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, CouponEvent());
    QVERIFY(dlg.SummaryFilePath().isEmpty());
    auto *savedIn = dlg.findChild<QLabel *>(QStringLiteral("lblSavedIn"));
    QVERIFY(savedIn && !savedIn->isHidden());
    // The label starts with the reason text and names the blocked folder with native separators.
    QVERIFY2(savedIn->text().startsWith(QStringLiteral("The receipt could not be saved (")) &&
                 savedIn->text().contains(QDir::toNativeSeparators(QDir::cleanPath(folder))),
             qPrintable(savedIn->text()));
}

void tst_receipt::secondUploadAndNoPayment() {
    // A free upload (no charge at all), the third copy from this student.
    TDO_UploadedFile upload = Upload(QStringLiteral("jsmith"), 10);
    // Copy number 3 adds the copy label and an "Upload:" summary line; an upload without a copy
    // number gets neither.
    upload.SetCopyNumber(3);
    TdlgPaymentReceipt_UploadFile dlg;
    dlg.Prepare(FConfig, CouponEvent(), upload);
    const QString copyText = QStringLiteral("copy 3; your instructor receives every upload");
    auto *copyNumber = dlg.findChild<QLabel *>(QStringLiteral("lblCopyNumber"));
    QVERIFY(copyNumber);
    QCOMPARE(copyNumber->text(), copyText);
    QVERIFY(ReadLines(dlg.SummaryFilePath()).contains(QStringLiteral("Upload: ") + copyText));
    QFile html(dlg.HtmlFilePath());
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray text = html.readAll();
    // With no charge at all, the HTML leaves out the payment lines and leaves no "{{" placeholder
    // behind.
    QVERIFY(!text.contains("Payment Method"));
    QVERIFY(!text.contains("{{"));
    QVERIFY(text.contains("Received:   2024/03/05 16:45:00 UTC"));

    // A first upload says nothing about copies; a paid one keeps its payment lines.
    TDO_UploadedFile paid = Upload(QStringLiteral("paid"), 10);
    // A coupon charge, so this receipt keeps its "Payment Method" section.
    paid.SetPaymentChargeFromCoupon(QStringLiteral("FREE"), QStringLiteral("T-1"));
    TdlgPaymentReceipt_UploadFile first;
    first.Prepare(FConfig, CouponEvent(), paid);
    QVERIFY(!first.findChild<QLabel *>(QStringLiteral("lblCopyNumber")));
    QFile paidHtml(first.HtmlFilePath());
    QVERIFY(paidHtml.open(QIODevice::ReadOnly));
    QVERIFY(paidHtml.readAll().contains("Payment Method"));
}

void tst_receipt::closeGuard_data() {
    // The three ways to try to close: the window close, the Escape key and the Close button.
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("Close button") << 2;
}

void tst_receipt::closeGuard() {
    QFETCH(int, way);
    TdlgPaymentReceipt_EventCreate dlg;
    dlg.Prepare(FConfig, CouponEvent());
    // Shown and exposed so that Escape reaches the window as a real key event.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto tryClose = [&] {
        if (way == 0)
            dlg.close();
        else if (way == 1)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else if (dlg.CloseButton()->isEnabled())
            dlg.CloseButton()->click();
        else
            emit dlg.CloseButton()->clicked(); // as if it were pressed: the window itself must refuse
    };
    // Close starts disabled until the confirm box is checked.
    QVERIFY(!dlg.CloseButton()->isEnabled());
    tryClose();
    QVERIFY(dlg.isVisible());

    dlg.ConfirmBox()->setChecked(true);
    QVERIFY(dlg.CloseButton()->isEnabled());
    // Unchecking disables Close again, and every way of closing is refused while the box is
    // unchecked.
    dlg.ConfirmBox()->setChecked(false);
    QVERIFY(!dlg.CloseButton()->isEnabled());
    tryClose();
    QVERIFY(dlg.isVisible());

    // Only with the box checked does each way actually hide the window.
    dlg.ConfirmBox()->setChecked(true);
    tryClose();
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(tst_receipt)
#include "tst_receipt.moc"
