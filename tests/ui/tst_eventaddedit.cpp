// The event create / edit dialog against the local service: create by card and by coupon with the receipt and
// the service settling each payment once, a declined charge, an update a student's fetch shows, the
// validation table, the duration lists, the fee request refused, cancelling, the double-payment question and
// the unsaved-changes question.
#include "TFaultProxy.h"
#include "TScriptedUi.h"
#include "TServiceFixture.h"
#include "TUiTestSupport.h"
#include "TavixDeployment.h"

#include "../net/TAgentTestTool.h"
#include "../net/TNetTestData.h"
#include "../net/TStubHttpServer.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"
#include "data/TProductID.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "flow/TFlowRetry.h"
#include "net/TAgent_Client_Event.h"
#include "net/TAgent_Client_Upload.h"
#include "net/TzovPayment_StripeTool.h"
#include "ui/TTransferProgress.h"
#include "ui/TUploadLimits.h"
#include "ui/TdlgCouponCode_PaymentInformation.h"
#include "ui/TdlgEventAddEdit.h"
#include "ui/TdlgEventOpen.h"
#include "ui/TdlgPaymentReceipt_EventCreate.h"
#include "ui/TdlgSelectPaymentMethod.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"
#include "ui/TframeEventClient.h"
#include "ui/TframeEventStudents.h"
#include "util/TDateTime.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <functional>

// Drives the event create and edit dialog end to end against a local service, with a scripted UI
// that records messages, questions and opened URLs and answers prompts from queues. Each slot
// prepares a TdlgEventAddEdit, fills or seeds an event, and answers the nested payment-method,
// card, coupon and receipt dialogs through OnModal timers. These timers are queued before the main
// button is pressed, because those dialogs run their own modal loops while the test's code waits.
// Helpers such as StudentFetch, InstructorFetch and CreateAgain run client agents directly to see
// what the service stored or refuses. initTestCase writes a fee configuration and starts the
// service once, init takes the scripted UI and resets the server URL for each slot, and cleanup
// waits until no client agent is still running.
class TestEventAddEdit : public QObject {
    Q_OBJECT
private:
    // Temporary home folder. initTestCase points HOME and XDG_CONFIG_HOME at it, so the
    // configuration folder where creates write event summaries and receipts lies inside it.
    QTemporaryDir FHome;
    // Local service shared by every slot after initTestCase starts it. The slots that seed it each
    // use their own event code, so stored events from one slot do not meet another.
    TServiceFixture FService;
    // Client configuration handed to each Prepare. feeRefused, cancelWhileBusy and
    // lostCreateNeverPaysTwice point its server URL at a stub or a proxy, and init points it back
    // at the service for the next slot.
    TDO_ClientConfig FConfig;
    // Scripted UI taken from TScriptedUi::Install in init. The dialog's prompts consume its queued
    // answers (file names, Yes, No) in order, and the tests assert on the Messages and Questions
    // it records.
    TScriptedUi *FUi = nullptr;
    // Path of the question PDF written in initTestCase. FillEvent queues it for the file chooser,
    // and its file name is what txtResource is expected to show.
    QString FPdfPath;
    // Number of OnModal actions fired in the current slot, reset in init. A value of 3 after a
    // paid create means only the method, card and receipt dialogs appeared; 0 means no modal
    // dialog appeared at all.
    int FModalsSeen = 0;

    // Looks up a named child of type T. When the name is missing it prints a warning naming it, so
    // a renamed widget shows up in the test log before the caller uses the null result.
    template <class T> static T *Child(QWidget &AParent, const char *AName) {
        T *child = AParent.findChild<T *>(QLatin1String(AName));
        if (!child)
            qWarning("no child %s", AName);
        return child;
    }

    // Runs AAction on the next modal dialog of type T as soon as it shows.
    template <class T> void OnModal(std::function<void(T *)> AAction) {
        // Polls every 10 ms instead of waiting on a signal. The awaited dialog is shown inside the
        // tested code's modal loop, and timer events are still delivered from within that nested
        // loop.
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, AAction] {
            // Only the current active modal widget is examined. A dialog of another type on top
            // leaves this timer polling until its own type appears, and a dialog that has been
            // created but not yet shown is skipped.
            auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            // The timer is stopped and scheduled for deletion before AAction runs. AAction may
            // click a button that opens another modal loop, and inside that loop this timer would
            // otherwise fire again on the same dialog.
            timer->stop();
            timer->deleteLater();
            ++FModalsSeen;
            AAction(dlg);
        });
        timer->start();
    }
    // Answers the payment-method dialog by clicking its card button for pmStripe. Any other method
    // clicks the coupon button.
    void ChooseMethod(TdlgSelectPaymentMethod::TPaymentMethod AMethod) {
        OnModal<TdlgSelectPaymentMethod>([AMethod](TdlgSelectPaymentMethod *ADlg) {
            ADlg->findChild<QPushButton *>(AMethod == TdlgSelectPaymentMethod::pmStripe ? "btnPayByCreditCard"
                                                                                        : "btnCouponCode")
                ->click();
        });
    }
    // AToken, when given, receives the card token the dialog hands over (and AAmount the amount it shows).
    void PayByCard(const QString &ANumber = QStringLiteral("4242424242424242"), QString *AToken = nullptr,
                   QString *AAmount = nullptr) {
        // Queues two answers at once, one for the method dialog and one for the card form. Both
        // timers poll together, but each acts only on its own dialog type, so the order in which
        // the dialogs appear decides which fires first.
        ChooseMethod(TdlgSelectPaymentMethod::pmStripe);
        OnModal<TdlgStripe_CardPaymentInformation>(
            [ANumber, AToken, AAmount](TdlgStripe_CardPaymentInformation *ADlg) {
                // The amount label is read as soon as the card form appears, before paying. It
                // shows the fee the service configured: 750 cents shows as $7.50 USD in
                // createByCard.
                if (AAmount)
                    *AAmount = ADlg->findChild<QLabel *>("lblAmount")->text();
                // The token exists only once the card request has finished, so it is read on
                // RequestFinished. The connection uses the card dialog as its context, so it goes
                // away when that dialog is destroyed.
                if (AToken)
                    connect(ADlg, &TdlgStripe_CardPaymentInformation::RequestFinished, ADlg, [ADlg, AToken] {
                        if (ADlg->Card())
                            *AToken = ADlg->Card()->Token();
                    });
                // The card number is set after btnTestClick, so the number sent is ANumber
                // whatever that call puts into the field.
                ADlg->btnTestClick();
                ADlg->findChild<QLineEdit *>("txtCardNumber")->setText(ANumber);
                ADlg->findChild<QPushButton *>("btnPayNow")->click();
            });
    }
    // Ticks the receipt's confirmation box and then closes it. The receipt appears only after a
    // paid create succeeds, so this answer must be queued before the main button is pressed.
    void ConfirmReceipt() {
        OnModal<TdlgPaymentReceipt_EventCreate>([](TdlgPaymentReceipt_EventCreate *ADlg) {
            ADlg->ConfirmBox()->setChecked(true);
            ADlg->CloseButton()->click();
        });
    }

    // The Yes/No questions asked so far (file choosers are recorded as questions too).
    QStringList YesNoQuestions() const {
        QStringList texts;
        // Keeps only the Yes/No kind. File choosers queued with QueueOpenFileName are therefore
        // left out of counts such as the two questions expected in unsavedChanges.
        for (const TScriptedUi::TQuestion &q : FUi->Questions())
            if (q.Kind == TScriptedUi::akYesNo)
                texts << q.Text;
        return texts;
    }

    // Builds a student entry and returns it as a unique_ptr. Passing it straight to AddEntry hands
    // the entry over to the event's student list.
    static std::unique_ptr<TDO_Event_StudentEntry> Student(const QString &AID, const QString &APassword) {
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->SetID(AID);
        entry->SetPassword(APassword);
        return entry;
    }

    // A new event dialog whose fee request has finished.
    void OpenForCreate(TdlgEventAddEdit &ADlg) {
        // The spy exists before Prepare because Prepare starts the fee request, and a spy made
        // later could miss a quick reply.
        QSignalSpy fee(&ADlg, &TdlgEventAddEdit::FeeRequestFinished);
        ADlg.Prepare(FConfig, nullptr);
        // Until the fee is known the dialog reports busy, and both its main button and its name
        // field are disabled. A create therefore cannot be pressed before the fee has arrived.
        QVERIFY(ADlg.IsBusy());
        QVERIFY(!Child<QPushButton>(ADlg, "btnMain")->isEnabled());
        QVERIFY(!Child<QLineEdit>(ADlg, "txtName")->isEnabled());
        ADlg.open();
        // Waits up to 20 s for the fee reply. The first argument of FeeRequestFinished carries
        // success, and the dialog must no longer be busy once that reply is in.
        QVERIFY(fee.wait(20000));
        QCOMPARE(fee.first().first().toBool(), true);
        QVERIFY(!ADlg.IsBusy());
    }
    // Fills the name and the password, chooses the question through btnResource with FPdfPath
    // queued, and adds AStudents students. For AStudents = 2 this adds s1 with pw1 and s2 with
    // pw2. Choosing the file through the button puts it through the dialog's own file checks.
    void FillEvent(TdlgEventAddEdit &ADlg, int AStudents) {
        Child<QLineEdit>(ADlg, "txtName")->setText(QStringLiteral("Contracts midterm"));
        Child<QLineEdit>(ADlg, "txtPassword")->setText(QStringLiteral("teach-me"));
        FUi->QueueOpenFileName(FPdfPath);
        Child<QPushButton>(ADlg, "btnResource")->click();
        for (int i = 1; i <= AStudents; ++i)
            ADlg.Event().Students().AddEntry(
                Student(QStringLiteral("s%1").arg(i), QStringLiteral("pw%1").arg(i)));
    }

    // An event stored at the service, open now for a week, with a one-hour duration limit.
    TDO_Event SeedEvent(const QString &ACode) {
        TDO_Event event;
        event.SetID(ACode);
        event.SetName(QStringLiteral("Torts final"));
        event.SetPassword(QStringLiteral("instructor"));
        event.SetCreatedUTC(TClock::NowUTC());
        // The start lies five minutes in the past, so the event is already open when a student
        // fetch checks a student out right after seeding.
        event.Covid19().SetAvailabilityStartUTC(TClock::NowUTC().AddMinutes(-5));
        event.Covid19().SetAvailabilityStopUTC(TClock::NowUTC().AddDays(7));
        event.Covid19().SetDurationLimit_InMinutes(60);
        event.Covid19().SetResourceFilename(QStringLiteral("Question.pdf"));
        // The default test PDF gives the seeded event a question that opens, so pressing the main
        // button on an edit passes the document check that unopenableQuestionRefused shows
        // stopping a send.
        event.Covid19().SetResourceFileData(MakeTestPdf());
        event.Covid19().SetUploadFileExtenstions({QStringLiteral(".pdf")});
        // The two students alice (password a1) and bob (password b2) are the credentials used by
        // the student fetches, the upload and the removal tests.
        event.Students().AddEntry(Student(QStringLiteral("alice"), QStringLiteral("a1")));
        event.Students().AddEntry(Student(QStringLiteral("bob"), QStringLiteral("b2")));
        return event;
    }

    // A second create paid with a token or coupon transaction that has been used already.
    TAgentOutcome CreateAgain(const QString &ACardToken, const TDO_Coupon_Transaction *ATransaction) {
        // The event has an empty code, as a new event has. The request goes through an agent
        // directly, without the dialog, so only the service's handling of the reused payment is
        // exercised.
        TDO_Event event = SeedEvent(QString());
        TDO_Event_Request request(event);
        request.SetAction(TDO_Event_Request::raCreateFromCovid19);
        request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
        // A coupon transaction, when given, is sent in place of a card token. The card path sends
        // a receipt email along with the token.
        if (ATransaction) {
            request.CouponTransaction().Duplicate(*ATransaction);
        } else {
            request.SetCardToken(ACardToken);
            request.SetReceiptEmail(QStringLiteral("pat@example.com"));
        }
        // The outcome's Completed, Success, StatusCode and StatusText are what the callers check,
        // with 402 expected for a payment that was already used.
        return RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), request));
    }

    int CouponUsesLeft(const QString &ACode) const {
        // Reads the remaining uses straight from the service's database rather than through the
        // client. A coupon seeded with 2 uses reads 1 after a single create.
        return int(FService.QueryInt("SELECT uses_remaining FROM coupons WHERE code = ?", {ACode}));
    }

    // What a student sees when opening the event with the question (this checks the student out).
    std::unique_ptr<TDO_Event> StudentFetch(const QString &ACode, const QString &AStudent,
                                            const QString &APassword) {
        TDO_Event_Request request;
        request.SetAction(TDO_Event_Request::raFetchForStudent_IncludeResources);
        request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
        request.SetID(ACode);
        request.SetStudentID(AStudent);
        request.SetStudentPassword(APassword);
        // The student's protected info is a fixed value. removingStartedStudentAsks seeds its
        // upload with the same value.
        request.SetStudentProtectedInfo(QStringLiteral("1234"));
        // Stays null when the agent yields no event, which callers check with QVERIFY. The event
        // is copied inside the callback, while the agent is at hand.
        std::unique_ptr<TDO_Event> seen;
        RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), request),
                                      [&](TAgent_Client_Event *AAgent) {
                                          if (AAgent->Event())
                                              seen = std::make_unique<TDO_Event>(*AAgent->Event());
                                      });
        return seen;
    }

    // The event as the instructor's fetch returns it, with the fetch's version tag.
    bool InstructorFetch(const QString &ACode, const QString &APassword, TDO_Event &AEvent,
                         QByteArray &ATag) {
        TDO_Event_Request request;
        request.SetAction(TDO_Event_Request::raFetch);
        request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
        request.SetID(ACode);
        request.SetPassword(APassword);
        bool got = false;
        RunAgent<TAgent_Client_Event>(new TAgent_Client_Event(FService.BaseURL(), request),
                                      [&](TAgent_Client_Event *AAgent) {
                                          // Returns true only when the agent succeeded and carries
                                          // an event. Otherwise AEvent and ATag keep whatever they
                                          // held before the call.
                                          if (AAgent->Success() && AAgent->Event()) {
                                              AEvent.Duplicate(*AAgent->Event());
                                              // The tag names the stored version of the event.
                                              // staleUpdateOffersReload prepares its dialogs with
                                              // it, so each update states which version it was
                                              // made from.
                                              ATag = AAgent->ETag();
                                              got = true;
                                          }
                                      });
        return got;
    }
    // Sets the name, presses the main button and waits for the outcome.
    bool SaveName(TdlgEventAddEdit &ADlg, const QString &AName) {
        // The spy is made before the click so a quick reply is not missed. The result is true only
        // when a reply arrives within 20 s and its flag is true, so a refusal and a timeout both
        // return false.
        QSignalSpy sent(&ADlg, &TdlgEventAddEdit::RequestFinished);
        Child<QLineEdit>(ADlg, "txtName")->setText(AName);
        Child<QPushButton>(ADlg, "btnMain")->click();
        return sent.wait(20000) && sent.last().first().toBool();
    }

private slots:
    void initTestCase() {
        // Both variables are set before anything reads the configuration folder, so summaries and
        // receipts from creates land under the temporary home.
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toLocal8Bit());
        // A fee of its own, so a charge of the default amount would show.
        TDO_Config_Payment fees;
        fees.SetProcessor(TzovPaymentProcessor::ppStripeTest);
        // The 750 cents shows up twice in createByCard: as $7.50 USD in the card dialog, and as
        // Amount 750 on the created event's charge.
        fees.SetCreateEvent_FeeInCents(750);
        fees.SetCreateEvent_Description(QStringLiteral("Exam event fee"));
        // The fee file goes into the service's data folder before Start, so the service starts
        // with this fee and description.
        QVERIFY(fees.SaveTo_File(QDir(FService.DataFolder()).filePath(QStringLiteral("payment_config.xml"))));
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        // Card requests from the client go to the local service and trust its certificate.
        // cleanupTestCase clears both settings again.
        TzovPayment_StripeTool::SetDefaultBaseURL(FService.BaseURL());
        TzovPayment_StripeTool::SetDefaultTrustedCertificates(
            TzovPayment_StripeTool::CertificatesFromFile(FService.CertificatePath()));
        // The file name contains a space, and txtResource is expected to show exactly this name.
        FPdfPath = FHome.filePath(QStringLiteral("Contracts question.pdf"));
        QFile pdf(FPdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // A small valid PDF written once and reused by every FillEvent.
        pdf.write(MakeTestPdf(1, QStringLiteral("Contracts")));
    }
    void cleanupTestCase() {
        TzovPayment_StripeTool::SetDefaultBaseURL(QString());
        TzovPayment_StripeTool::SetDefaultTrustedCertificates({});
    }
    void init() {
        FUi = &TScriptedUi::Install();
        FConfig.SetServerBaseURL(FService.BaseURL());
        FModalsSeen = 0;
    }
    // Waits up to 20 s until no client agent runs, so a request left over from one slot cannot
    // report into the next.
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000); }

    void oversizeQuestionRefused() {
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        const QByteArray kept = dlg.Event().Covid19().ResourceFileData();
        QVERIFY(!kept.isEmpty());
        // One byte over the cap (a sparse file): refused before it is read, the chosen document kept.
        const QString big = FHome.filePath(QStringLiteral("Huge question.pdf"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past MaxResourceFileBytes is the smallest size that must be refused. The
        // message states the cap as 48 MB.
        QVERIFY(file.resize(TDO_Event_Covid19::MaxResourceFileBytes + 1));
        file.close();
        FUi->QueueOpenFileName(big);
        Child<QPushButton>(dlg, "btnResource")->click();
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(),
                 QStringLiteral("The question file is larger than 48 MB."));
        // Both the stored bytes and the shown name still belong to the earlier question, so a
        // refused choice replaces nothing.
        QCOMPARE(dlg.Event().Covid19().ResourceFileData(), kept);
        QCOMPARE(Child<QLineEdit>(dlg, "txtResource")->text(), QStringLiteral("Contracts question.pdf"));
        QFile::remove(big);
        FUi->QueueYes(); // discard the typed event
        // FillEvent typed into the form, so reject asks whether to discard, and the queued Yes
        // lets the dialog close.
        dlg.reject();
    }

    // A question the students' viewer cannot open is refused with the reason; the previous choice stays.
    void unopenableQuestionRefused_data() {
        // Each row pairs an unopenable content with the reason the message must contain. The rows
        // are plain text under a .pdf name, and only the first 60 bytes of a valid PDF.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text renamed .pdf") << QByteArray("Question 1: explain consideration.\n")
                                           << QStringLiteral("The file is not a PDF document.");
        QTest::newRow("cut-off PDF") << MakeTestPdf().left(60)
                                     << QStringLiteral("The PDF document is damaged or has no pages.");
    }
    void unopenableQuestionRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        const QByteArray kept = dlg.Event().Covid19().ResourceFileData();
        const QString bad = FHome.filePath(QStringLiteral("Not a question.pdf"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        FUi->QueueOpenFileName(bad);
        Child<QPushButton>(dlg, "btnResource")->click();
        QCOMPARE(FUi->Messages().size(), 1);
        // The first line is the fixed heading. The reason is checked only as contained somewhere
        // in the full text.
        QCOMPARE(FUi->Messages().first().FirstLine(), TdlgEventAddEdit::Text_QuestionUnreadable());
        QVERIFY2(FUi->Messages().first().Text.contains(reason), qPrintable(FUi->Messages().first().Text));
        QCOMPARE(dlg.Event().Covid19().ResourceFileData(), kept);
        QCOMPARE(dlg.Event().Covid19().ResourceFilename(), QStringLiteral("Contracts question.pdf"));
        QCOMPARE(Child<QLineEdit>(dlg, "txtResource")->text(), QStringLiteral("Contracts question.pdf"));

        // A stored document that does not open (an event made before the check) stops the send.
        dlg.Event().Covid19().SetResourceFileData(content);
        // The main button stays enabled with the bad bytes in place, so the openability check
        // happens when the button is pressed, not during field validation.
        QVERIFY(Child<QPushButton>(dlg, "btnMain")->isEnabled());
        Child<QPushButton>(dlg, "btnMain")->click();
        // The press adds a second message with the same heading. FModalsSeen staying at 0 shows
        // the check runs before the payment-method dialog would open.
        QCOMPARE(FUi->Messages().size(), 2);
        QCOMPARE(FUi->Messages().last().FirstLine(), TdlgEventAddEdit::Text_QuestionUnreadable());
        QCOMPARE(FModalsSeen, 0); // no payment was asked for
        QFile::remove(bad);
        FUi->QueueYes(); // discard the typed event
        dlg.reject();
    }

    void createByCard() {
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        // In create mode the title and the main button both read Create Event, and the code field
        // is hidden. A code appears on the event only after the create succeeds.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Create Event"));
        QCOMPARE(Child<QPushButton>(dlg, "btnMain")->text(), QStringLiteral("Create Event"));
        QVERIFY(Child<QLineEdit>(dlg, "txtID")->isHidden());
        QCOMPARE(dlg.PaymentReqs().PaymentProcessor(), TzovPaymentProcessor::ppStripeTest);
        // A new event opens and closes now, to the minute: the times pass, the rest is missing.
        const TDO_Event_Covid19 &settings = dlg.Event().Covid19();
        QVERIFY(settings.AvailabilityStartUTC().IsSet());
        QCOMPARE(settings.AvailabilityStopUTC(), settings.AvailabilityStartUTC());
        // The remainder modulo 60000 ms is zero only with no seconds or milliseconds. For example,
        // 10:15:00.000 passes and 10:15:30 would not.
        QCOMPARE(settings.AvailabilityStartUTC().MSecs() % 60000, 0);
        // Open equal to close raises no issue, so IssueText is empty. The button is still disabled
        // because the name, password and document are missing.
        QCOMPARE(dlg.IssueText(), QString());
        QVERIFY(!Child<QPushButton>(dlg, "btnMain")->isEnabled());

        FillEvent(dlg, 3);
        QCOMPARE(Child<QLineEdit>(dlg, "txtResource")->text(), QStringLiteral("Contracts question.pdf"));
        QVERIFY(Child<QPushButton>(dlg, "btnMain")->isEnabled());
        // RequestFinished must fire exactly once, even though three modal dialogs run between the
        // press and the reply.
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        QString token, amount;
        // All three answers are queued before the press, covering the method dialog, the card form
        // and the receipt in the order they appear.
        PayByCard(QStringLiteral("4242424242424242"), &token, &amount);
        ConfirmReceipt();
        Child<QPushButton>(dlg, "btnMain")->click();
        // The dialog hides only after the receipt closes and the create is accepted. The 30 s
        // covers the token, charge and store round trips.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(FModalsSeen, 3);
        const TDO_Event &created = dlg.Event();
        QVERIFY(!created.ID().isEmpty());
        // The stored charge ID carries a fixed prefix followed by the processor's ch_ charge
        // identifier.
        QVERIFY(created.PaymentCharge().ID().startsWith(QLatin1String("Stripe ID: ch_")));
        QCOMPARE(created.Students().Count(), 3);
        // A successful create writes a text summary named after the new code into Your Events,
        // under the configuration folder that lives in the temporary home.
        const QString summary =
            TDO_ClientConfig::ConfigFolder() + QStringLiteral("Your Events/") + created.ID() + ".txt";
        QVERIFY2(QFile::exists(summary), qPrintable(summary));
        // The billing address entered in the card form is kept in FConfig after the create.
        QCOMPARE(FConfig.BillingAddress().Name(), QStringLiteral("Pat Tester"));

        // The service charged the token for the fee it configured, and the event carries the charge.
        QCOMPARE(amount, QStringLiteral("$7.50 USD"));
        QCOMPARE(dlg.PaymentReqs().ProductDescription(), QStringLiteral("Exam event fee"));
        QCOMPARE(created.PaymentCharge().Amount(), 750);
        QVERIFY(created.PaymentCharge().CreatedUTC().IsSet());
        QVERIFY(!created.PaymentCharge().ReceiptUrl().isEmpty());
        // The same token again is refused, saying why.
        QVERIFY(token.startsWith(QLatin1String("tok_")));
        // Replaying the tok_ token in a fresh create is refused with 402 and the reason text, so
        // one card payment cannot pay for two events.
        const TAgentOutcome again = CreateAgain(token, nullptr);
        QVERIFY(again.Completed);
        QVERIFY(!again.Success);
        QCOMPARE(again.StatusCode, 402);
        QVERIFY2(again.StatusText.contains(QLatin1String("cannot use a token more than once")),
                 qPrintable(again.StatusText));
    }

    void createByCoupon() {
        // A create-event coupon with 2 uses, expiring in 30 days. With two uses, it can be seen
        // that exactly one is consumed.
        QVERIFY(FService.SeedCoupon(QStringLiteral("EVENTCOUPON1"), 2, TProductID::pidCreateEvent,
                                    TClock::NowUTC().AddDays(30)));
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        ChooseMethod(TdlgSelectPaymentMethod::pmCouponCode);
        TDO_Coupon_Transaction used;
        OnModal<TdlgCouponCode_PaymentInformation>([&used](TdlgCouponCode_PaymentInformation *ADlg) {
            // The transaction is copied on RequestFinished, while the coupon dialog still exists,
            // so CreateAgain can replay it later.
            connect(ADlg, &TdlgCouponCode_PaymentInformation::RequestFinished, ADlg, [ADlg, &used] {
                if (ADlg->Transaction())
                    used.Duplicate(*ADlg->Transaction());
            });
            ADlg->btnTestClick();
            // The code is typed in lower case although it was seeded in upper case, and the
            // redemption still succeeds.
            ADlg->findChild<QLineEdit *>("txtCouponCode")->setText(QStringLiteral("eventcoupon1"));
            ADlg->findChild<QPushButton *>("btnRedeem")->click();
        });
        // No card form is queued on this path. The coupon dialog's answer and the receipt make up
        // the modal answers after the method choice.
        ConfirmReceipt();
        Child<QPushButton>(dlg, "btnMain")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.Event().ID().isEmpty());
        QVERIFY(!dlg.Event().PaymentCharge().ID().isEmpty());
        // No receipt page of its own: the local HTML receipt is written.
        QVERIFY(QFile::exists(TDO_ClientConfig::ConfigFolder() + QStringLiteral("Your Events/") +
                              dlg.Event().ID() + QStringLiteral("-Receipt.htm")));

        // The create redeemed the transaction: one use of the coupon is gone, and the transaction pays for
        // nothing more.
        QVERIFY(dlg.Event().PaymentCharge().ID().contains(used.Token()));
        QCOMPARE(CouponUsesLeft(QStringLiteral("EVENTCOUPON1")), 1);
        // Replaying the spent transaction is refused with 402, and the count stays at 1, so the
        // refused replay consumes no further use.
        const TAgentOutcome again = CreateAgain(QString(), &used);
        QVERIFY(again.Completed);
        QVERIFY(!again.Success);
        QCOMPARE(again.StatusCode, 402);
        QCOMPARE(again.StatusText, QStringLiteral("The coupon transaction has already been used"));
        QCOMPARE(CouponUsesLeft(QStringLiteral("EVENTCOUPON1")), 1);
    }

    // The token is made but the charge is declined: the service refuses the create and nothing is created.
    void createChargeDeclined() {
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        PayByCard(QStringLiteral("4000000000000341"));
        Child<QPushButton>(dlg, "btnMain")->click();
        // No receipt answer is queued, because a refused create never reaches the receipt dialog.
        QVERIFY(sent.wait(30000));
        QCOMPARE(sent.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to create event."));
        QVERIFY2(FUi->Messages().first().Text.contains(QLatin1String("declined")),
                 qPrintable(FUi->Messages().first().Text));
        // The dialog stays open with no code and is not in the unconfirmed state, since the
        // service gave a definite answer.
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.Event().ID().isEmpty());
        QVERIFY(!dlg.IsUnconfirmed());
        // Pressing again starts over with the payment method, without the double-payment question.
        OnModal<TdlgSelectPaymentMethod>([](TdlgSelectPaymentMethod *ADlg) { ADlg->reject(); });
        Child<QPushButton>(dlg, "btnMain")->click();
        QCOMPARE(FModalsSeen, 3);
        QVERIFY(YesNoQuestions().isEmpty());
        QVERIFY(dlg.isVisible());
        // The form still holds typed data, so closing asks whether to discard, and the queued Yes
        // answers that.
        FUi->QueueYes();
        dlg.reject();
    }

    // The service charged the card but could not store the event, and gave the money back: the instructor
    // reads that in the service's own words, and is not asked about a double payment on the next press.
    void createRefundedWhenNotStored() {
        // The fault setting takes effect only after a restart. The later restart with an empty
        // environment brings back the normal service.
        FService.SetEnvironment({QStringLiteral("TAVIX_SERVICE_FAULT=card-after-charge")});
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        PayByCard(QStringLiteral("4242424242424242"));
        Child<QPushButton>(dlg, "btnMain")->click();
        QVERIFY(sent.wait(30000));
        // The normal service is restored as soon as the reply is in, before the checks below. A
        // failing comparison after this point still leaves later slots with the normal service.
        FService.SetEnvironment({});
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        QCOMPARE(sent.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to create event."));
        QVERIFY2(FUi->Messages().first().Text.contains(
                     QLatin1String("The event could not be stored; the card payment was refunded")),
                 qPrintable(FUi->Messages().first().Text));
        QVERIFY(dlg.Event().ID().isEmpty());
        // A refund stated by the service is a definite outcome, so the dialog is not left
        // unconfirmed and the next press asks no double-payment question.
        QVERIFY(!dlg.IsUnconfirmed());
        FUi->QueueYes();
        dlg.reject();
    }

    // The limits set in the dialog are the ones the service enforces: 10 MB and two uploads take a 9 MB
    // answer twice and refuse a third; the client's own size check and the service's agree at the edge.
    void answerLimitsReachService() {
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        // A new event starts with room for a scanned answer, not the record's 1000 KB.
        QCOMPARE(dlg.Event().Covid19().UploadKilobyteLimit(), 10 * 1024);
        // The size spinner counts megabytes and stops at 32.
        QCOMPARE(Child<QSpinBox>(dlg, "spnUploadSize")->maximum(), 32);
        FillEvent(dlg, 2);
        // Sets 10 MB, two uploads and the PDF or Word type list. These travel in the created event
        // and are read back from the copy below.
        Child<QSpinBox>(dlg, "spnUploadSize")->setValue(10);
        Child<QSpinBox>(dlg, "spnUploadCount")->setValue(2);
        auto *types = Child<QComboBox>(dlg, "cboUploadTypes");
        types->setCurrentIndex(types->findText(QStringLiteral("PDF or Word")));
        PayByCard();
        ConfirmReceipt();
        Child<QPushButton>(dlg, "btnMain")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The event is copied so the lambda and the checks do not depend on the dialog staying
        // intact.
        TDO_Event created(dlg.Event());
        QCOMPARE(created.Covid19().UploadKilobyteLimit(), 10 * 1024);
        QCOMPARE(created.Covid19().UploadCountLimit(), 2);
        QCOMPARE(TUploadLimits::Describe(created.Covid19()),
                 QStringLiteral("PDF or Word, up to 10 MB, 2 uploads allowed"));

        // Each call runs a fresh upload agent carrying ABytes of filler named answer.pdf, with a
        // 60 s limit. s1 uses pw1 and any other student pw2, which matches FillEvent's numbering
        // for two students.
        const auto upload = [&](const QString &AStudent, qint64 ABytes) {
            const QByteArray data(ABytes, 'a');
            return RunAgent<TAgent_Client_Upload>(
                new TAgent_Client_Upload(FService.BaseURL(),
                                         TNetTestData::MakeUploadRequest(created, AStudent,
                                                                         AStudent == "s1" ? "pw1" : "pw2",
                                                                         QStringLiteral("answer.pdf"), data)),
                {}, 60000);
        };
        // One MB is 1,048,576 bytes here, so the 10 MB limit is 10,485,760 bytes.
        const qint64 MB = 1024 * 1024;
        // Two 9 MB answers each fit under 10 MB and use up both allowed uploads. The third is
        // refused with 409 and a reason naming the count.
        for (int copy = 1; copy <= 2; ++copy) {
            const TAgentOutcome accepted = upload(QStringLiteral("s1"), 9 * MB);
            QVERIFY2(accepted.Success, qPrintable(accepted.StatusText));
        }
        const TAgentOutcome third = upload(QStringLiteral("s1"), 9 * MB);
        QVERIFY(!third.Success);
        QCOMPARE(third.StatusCode, 409);
        QVERIFY2(third.StatusText.contains(QLatin1String("at most 2")), qPrintable(third.StatusText));

        // The student view refuses one byte over the limit before sending; sent anyway, the service refuses
        // it too. Exactly the limit passes both.
        QCOMPARE(TframeEventClient::AnswerFileLimit(created), 10 * MB);
        const TAgentOutcome over = upload(QStringLiteral("s2"), 10 * MB + 1);
        QCOMPARE(over.StatusCode, 413);
        const TAgentOutcome exact = upload(QStringLiteral("s2"), 10 * MB);
        QVERIFY2(exact.Success, qPrintable(exact.StatusText));
    }

    // The support link in the information pop-up opens from a click and from the keyboard; a click
    // elsewhere only closes the pop-up.
    void informationLink_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opens");
        QTest::newRow("click on the link") << "click" << true;
        QTest::newRow("tab and enter") << "keys" << true;
        QTest::newRow("click on the text") << "text" << false;
    }
    void informationLink() {
        QFETCH(QString, how);
        QFETCH(bool, opens);
        TdlgEventAddEdit dlg;
        TDO_Event event = SeedEvent(QStringLiteral("INFO01"));
        // The pop-up needs only a prepared dialog, so the event is not stored at the service.
        dlg.Prepare(FConfig, &event);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.ShowInformation();
        // A QPointer is used because closing may delete the frame. The checks below accept either
        // a hidden frame or a deleted one.
        QPointer<QFrame> popup = dlg.findChild<QFrame *>("frmInformation");
        QVERIFY(popup && popup->isVisible());
        auto *link = popup->findChild<QLabel *>("lblSupportLink");
        QVERIFY(link);
        if (how == "click") {
            // The press must leave the pop-up open: closed, it would never see the release that fires the
            // link.
            QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
            QVERIFY(popup && popup->isVisible());
            QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
        } else if (how == "keys") {
            QTRY_COMPARE(QApplication::focusWidget(), link);
            QTest::keyClick(link, Qt::Key_Tab);
            QTest::keyClick(link, Qt::Key_Return);
        } else {
            auto *text = popup->findChild<QLabel *>("lblInformationText");
            QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        }
        // Every row ends with the pop-up closed. Only the link routes add an opened URL, and a
        // click on the text adds none.
        QTRY_VERIFY(!popup || !popup->isVisible());
        // The expected entry is the deployment's support address, compared with the URLs the
        // scripted UI recorded.
        const QList<QUrl> expected{QUrl(QString::fromUtf8(TavixDeployment::support_forum_address))};
        QCOMPARE(FUi->OpenedUrls(), opens ? expected : QList<QUrl>());
    }

    void studentChecks_data() {
        QTest::addColumn<int>("students");
        QTest::addColumn<bool>("withoutPassword");
        QTest::addColumn<QString>("message");
        QTest::newRow("no students")
            << 0 << false
            << "All students must be identified.\nOften instructors add themselves so\n"
               "they can verify the student experience";
        // Two students, the second of which (index 1) gets an empty password.
        QTest::newRow("no password") << 2 << true << "All students must have a password.";
    }
    void studentChecks() {
        QFETCH(int, students);
        QFETCH(bool, withoutPassword);
        QFETCH(QString, message);
        TDO_Event event = SeedEvent(QStringLiteral("CHK001"));
        // The seeded alice and bob are cleared first, so the row's count alone decides how many
        // students there are.
        event.Students().Initialize();
        for (int i = 0; i < students; ++i)
            event.Students().AddEntry(
                Student(QStringLiteral("s%1").arg(i), withoutPassword && i == 1 ? QString() : "pw"));
        TdlgEventAddEdit dlg;
        dlg.Prepare(FConfig, &event);
        // The button is enabled because field validation does not look at the students. The
        // student check runs on press, shows one error, and leaves the dialog idle with no modal
        // dialog opened.
        QVERIFY(Child<QPushButton>(dlg, "btnMain")->isEnabled());
        Child<QPushButton>(dlg, "btnMain")->click();
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text, message);
        QCOMPARE(FUi->Messages().first().Kind, mkError);
        QVERIFY(!dlg.IsBusy());
        QCOMPARE(FModalsSeen, 0);
    }

    // View / Edit: a student's extra time reaches the student's fetch.
    void editReachesStudent() {
        const QString code = QStringLiteral("EDT001");
        // The service holds the seeded event, and the dialog gets a separate copy built the same
        // way, as an instructor's open would supply it.
        QVERIFY(FService.SeedEvent(SeedEvent(code)));
        TdlgEventAddEdit dlg;
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        TDO_Event opened = SeedEvent(code);
        dlg.Prepare(FConfig, &opened);
        QVERIFY(!dlg.IsBusy());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("View / Edit Event"));
        QCOMPARE(Child<QPushButton>(dlg, "btnMain")->text(), QStringLiteral("Update Event"));
        // The code EDT001 is shown grouped as EDT 001.
        QCOMPARE(Child<QLineEdit>(dlg, "txtID")->text(), QStringLiteral("EDT 001"));
        QVERIFY(Child<QCheckBox>(dlg, "chkDurationLimit")->isChecked());
        // The seeded 60-minute limit shows as a checked box with 01 in the hours list.
        QCOMPARE(Child<QComboBox>(dlg, "cboHours")->currentText(), QStringLiteral("01"));
        // Bob's extra 30 minutes is set on the dialog's own event, so the students frame is
        // rebuilt to reflect the change.
        dlg.Event().Students().FindEntry(QStringLiteral("bob"))->SetAccomodation_Time_InMinutes(30);
        dlg.Students()->Rebuild();
        // The instructor may change the password too: the update authenticates with the one it opened with.
        Child<QLineEdit>(dlg, "txtPassword")->setText(QStringLiteral("new-secret"));
        // The dialog is opened so that its closing on acceptance can be checked afterwards.
        dlg.open();
        Child<QPushButton>(dlg, "btnMain")->click();
        // Busy right after the click, because the update runs asynchronously and the spy waits for
        // it.
        QVERIFY(dlg.IsBusy());
        QVERIFY(sent.wait(20000));
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());

        auto alice = StudentFetch(code, QStringLiteral("alice"), QStringLiteral("a1"));
        auto bob = StudentFetch(code, QStringLiteral("bob"), QStringLiteral("b2"));
        QVERIFY(alice && bob);
        // A student's fetch lists that student first. The window is the submission deadline minus
        // that student's check-out, in minutes: alice gets the 60-minute limit and bob gets 60 +
        // 30 = 90.
        const auto window = [](const TDO_Event &AEvent) {
            const TDO_Event_StudentEntry &own = *AEvent.Students().Entries().front();
            return (AEvent.Covid19().SubmissionDeadlineUTC().MSecs() - own.CheckedOutUTC().MSecs()) / 60000;
        };
        QCOMPARE(window(*alice), 60);
        QCOMPARE(window(*bob), 90);
    }

    // Updating with a question over 1 MB shows its bytes moving, as the HTTP layer reports them: the last
    // report has every byte there and back, in words.
    void largeQuestionShowsProgress() {
        const QString code = QStringLiteral("BIG001");
        QVERIFY(FService.SeedEvent(SeedEvent(code)));
        // Noise does not compress: the document stays large inside the PDF.
        QImage noise(1200, 1200, QImage::Format_RGB32);
        // 1200 × 1200 = 1,440,000 random pixels. The fixed seed 7 makes the image the same on
        // every run.
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.drawImage(QRect(0, 0, 4000, 4000), noise);
        }
        // The document must exceed ProgressFromBytes, or the progress display this test looks for
        // would not be used.
        QVERIFY2(pdf.size() > TdlgEventAddEdit::ProgressFromBytes, qPrintable(QString::number(pdf.size())));
        const QString path = FHome.filePath(QStringLiteral("Large question.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();

        TdlgEventAddEdit dlg;
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        TDO_Event opened = SeedEvent(code);
        dlg.Prepare(FConfig, &opened);
        FUi->QueueOpenFileName(path);
        Child<QPushButton>(dlg, "btnResource")->click();
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        TTransferProgress *progress = dlg.TransferProgress();
        // The progress widget stays hidden after the file is chosen and shows only during the
        // send.
        QVERIFY(progress->isHidden());
        QStringList seen;
        QTimer poll;
        // A 5 ms poll records each new text while the widget is visible, so the test can confirm
        // the progress appeared even if the transfer is quick.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (progress->isVisible() && (seen.isEmpty() || seen.last() != progress->Text()))
                seen << progress->Text();
        });
        poll.start(5);
        dlg.open();
        Child<QPushButton>(dlg, "btnMain")->click();
        // The widget is visible right after the click returns, before any event loop has run.
        QVERIFY(progress->isVisible());
        QVERIFY(sent.wait(30000));
        QCOMPARE(sent.first().first().toBool(), true);
        QVERIFY(progress->isHidden());
        // "2.3 MB of 4.6 MB": up and back; the question went both ways.
        const QRegularExpression words(QStringLiteral("^[0-9.]+ [kMG]?B of ([0-9.]+ MB)$"));
        const QRegularExpressionMatch last = words.match(progress->Text());
        QVERIFY2(last.hasMatch(), qPrintable(progress->Text()));
        // The last text starts with its own total, for example 4.6 MB of 4.6 MB, which means the
        // count reached the end. The total must be in MB.
        QVERIFY(progress->Text().startsWith(last.captured(1) + QStringLiteral(" of ")));
        // The bar ends at its maximum, in step with the text.
        QCOMPARE(progress->Value(), progress->Maximum());
        QVERIFY2(!seen.isEmpty(), "the progress never showed");
    }

    // An update refused by the service says so as an update.
    void updateRefused() {
        const QString code = QStringLiteral("EDT002");
        TDO_Event stored = SeedEvent(code);
        QVERIFY(FService.SeedEvent(stored));
        TdlgEventAddEdit dlg;
        // The dialog is prepared with the original password, and the service is then reseeded with
        // a new one. The update therefore authenticates with a password the service no longer
        // holds.
        dlg.Prepare(FConfig, &stored);
        // Meanwhile someone else changes the password at the service.
        stored.SetPassword(QStringLiteral("changed-elsewhere"));
        QVERIFY(FService.SeedEvent(stored));
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        Child<QPushButton>(dlg, "btnMain")->click();
        QVERIFY(sent.wait(20000));
        QCOMPARE(FUi->Messages().size(), 1);
        // The heading names an update, not a create, and the service's reason follows on the next
        // line.
        QCOMPARE(FUi->Messages().first().Text,
                 QStringLiteral("Unable to update event.\nThe event password is wrong"));
        // A definite refusal does not leave the dialog unconfirmed.
        QVERIFY(!dlg.IsUnconfirmed());
    }

    // Two windows opened on one event: the first saves twice (its second save names the version its first
    // stored); the second, made from the older copy, is refused instead of undoing the first, and a Yes to
    // reload shows what the first stored while a No leaves the window as it was.
    void staleUpdateOffersReload_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("reload") << true;
        QTest::newRow("keep") << false;
    }
    void staleUpdateOffersReload() {
        QFETCH(bool, reload);
        // Each row uses its own code, because both rows share the service, and the first row's
        // saves would otherwise change the second row's starting point.
        const QString code = reload ? QStringLiteral("ETG001") : QStringLiteral("ETG002");
        QVERIFY(FService.SeedEvent(SeedEvent(code)));
        TDO_Event copy1, copy2;
        QByteArray tag1, tag2;
        // Both copies are fetched before any save, so both carry a tag of the seeded state.
        QVERIFY(InstructorFetch(code, QStringLiteral("instructor"), copy1, tag1));
        QVERIFY(InstructorFetch(code, QStringLiteral("instructor"), copy2, tag2));
        QVERIFY(!tag1.isEmpty());

        TdlgEventAddEdit first, second;
        first.Prepare(FConfig, &copy1, tag1);
        second.Prepare(FConfig, &copy2, tag2);
        first.open();
        second.open();
        QVERIFY(SaveName(first, QStringLiteral("Changed first")));
        QVERIFY(SaveName(first, QStringLiteral("Changed first again")));
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));

        QSignalSpy reloaded(&second, &TdlgEventAddEdit::ReloadFinished);
        // The answer is queued before saving, because the reload question is asked while SaveName
        // waits.
        FUi->QueueYesNo(reload);
        QVERIFY(!SaveName(second, QStringLiteral("Changed second")));
        // Exactly one question, which starts with the changed-elsewhere text and contains the
        // reload question.
        QCOMPARE(FUi->Questions().size(), 1);
        QVERIFY(FUi->Questions().first().Text.startsWith(TdlgEventAddEdit::Text_ChangedElsewhere()));
        QVERIFY(FUi->Questions().first().Text.contains(TdlgEventAddEdit::Text_ReloadQuestion()));
        TDO_Event stored;
        QByteArray tag;
        // The service still holds the first window's last name, so the refused save changed
        // nothing.
        QVERIFY(InstructorFetch(code, QStringLiteral("instructor"), stored, tag));
        QCOMPARE(stored.Name(), QStringLiteral("Changed first again"));
        if (reload) {
            // The fetch above runs an event loop, so the reload may have finished already.
            QTRY_COMPARE_WITH_TIMEOUT(reloaded.size(), 1, 20000);
            QCOMPARE(reloaded.first().first().toBool(), true);
            QCOMPARE(Child<QLineEdit>(second, "txtName")->text(), QStringLiteral("Changed first again"));
            // After a reload the form counts as unmodified, and the next save from it is accepted.
            QVERIFY(!second.IsModified());
            // Saved from the reloaded copy, the change goes through.
            QVERIFY(SaveName(second, QStringLiteral("Changed second")));
        } else {
            QVERIFY(second.isVisible());
            QCOMPARE(Child<QLineEdit>(second, "txtName")->text(), QStringLiteral("Changed second"));
            // A 50 ms wait lets any queued reload signal arrive before the check that none did.
            QTest::qWait(50);
            QCOMPARE(reloaded.size(), 0);
        }
    }

    // Leaving out a student who already started asks once, naming them; a No leaves the event as stored, a
    // Yes removes them. A check-out in the fetched copy, or an upload when the window was opened from the
    // list with uploads, is known before sending, so a No sends nothing; a start after the fetch is only
    // named by the service's refusal, and the question follows it.
    void removingStartedStudentAsks_data() {
        // Each row has its own code, a way alice started, whether the window is opened with the
        // upload list, and whether that start is known before sending.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("withUploads");
        QTest::addColumn<bool>("knownBefore");
        QTest::newRow("checked out") << "ETG003"
                                     << "check-out" << false << true;
        QTest::newRow("uploaded, opened with uploads") << "ETG004"
                                                       << "upload" << true << true;
        QTest::newRow("checked out after the fetch") << "ETG005"
                                                     << "late check-out" << false << false;
    }
    void removingStartedStudentAsks() {
        QFETCH(QString, code);
        QFETCH(QString, start);
        QFETCH(bool, withUploads);
        QFETCH(bool, knownBefore);
        const TDO_Event seeded = SeedEvent(code);
        QVERIFY(FService.SeedEvent(seeded));
        // A student fetch as alice records her check-out at the service before the instructor's
        // fetch.
        if (start == u"check-out")
            QVERIFY(StudentFetch(code, QStringLiteral("alice"), QStringLiteral("a1")));
        if (start == u"upload") {
            // Alice's upload is written into the service directly, as copy 1. This row makes no
            // check-out.
            TDO_UploadedFile upload;
            upload.SetEventID(code);
            upload.SetStudentID(QStringLiteral("alice"));
            upload.SetProtectedInfo(QStringLiteral("1234"));
            upload.SetCopyNumber(1);
            upload.SetFilename(QStringLiteral("answer.pdf"));
            upload.SetFileData(MakeTestPdf());
            upload.SetCreatedUTC(TClock::NowUTC());
            QVERIFY(FService.SeedUpload(seeded, upload));
        }
        // Opened as the instructor opens it, so the open dialog's tag is what the update sends.
        TdlgEventOpen open;
        // Rejects the open dialog after 20 s, so a fetch that never returns ends instead of
        // blocking the slot.
        QTimer::singleShot(20000, &open, &QDialog::reject);
        const TDO_Event *fetched =
            withUploads ? open.GetEvent_WithUploadList(FConfig, code, QStringLiteral("instructor"))
                        : open.GetEvent(FConfig, code, QStringLiteral("instructor"));
        QVERIFY(fetched);
        QVERIFY(!open.ETag().isEmpty());
        // Here alice checks out only after the instructor's fetch, so the fetched copy does not
        // show that she started.
        if (start == u"late check-out")
            QVERIFY(StudentFetch(code, QStringLiteral("alice"), QStringLiteral("a1")));
        TdlgEventAddEdit dlg;
        dlg.Prepare(FConfig, fetched, open.ETag());
        dlg.open();
        // Alice's entry is erased from the dialog's own list, and the frame is rebuilt so the
        // dialog sees the removal.
        auto &entries = dlg.Event().Students().Entries();
        entries.erase(entries.begin() + dlg.Event().Students().FindIndex(QStringLiteral("alice")));
        dlg.Students()->Rebuild();

        // The question counts the students, 1 here, and names them.
        const QString question = QStringLiteral("Remove 1 student(s) who already started: alice?");
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        FUi->QueueNo();
        Child<QPushButton>(dlg, "btnMain")->click();
        // When the start is known from the fetched copy, the question is asked during the click
        // itself. By the time the click returns, one question is recorded and the dialog is idle.
        if (knownBefore) {
            QVERIFY(!dlg.IsBusy());
            QCOMPARE(FUi->Questions().size(), 1);
        }
        // Otherwise the question follows the service's refusal, so this waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(FUi->Questions().size(), 1, 20000);
        QVERIFY(FUi->Questions().first().Text.endsWith(question));
        QVERIFY(!dlg.IsBusy());
        if (knownBefore) {
            // Known beforehand, the No means no request was sent at all, not even a refused one.
            QTest::qWait(50);
            QCOMPARE(sent.size(), 0);
        } else {
            // For a late start, the question text begins with the service's refusal.
            QVERIFY(FUi->Questions().first().Text.startsWith(
                QStringLiteral("Student alice has started or uploaded; removing them needs confirmation")));
        }
        TDO_Event stored;
        QByteArray tag;
        QVERIFY(InstructorFetch(code, QStringLiteral("instructor"), stored, tag));
        // After a No, alice is still stored at the service.
        QVERIFY(stored.Students().FindEntry(QStringLiteral("alice")));

        // A refusal named by the service is asked about again; either way a Yes ends in the removal.
        FUi->QueueYes();
        // The late row queues a second Yes for the repeated question.
        if (!knownBefore)
            FUi->QueueYes();
        Child<QPushButton>(dlg, "btnMain")->click();
        // Waits until the latest RequestFinished reports success.
        QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty() && sent.last().first().toBool(), 20000);
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QVERIFY(InstructorFetch(code, QStringLiteral("instructor"), stored, tag));
        // Alice is gone and bob remains, so only the confirmed student was removed.
        QVERIFY(!stored.Students().FindEntry(QStringLiteral("alice")));
        QVERIFY(stored.Students().FindEntry(QStringLiteral("bob")));
    }

    void validation_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QStringList>("red");
        // Each row lists the fields to clear, whether the button is enabled, the issue text and
        // the labels that turn red. A missing close marks the open label too, and equal times are
        // valid.
        QTest::newRow("valid") << "" << true << "" << QStringList();
        QTest::newRow("no name") << "name" << false << "" << QStringList{"lblName"};
        QTest::newRow("no password") << "password" << false << "" << QStringList{"lblPassword"};
        QTest::newRow("no document") << "document" << false << "" << QStringList{"lblResource"};
        QTest::newRow("no code") << "code" << false << "" << QStringList{"lblID"};
        QTest::newRow("no open") << "open" << false << "OPEN is required" << QStringList{"lblOpen"};
        QTest::newRow("no close") << "close" << false << "CLOSE is required"
                                  << QStringList{"lblOpen", "lblClose"};
        QTest::newRow("neither") << "open close" << false << "OPEN is required"
                                 << QStringList{"lblOpen", "lblClose"};
        QTest::newRow("close before open")
            << "early" << false << "CLOSE must be later than OPEN" << QStringList{"lblOpen", "lblClose"};
        QTest::newRow("equal") << "equal" << true << "" << QStringList();
    }
    void validation() {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        QFETCH(QString, issue);
        QFETCH(QStringList, red);
        TDO_Event event = SeedEvent(QStringLiteral("VAL001"));
        TDO_Event_Covid19 &settings = event.Covid19();
        // The checks use contains, so a row such as "open close" clears both times, while early
        // and equal are matched whole.
        if (change.contains(QLatin1String("name")))
            event.SetName(QString());
        if (change.contains(QLatin1String("password")))
            event.SetPassword(QString());
        if (change.contains(QLatin1String("document")))
            settings.SetResourceFileData(QByteArray());
        if (change.contains(QLatin1String("code")))
            event.SetID(QString());
        if (change.contains(QLatin1String("open")))
            settings.SetAvailabilityStartUTC(TDateTime());
        if (change.contains(QLatin1String("close")))
            settings.SetAvailabilityStopUTC(TDateTime());
        if (change == QLatin1String("early"))
            settings.SetAvailabilityStopUTC(settings.AvailabilityStartUTC().AddMinutes(-1));
        if (change == QLatin1String("equal"))
            settings.SetAvailabilityStopUTC(settings.AvailabilityStartUTC());
        TdlgEventAddEdit dlg;
        dlg.Prepare(FConfig, &event);
        QCOMPARE(dlg.Validate(), enabled);
        QCOMPARE(Child<QPushButton>(dlg, "btnMain")->isEnabled(), enabled);
        QCOMPARE(dlg.IssueText(), issue);
        for (const char *name : {"lblID", "lblName", "lblPassword", "lblOpen", "lblClose", "lblResource"}) {
            const QColor color = Child<QLabel>(dlg, name)->palette().color(QPalette::WindowText);
            // A label counts as marked when its text colour is clearly red, with red above 100 and
            // green below 50. Each of the six labels must be marked exactly when the row lists it.
            const bool marked = color.red() > 100 && color.green() < 50;
            QVERIFY2(marked == red.contains(QLatin1String(name)), name);
        }
    }

    // Picker changes store the local moment as UTC; the event opens where the pickers say.
    void pickersInLocalTime() {
        TDO_Event event = SeedEvent(QStringLiteral("PCK001"));
        TdlgEventAddEdit dlg;
        dlg.Prepare(FConfig, &event);
        const TDateTime shownOpen = TDateTime::FromDateAndTime(Child<QDateEdit>(dlg, "dtpOpenDate")->date(),
                                                               Child<QTimeEdit>(dlg, "dtpOpenTime")->time());
        // The pickers show the stored UTC start converted to local time.
        QCOMPARE(shownOpen, event.Covid19().AvailabilityStartUTC().UTCToLocal());
        Child<QDateEdit>(dlg, "dtpCloseDate")->setDate(QDate(2031, 3, 4));
        Child<QTimeEdit>(dlg, "dtpCloseTime")->setTime(QTime(17, 45));
        // The close is stored as 2031-03-04 17:45 local time converted to UTC. The expected value
        // uses the same conversion, so the check holds in any time zone.
        QCOMPARE(dlg.Event().Covid19().AvailabilityStopUTC(),
                 TDateTime::Encode(2031, 3, 4, 17, 45).LocalToUTC());
    }

    void durationLists_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("checked");
        QTest::newRow("none") << 0 << QStringList{"00", "00", "00"} << false;
        // 1565 minutes is 1 day (1440) + 2 hours (120) + 5 minutes, shown as 01, 02 and 05.
        QTest::newRow("1565") << 1565 << QStringList{"01", "02", "05"} << true;
        QTest::newRow("7 minutes") << 7 << QStringList{"00", "00", "00"} << true;
        // 15 × 1440 + 10 = 21,610 minutes. This row and the 7-minute row keep the box checked but
        // show the lists as given.
        QTest::newRow("15 days") << 15 * 1440 + 10 << QStringList{"00", "00", "10"} << true;
    }
    void durationLists() {
        QFETCH(int, stored);
        QFETCH(QStringList, shown);
        QFETCH(bool, checked);
        TDO_Event event = SeedEvent(QStringLiteral("DUR001"));
        event.Covid19().SetDurationLimit_InMinutes(stored);
        TdlgEventAddEdit dlg;
        dlg.Prepare(FConfig, &event);
        QComboBox *days = Child<QComboBox>(dlg, "cboDays");
        QComboBox *hours = Child<QComboBox>(dlg, "cboHours");
        QComboBox *minutes = Child<QComboBox>(dlg, "cboMinutes");
        QCOMPARE((QStringList{days->currentText(), hours->currentText(), minutes->currentText()}), shown);
        QCOMPARE(Child<QCheckBox>(dlg, "chkDurationLimit")->isChecked(), checked);
        // The lists are enabled only when a limit is stored.
        QCOMPARE(days->isEnabled(), stored > 0);
        QCOMPARE(dlg.Event().Covid19().DurationLimit_InMinutes(), stored); // showing changes nothing

        Child<QCheckBox>(dlg, "chkDurationLimit")->setChecked(true);
        QVERIFY(days->isEnabled());
        days->setCurrentText(QStringLiteral("01"));
        hours->setCurrentText(QStringLiteral("02"));
        minutes->setCurrentText(QStringLiteral("05"));
        // Choosing 01, 02 and 05 stores 1440 + 120 + 5 = 1565 minutes as the lists change.
        QCOMPARE(dlg.Event().Covid19().DurationLimit_InMinutes(), 1565);
        Child<QCheckBox>(dlg, "chkDurationLimit")->setChecked(false);
        // Unchecking stores 0, disables the lists and resets them to 00.
        QCOMPARE(dlg.Event().Covid19().DurationLimit_InMinutes(), 0);
        QVERIFY(!days->isEnabled());
        QCOMPARE(days->currentText(), QStringLiteral("00"));
    }

    void feeRefused_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A 426 reply gets the upgrade advice, while other statuses show the reply body as the
        // reason.
        QTest::newRow("426")
            << 426
            << "Unable to retrieve fee information.\nPlease upgrade to the latest version of this software.";
        QTest::newRow("500") << 500 << "Unable to retrieve fee information.\nBroken";
    }
    void feeRefused() {
        QFETCH(int, status);
        QFETCH(QString, message);
        TStubHttpServer stub;
        // The stub answers requests under / with the row's status and body.
        stub.SetReply(
            "/", {status, status == 426 ? QByteArray("Upgrade Required") : QByteArray("Broken"), {}, false});
        // The fee request goes to the stub, and init points FConfig back at the service for the
        // next slot.
        FConfig.SetServerBaseURL(stub.BaseURL());
        TdlgEventAddEdit dlg;
        QSignalSpy fee(&dlg, &TdlgEventAddEdit::FeeRequestFinished);
        dlg.Prepare(FConfig, nullptr);
        dlg.open();
        QVERIFY(fee.wait(20000));
        QCOMPARE(fee.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text, message);
        // A failed fee request shows one message and rejects the dialog, which closes by itself.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Closing while the fee request runs closes at once; its late completion reaches nobody.
    void cancelWhileBusy() {
        TStubHttpServer stub;
        stub.SetReply("/", {200, "OK", {}, true});
        FConfig.SetServerBaseURL(stub.BaseURL());
        TdlgEventAddEdit dlg;
        QSignalSpy fee(&dlg, &TdlgEventAddEdit::FeeRequestFinished);
        dlg.Prepare(FConfig, nullptr);
        dlg.open();
        // The fee request is still running when Close is pressed, as IsBusy shows.
        QVERIFY(dlg.IsBusy());
        Child<QPushButton>(dlg, "btnClose")->click();
        // Closing while busy closes at once with no question, since nothing was typed, and leaves
        // the dialog idle.
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.IsBusy());
        QVERIFY(FUi->Questions().isEmpty());
        // Closing the stub lets the outstanding request end. Once every agent has finished and
        // queued events are processed, neither FeeRequestFinished nor a message may have reached
        // the closed dialog.
        stub.close();
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 60000);
        QCoreApplication::processEvents();
        QCOMPARE(fee.size(), 0);
        QVERIFY(FUi->Messages().isEmpty());
    }

    // Every reply to a paid create lost after the service acted: the dialog says the event may have been
    // created and paid, keeps the form as it was sent, and asks before closing; pressing Create Event again
    // sends the same request under the same key, without a payment dialog, and ends in the one event and
    // the one charge.
    void lostCreateNeverPaysTwice() {
        // Requests pass through a proxy in front of the service, which can drop replies and
        // records what it saw.
        TFaultProxy proxy(FService);
        QVERIFY(proxy.Start());
        FConfig.SetServerBaseURL(proxy.BaseURL());
        // The retry bounds are narrowed for this slot, and the scope guard restores the defaults
        // when the slot returns, even after a failed check.
        TFlowRetry::SetDefaultBounds({2, 20000, 50, 5000});
        const auto restore = qScopeGuard([] { TFlowRetry::SetDefaultBounds({}); });
        TdlgEventAddEdit dlg;
        OpenForCreate(dlg);
        FillEvent(dlg, 1);
        // Baseline counts taken after the fee request, so the later comparisons count only what
        // this create added.
        const qint64 events = FService.QueryInt("SELECT COUNT(*) FROM events");
        const qint64 charges = FService.QueryInt("SELECT COUNT(*) FROM charges");
        // The counts are reset and twelve dropped replies are queued, so every attempt the dialog
        // makes, retries included, loses its reply.
        proxy.ResetCounts();
        for (int i = 0; i < 12; ++i)
            proxy.AddFault(TFaultProxy::fDropReply);
        QSignalSpy sent(&dlg, &TdlgEventAddEdit::RequestFinished);
        PayByCard();
        Child<QPushButton>(dlg, "btnMain")->click();
        QVERIFY(sent.wait(30000));
        QCOMPARE(sent.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to create event."));
        // The message ends with the unconfirmed text for add mode.
        QVERIFY2(FUi->Messages().first().Text.endsWith(TdlgEventAddEdit::Text_Unconfirmed(omAdd)),
                 qPrintable(FUi->Messages().first().Text));
        // In the unconfirmed state the form is locked, but the main button stays enabled so the
        // same request can be sent again.
        QVERIFY(dlg.IsUnconfirmed());
        QVERIFY(!Child<QLineEdit>(dlg, "txtName")->isEnabled());
        QVERIFY(Child<QPushButton>(dlg, "btnMain")->isEnabled());

        FUi->QueueNo();
        dlg.reject();
        // Closing asks the unconfirmed-close question rather than the discard one, and the No
        // keeps the dialog open.
        QCOMPARE(YesNoQuestions(), QStringList{TdlgEventAddEdit::Text_CloseUnconfirmedQuestion(omAdd)});
        QVERIFY(dlg.isVisible());

        proxy.ClearFaults();
        // With the faults cleared, the resend needs only the receipt answer, because no method or
        // card dialog opens.
        ConfirmReceipt();
        Child<QPushButton>(dlg, "btnMain")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(FModalsSeen, 3); // method, card, receipt: no second payment
        QVERIFY(!dlg.Event().ID().isEmpty());
        // Exactly one more event and one more charge than before, even though the service acted on
        // the lost attempts too.
        QCOMPARE(FService.QueryInt("SELECT COUNT(*) FROM events"), events + 1);
        QCOMPARE(FService.QueryInt("SELECT COUNT(*) FROM charges"), charges + 1);
        // Every request to /v1/event that passed the proxy, across the retries and the resend,
        // carried one and the same key.
        QSet<QByteArray> keys;
        for (const TFaultProxy::TSeen &seen : proxy.Seen())
            if (seen.Path == "/v1/event")
                keys.insert(seen.Key);
        QCOMPARE(keys.size(), 1);
    }

    void unsavedChanges_data() {
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("asked");
        // A question is expected exactly when something was typed, in both the edit and the create
        // modes.
        QTest::newRow("edit untouched") << false << false << false;
        QTest::newRow("edit changed") << false << true << true;
        QTest::newRow("create untouched") << true << false << false;
        QTest::newRow("create typed") << true << true << true;
    }
    void unsavedChanges() {
        QFETCH(bool, create);
        QFETCH(bool, typed);
        QFETCH(bool, asked);
        TDO_Event event = SeedEvent(QStringLiteral("UNS001"));
        TdlgEventAddEdit dlg;
        // Create rows wait for the fee first, so the name field is enabled before typing.
        if (create)
            OpenForCreate(dlg);
        else
            dlg.Prepare(FConfig, &event);
        dlg.open();
        if (typed)
            Child<QLineEdit>(dlg, "txtName")->setText(QStringLiteral("Something else"));
        if (asked) {
            // Escape asks the discard question, and the No keeps the dialog. A Yes is then queued
            // for the Close button, which asks again.
            FUi->QueueNo();
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());
            QCOMPARE(YesNoQuestions(), QStringList{TdlgEventAddEdit::Text_DiscardQuestion()});
            QVERIFY(TdlgEventAddEdit::Text_DiscardQuestion().endsWith(QLatin1String("Proceed?")));
            FUi->QueueYes();
        }
        Child<QPushButton>(dlg, "btnClose")->click();
        QVERIFY(!dlg.isVisible());
        // Typed rows record two questions (one for Escape, one for Close), and untouched rows
        // record none.
        QCOMPARE(YesNoQuestions().size(), asked ? 2 : 0);
    }
};

QTEST_MAIN(TestEventAddEdit)
#include "tst_eventaddedit.moc"
