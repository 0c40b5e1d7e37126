// Renders every window of the program in a typical state. With TAVIX_SCREENSHOT_DIR set
// (scripts/screenshots.sh) each picture is also saved there as a PNG; without it this checks that every
// window builds and paints.
#include "TScriptedUi.h"
#include "TServiceFixture.h"
#include "TUiTestSupport.h"

#include "app/TDO_ClientConfig_FileOnDisk.h"
#include "app/TdlgAbout.h"
#include "app/TfrmMain.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TStudentListModel.h"
#include "ui/TUiServices.h"
#include "ui/TdlgCouponCode_PaymentInformation.h"
#include "ui/TdlgEventAddEdit.h"
#include "ui/TdlgEventClient.h"
#include "ui/TdlgEventEdit_Student.h"
#include "ui/TdlgEventFiles.h"
#include "ui/TdlgEventFiles_Students.h"
#include "ui/TdlgEventOpen.h"
#include "ui/TdlgPasswordPrompt.h"
#include "ui/TdlgPaymentReceipt_EventCreate.h"
#include "ui/TdlgPaymentReceipt_UploadFile.h"
#include "ui/TdlgSelectPaymentMethod.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"
#include "ui/TframeEventClient.h"
#include "ui/TframeEventStudents.h"
#include "ui/TfrmDocumentViewer.h"
#include "util/TDateTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// One home, one running service and one saved configuration serve all the test functions; the
// service is seeded before it starts, in initTestCase.
class TestScreenshots : public QObject {
    Q_OBJECT
private:
    // Used as HOME for the whole run, and also holds the answer files and PDFs that the tests
    // write.
    QTemporaryDir FHome;
    TServiceFixture FService;
    // The demo event's code as read from the seeding output and normalised; FQuizCode is the same
    // for the demo quiz.
    QString FCode;
    QString FQuizCode;
    // From TAVIX_SCREENSHOT_DIR; when it is empty, no picture is saved.
    QString FOutDir;
    // Saved by file name alone, in the default location, so a TfrmMain built without a folder
    // reads it; the dialogs are prepared straight from its Config().
    std::unique_ptr<TDO_ClientConfig_FileOnDisk> FConfig;

    // Widgets that are already visible, such as a modal dialog that is running, are grabbed as
    // they are; hidden ones are shown and exposed first.
    void Shoot(QWidget &AWidget, const QString &AName) {
        if (!AWidget.isVisible()) {
            AWidget.show();
            QVERIFY(QTest::qWaitForWindowExposed(&AWidget));
        }
        QTest::qWait(150); // let layouts and busy animations settle
        const QPixmap picture = AWidget.grab();
        QVERIFY(!picture.isNull());
        // A grab of 50 px or less on either side counts as a window that did not lay out.
        QVERIFY(picture.width() > 50 && picture.height() > 50);
        if (!FOutDir.isEmpty())
            QVERIFY2(picture.save(FOutDir + QLatin1Char('/') + AName + QStringLiteral(".png")),
                     qPrintable(AName));
    }

    // Answers each password prompt with the next entry, shooting the one that follows a refusal.
    void AnswerPrompts(const QStringList &APasswords) {
        // Shared so that every copy of the lambda works on the same list as the answers are taken
        // one by one.
        auto answers = std::make_shared<QStringList>(APasswords);
        // Parented to the test object; once the last answer is used it stops and deletes itself.
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [this, timer, answers] {
            // Checks the top-level windows for a visible prompt; the "answered" property marks a
            // prompt so a later tick cannot answer it again while it closes.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *prompt = qobject_cast<TdlgPasswordPrompt *>(widget);
                if (!prompt || !prompt->isVisible() || prompt->property("answered").toBool())
                    continue;
                prompt->setProperty("answered", true);
                // takeFirst needs a non-empty list; the timer stops as the last entry is taken, so
                // no tick reaches an empty list.
                prompt->EntryEdit()->setText(answers->takeFirst());
                // Only the prompt shown after a refusal has a notice: with "banana" then "apple",
                // the second prompt is shot, gets "apple", and empties the list.
                if (!prompt->Notice().isEmpty())
                    Shoot(*prompt, QStringLiteral("student-password-retry"));
                if (answers->isEmpty()) {
                    timer->stop();
                    timer->deleteLater();
                }
                prompt->OKButton()->click();
                // One prompt per tick; the next prompt, if any, is found on a later tick.
                return;
            }
        });
        timer->start();
    }

    void Fetch(TframeEventClient &AFrame, QPushButton *AButton) {
        // The click returns before the request ends, so the spy is made first and the wait covers
        // the whole request.
        QSignalSpy finished(&AFrame, &TframeEventClient::RequestFinished);
        AButton->click();
        QVERIFY(finished.wait(20000));
    }

    // AConfig: the configuration the window runs on (the main window's own).
    void StudentPath(TdlgEventClient &ADlg, TDO_ClientConfig &AConfig) {
        // The frame inside the student dialog can take up to 20 s to appear.
        QTRY_VERIFY_WITH_TIMEOUT(ADlg.Frame()->isVisible(), 20000);
        TframeEventClient &frame = *ADlg.Frame();
        Shoot(ADlg, QStringLiteral("student-entry"));
        auto *code = frame.findChild<QLineEdit *>("edtEventCode");
        auto *student = frame.findChild<QLineEdit *>("edtStudentID");
        auto *pin = frame.findChild<QLineEdit *>("edtProtectedInfo");
        auto *enter = frame.findChild<QPushButton *>("btnEnter");

        // Busy: a service that accepts the connection and never answers.
        QTcpServer silent;
        // Any free localhost port; the listener accepts connections but never writes a reply.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString serviceURL = AConfig.ServerBaseURL();
        // The frame sends its requests through this configuration, so swapping the URL makes Enter
        // hang on the silent server; the real URL is put back once the request is cancelled.
        AConfig.SetServerBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
        code->setText(FCode);
        student->setText(QStringLiteral("student1"));
        pin->setText(QStringLiteral("1234"));
        enter->click();
        // Busy at once after the click, as no answer can arrive.
        QVERIFY(frame.IsBusy());
        Shoot(ADlg, QStringLiteral("student-busy"));
        // Cancelling must clear the busy state before the URL is restored.
        frame.findChild<QPushButton *>("btnCancelRequest")->click();
        QVERIFY(!frame.IsBusy());
        AConfig.SetServerBaseURL(serviceURL);

        // A wrong password first, then the right one.
        AnswerPrompts({QStringLiteral("banana"), QStringLiteral("apple")});
        // The password prompts shown during this request are answered by the timer set up just
        // above.
        Fetch(frame, enter);
        QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
        Shoot(ADlg, QStringLiteral("student-open"));

        // Fetching the question opens the document viewer, which is then shot as a window of its
        // own.
        Fetch(frame, frame.findChild<QPushButton *>("btnGetQuestion"));
        QVERIFY(frame.DocumentViewer());
        Shoot(*frame.DocumentViewer(), QStringLiteral("student-question"));

        // An answer file over the event's limit is refused before sending.
        auto &ui = static_cast<TScriptedUi &>(Ui());
        const QString large = FHome.filePath(QStringLiteral("answer-large.pdf"));
        const QString small = FHome.filePath(QStringLiteral("answer.pdf"));
        // 1100 × 1024 = 1,126,400 bytes for the refused file and 4321 bytes for the accepted one.
        for (const auto &[path, size] : {std::pair{large, 1100 * 1024}, std::pair{small, 4321}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'a'));
        }
        auto *browse = frame.findChild<QPushButton *>("btnBrowseAnswerFile");
        auto *upload = frame.findChild<QPushButton *>("btnUploadAnswer");
        // No Fetch here: the refusal happens before sending, so no request is started and no
        // RequestFinished comes.
        ui.QueueOpenFileName(large);
        browse->click();
        upload->click();
        Shoot(ADlg, QStringLiteral("student-answer-too-large"));

        // The upload and its receipt.
        ui.QueueOpenFileName(small);
        browse->click();
        bool receiptShot = false;
        // Polled, not waited for: the receipt runs its own modal loop once the upload has ended.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *receipt = qobject_cast<TdlgPaymentReceipt_UploadFile *>(QApplication::activeModalWidget());
            // receiptShot guards against a second tick that finds the receipt still active before
            // it closes.
            if (!receipt || receiptShot)
                return;
            receiptShot = true;
            poll.stop();
            // Copy is clicked before the shot so the picture shows the receipt after copying.
            receipt->CopyButton()->click();
            Shoot(*receipt, QStringLiteral("student-receipt"));
            receipt->ConfirmBox()->setChecked(true);
            receipt->CloseButton()->click();
        });
        poll.start();
        // The poll handles the receipt while this waits for the upload to finish.
        Fetch(frame, upload);
        QVERIFY(receiptShot);
        // After the upload and its receipt, the frame is back at the entry view.
        QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);

        // The second event, with the first question still open: the viewer now shows the quiz's question.
        code->setText(FQuizCode);
        student->setText(QStringLiteral("student3"));
        pin->setText(QStringLiteral("4321"));
        Fetch(frame, enter);
        QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
        Shoot(ADlg, QStringLiteral("student-second-event"));
        Fetch(frame, frame.findChild<QPushButton *>("btnGetQuestion"));
        // The open event now is the quiz, by its normalised code.
        QCOMPARE(frame.Event().ID(), FQuizCode);
        Shoot(*frame.DocumentViewer(), QStringLiteral("student-second-question"));
        // Brings the dialog to the front again after the viewer windows.
        ADlg.activateWindow();
    }

private slots:
    // Runs once, before all test functions: it redirects HOME, seeds and starts the service, and
    // saves the shared configuration.
    void initTestCase() {
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toLocal8Bit());
        FOutDir = qEnvironmentVariable("TAVIX_SCREENSHOT_DIR");
        if (!FOutDir.isEmpty())
            QVERIFY(QDir().mkpath(FOutDir));
        // Installed with failing on unexpected interactions turned off, for the whole run.
        TScriptedUi::Install().SetFailOnUnexpected(false);
        const QString seeded = FService.SeedDemo();
        // The seeding output names both demo codes; the pattern allows spaces inside a code, so
        // each capture is normalised before it is compared with event IDs.
        const auto match = QRegularExpression(QStringLiteral("demo event code: ([A-Z0-9 ]+)")).match(seeded);
        QVERIFY2(match.hasMatch(), qPrintable(seeded));
        FCode = TDO_Event::NormalizeID(match.captured(1));
        const auto quiz = QRegularExpression(QStringLiteral("demo quiz code: ([A-Z0-9 ]+)")).match(seeded);
        QVERIFY2(quiz.hasMatch(), qPrintable(seeded));
        FQuizCode = TDO_Event::NormalizeID(quiz.captured(1));
        // Started only after seeding, with the seeded events already in place.
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        FConfig =
            std::make_unique<TDO_ClientConfig_FileOnDisk>(QString::fromLatin1(TfrmMain::ConfigFilename));
        FConfig->Config().SetServerBaseURL(FService.BaseURL());
        // A brand text, so the main window's banner is shown in its picture.
        FConfig->Config().Brand().SetLabel_Text(QStringLiteral("Northfield College"));
        QVERIFY(FConfig->Save());
    }
    // Runs once at the end and waits up to 20 s until no client agent is still running.
    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000); }

    // The picture is taken after the version check ends, so the window is shown in its settled
    // state; the About box gets the configured address before its shot.
    void mainWindowAndAbout() {
        TfrmMain window;
        QSignalSpy checked(&window, &TfrmMain::VersionCheckFinished);
        window.show();
        QVERIFY(checked.wait(20000));
        Shoot(window, QStringLiteral("main-window"));
        window.About()->SetServerBaseURL(window.ClientConfig().ServerBaseURL());
        Shoot(*window.About(), QStringLiteral("about"));
    }

    void eventOpen() {
        TdlgEventOpen dlg;
        // Pre-filled with the demo code in its pretty form and an empty password.
        dlg.Prepare(FConfig->Config(), TdlgEventOpen::etEvent, TDO_Event::PrettifyID(FCode), QString());
        Shoot(dlg, QStringLiteral("event-open"));
    }

    // The student's path from the main window's own start-up of the student window: entry, busy, the
    // password retry, the open event with its zone and time left, the question, a refused answer file,
    // the receipt, and a second event with the first question still open.
    void studentView() {
        TfrmMain window;
        QSignalSpy checked(&window, &TfrmMain::VersionCheckFinished);
        window.show();
        QVERIFY(checked.wait(20000));
        window.findChild<QRadioButton *>("optStudentClient")->setChecked(true);
        bool walked = false;
        // Runs inside the student dialog's own loop, started by Select; the whole student path is
        // walked from here before the dialog is rejected.
        QTimer::singleShot(0, &window, [&] {
            auto *dlg = qobject_cast<TdlgEventClient *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            StudentPath(*dlg, window.ClientConfig());
            walked = true;
            // The viewer is closed, and the dialog is rejected only after the frame no longer
            // holds it.
            if (TfrmDocumentViewer *viewer = dlg->Frame()->DocumentViewer())
                viewer->close();
            QTRY_VERIFY(!dlg->Frame()->DocumentViewer());
            dlg->reject();
        });
        window.findChild<QPushButton *>("btnSelect")->click();
        // Proves the lambda reached the end of StudentPath, so the dialog had opened.
        QVERIFY(walked);
    }
    // Each payment dialog is shot and then hidden before the next is shown; the card and coupon
    // dialogs share one fee description.
    void paymentDialogs() {
        TdlgSelectPaymentMethod method;
        method.Prepare(FConfig->Config());
        Shoot(method, QStringLiteral("payment-method"));
        method.hide();

        const TzovPayment_Data_PaymentRequirements fee(TzovPaymentProcessor::ppStripeTest, 500,
                                                       QStringLiteral("Create one exam event"));
        TdlgStripe_CardPaymentInformation card;
        QVERIFY(card.Prepare(FConfig->Config(), fee));
        card.btnTestClick();
        Shoot(card, QStringLiteral("payment-card"));
        card.hide();

        TdlgCouponCode_PaymentInformation coupon;
        coupon.Prepare(FConfig->Config(), fee.ProductDescription());
        coupon.btnTestClick();
        Shoot(coupon, QStringLiteral("payment-coupon"));
        coupon.hide();
    }

    void eventDialog() {
        TdlgEventAddEdit create;
        QSignalSpy fee(&create, &TdlgEventAddEdit::FeeRequestFinished);
        create.Prepare(FConfig->Config(), nullptr);
        // Filled only after the fee request has ended, so the picture does not show the dialog
        // still waiting.
        QVERIFY(fee.wait(20000));
        create.findChild<QLineEdit *>("txtName")->setText(QStringLiteral("Contracts midterm"));
        create.findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("teach-me"));
        const QString pdf = FHome.filePath(QStringLiteral("Contracts question.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(MakeTestPdf(1, QStringLiteral("Contracts")));
        file.close();
        // The resource is set on the event object directly; the list is rebuilt and the text field
        // and validation updated by hand, since no control was used.
        create.Event().Covid19().SetResourceFileNameAndData(pdf);
        for (const char *id : {"alex.moreno", "bea.lindqvist", "chen.wu"}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromLatin1(id));
            student->SetPassword(TframeEventStudents::RandomPIN());
            create.Event().Students().AddEntry(std::move(student));
        }
        create.Students()->Rebuild();
        create.findChild<QLineEdit *>("txtResource")->setText(create.Event().Covid19().ResourceFilename());
        create.Validate();
        Shoot(create, QStringLiteral("event-create"));
        // The answer-file limits an instructor sets: 10 MB (a new event's own), two uploads, PDF or Word.
        create.findChild<QSpinBox *>("spnUploadCount")->setValue(2);
        auto *types = create.findChild<QComboBox *>("cboUploadTypes");
        types->setCurrentIndex(types->findText(QStringLiteral("PDF or Word")));
        Shoot(create, QStringLiteral("event-create-answer-limits"));
        create.hide();

        TdlgEventOpen open;
        // If GetEvent has not ended in 20 s, the dialog is rejected; the event is then null and
        // the check that follows fails, so the run does not hang.
        QTimer::singleShot(20000, &open, &QDialog::reject);
        const TDO_Event *event = open.GetEvent(FConfig->Config(), FCode, QStringLiteral("practice"));
        QVERIFY(event);
        TdlgEventAddEdit edit;
        edit.Prepare(FConfig->Config(), event);
        Shoot(edit, QStringLiteral("event-edit"));
        // The information popup needs a short wait before it can be found as the child frame
        // frmInformation.
        edit.ShowInformation();
        QTest::qWait(150);
        auto *popup = edit.findChild<QFrame *>(QStringLiteral("frmInformation"));
        QVERIFY(popup);
        Shoot(*popup, QStringLiteral("event-information"));
        popup->close();
        edit.hide();
    }

    // The student list in both modes, the editor for one and for several students, and the export chooser.
    void studentList() {
        TDO_Event event;
        event.SetID(QStringLiteral("PRACTICE1"));
        const TDateTime start = TDateTime::Encode(2026, 5, 4, 13, 0);
        // Extra is accommodation minutes; Deferred moves a student's availability to a 180-minute
        // window one day after start; Started sets a checked-out time.
        const struct {
            const char *ID, *Password;
            int Extra;
            bool Deferred, Started;
        } rows[] = {{"alex.moreno", "4821", 0, false, true},
                    {"bea.lindqvist", "7310", 30, false, true},
                    {"chen.wu", "", 0, false, false},
                    {"dana.okafor", "5096", 45, true, false},
                    {"emil.\u0142ukasz", "2674", 0, false, true},
                    {"fatima.haddad", "9148", 90, true, true}};
        for (const auto &r : rows) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromUtf8(r.ID));
            student->SetPassword(QString::fromLatin1(r.Password));
            student->SetAccomodation_Time_InMinutes(r.Extra);
            if (r.Deferred) {
                student->SetAvailabilityStartUTC(start.AddDays(1));
                student->SetAvailabilityStopUTC(start.AddDays(1).AddMinutes(180));
            }
            // A started, deferred student checks out at start plus 1445 minutes, that is 1440 + 5:
            // five minutes into the next day's window; the others check out 7 minutes after start.
            if (r.Started)
                student->SetCheckedOutUTC(start.AddMinutes(r.Deferred ? 1445 : 7));
            event.Students().AddEntry(std::move(student));
        }
        TframeEventStudents list;
        list.Setup(&event, omAdd, &FConfig->Config());
        // Zero-based rows 1 and 3 are ticked, bea.lindqvist and dana.okafor.
        list.Model()->SetChecked(1, true);
        list.Model()->SetChecked(3, true);
        list.resize(560, 300);
        Shoot(list, QStringLiteral("student-list"));
        list.actShowAccommExecute();
        list.resize(1400, 300);
        Shoot(list, QStringLiteral("student-list-accommodations"));

        TdlgEventEdit_Student one;
        // The single editor shows dana.okafor; the multi editor shows rows 1, 3 and 5.
        one.Prepare({event.Students().Entries()[3].get()}, true);
        Shoot(one, QStringLiteral("student-edit-one"));
        one.hide();
        TdlgEventEdit_Student several;
        several.Prepare({event.Students().Entries()[1].get(), event.Students().Entries()[3].get(),
                         event.Students().Entries()[5].get()},
                        true);
        Shoot(several, QStringLiteral("student-edit-several"));
        several.hide();

        // The export chooser is the desktop's own save dialog: Qt's, so that it looks the same everywhere.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // UI services are set to null for the export, and the scripted UI is installed again as
        // soon as the export returns.
        SetUiServices(nullptr);
        bool shot = false;
        // Fires inside the export's modal loop; any other modal window is closed instead, which
        // leaves shot false so the test fails without hanging.
        QTimer::singleShot(300, &list, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (chooser) {
                chooser->resize(760, 460);
                Shoot(*chooser, QStringLiteral("student-list-export"));
                shot = true;
                chooser->reject();
            } else if (QWidget *modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        list.actExportExecute();
        TScriptedUi::Install().SetFailOnUnexpected(false);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        QVERIFY(shot);
        list.hide();
    }

    void documentViewer() {
        auto *viewer = new TfrmDocumentViewer;
        // Two pages of test PDF, shown under a file name of its own.
        viewer->Execute(MakeTestPdf(2, QStringLiteral("Practice question")),
                        QStringLiteral("Practice question.pdf"), true);
        viewer->resize(700, 600);
        Shoot(*viewer, QStringLiteral("document-viewer"));
        viewer->close();
    }

    // The event is fetched from the service; the upload receipt uses a copy checked out 25 minutes
    // before now and due in seven days.
    void receipts() {
        TdlgEventOpen open;
        QTimer::singleShot(20000, &open, &QDialog::reject);
        const TDO_Event *event = open.GetEvent(FConfig->Config(), FCode, QStringLiteral("practice"));
        QVERIFY(event);

        TdlgPaymentReceipt_EventCreate created;
        created.Prepare(FConfig->Config(), *event);
        Shoot(created, QStringLiteral("receipt-event"));
        created.hide();

        TDO_UploadedFile upload;
        const TDateTime now = TClock::NowUTC();
        upload.SetEventID(event->ID());
        upload.SetStudentID(QStringLiteral("student1"));
        upload.SetProtectedInfo(QStringLiteral("1234"));
        upload.SetFilename(QStringLiteral("My answer.pdf"));
        upload.SetFileData(MakeTestPdf(1, QStringLiteral("Answer")));
        upload.SetCreatedUTC(now);
        upload.SetCheckedOutUTC(now.AddMinutes(-25));
        upload.SetSubmitDueUTC(now.AddDays(7));
        TdlgPaymentReceipt_UploadFile uploaded;
        uploaded.Prepare(FConfig->Config(), *event, upload);
        Shoot(uploaded, QStringLiteral("receipt-upload"));
        uploaded.hide();
    }

    // Both download dialogs in both layouts, on the practice event with answers on time, late, a second copy
    // and one from a student who never got the question.
    void downloadFiles() {
        TdlgEventOpen open;
        QTimer::singleShot(20000, &open, &QDialog::reject);
        const TDO_Event *event = open.GetEvent(FConfig->Config(), FCode, QStringLiteral("practice"));
        QVERIFY(event);
        // Due 20 minutes ago; every check-out set below is 50 minutes before that.
        const TDateTime due = TClock::NowUTC().AddMinutes(-20);
        // Two more students, one who has the question and one who has not; the others got it long ago.
        TDO_Event seeded(*event);
        for (const char *id : {"student4", "student5"}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromLatin1(id));
            seeded.Students().AddEntry(std::move(student));
        }
        // All students except student3 and student5 get a check-out; student4 is added and marked
        // checked out, student5 is added and left without one.
        for (const auto &student : seeded.Students().Entries())
            if (student->ID() != QLatin1String("student3") && student->ID() != QLatin1String("student5"))
                student->SetCheckedOutUTC(due.AddMinutes(-50));
        // Seeds the event again, this time with the two added students and their check-out times.
        QVERIFY(FService.SeedEvent(seeded));
        // Minutes are relative to the due time: -12 and -3 land on time, 7 and 95 land late; copy
        // 2 is student1's second upload.
        const struct {
            const char *Student, *Info;
            int Copy, Minutes;
            const char *Name;
        } answers[] = {{"student1", "1234", 1, -12, "Sky answer.pdf"},
                       {"student1", "1234", 2, 7, "Sky answer (corrected).pdf"},
                       {"student2", "8812", 1, -3, "blue-sky.docx"},
                       {"student3", "5150", 1, 95, "answer.txt"}};
        for (const auto &a : answers) {
            TDO_UploadedFile upload;
            upload.SetEventID(event->ID());
            upload.SetStudentID(QString::fromLatin1(a.Student));
            upload.SetProtectedInfo(QString::fromLatin1(a.Info));
            upload.SetCopyNumber(a.Copy);
            upload.SetFilename(QString::fromLatin1(a.Name));
            upload.SetFileData("answer");
            upload.SetSubmitDueUTC(due);
            upload.SetCreatedUTC(due.AddMinutes(a.Minutes));
            // student3 gets an empty TDateTime, as a student who never got the question.
            upload.SetCheckedOutUTC(QByteArray(a.Student) == "student3" ? TDateTime() : due.AddMinutes(-50));
            QVERIFY(FService.SeedUpload(*event, upload));
        }
        TdlgEventOpen openList;
        QTimer::singleShot(20000, &openList, &QDialog::reject);
        // A second open dialog fetches the event again, now with the uploads that were just
        // seeded.
        const TDO_Event_WithUploadedList *listed =
            openList.GetEvent_WithUploadList(FConfig->Config(), FCode, QStringLiteral("practice"));
        QVERIFY(listed);

        TdlgEventFiles files;
        files.Prepare(FConfig->Config(), *listed);
        // The late check runs before the shot, so late answers are marked in the picture.
        files.actCheckLateExecute();
        Shoot(files, QStringLiteral("event-files"));
        files.SetAccommMode(TdlgEventFiles::amShow);
        files.resize(1240, files.height());
        Shoot(files, QStringLiteral("event-files-accommodations"));
        files.hide();

        TdlgEventFiles_Students students;
        // The last argument picks the layout: false for the plain activity list, true for the one
        // with accommodations.
        students.Prepare(FConfig->Config(), *listed, false);
        Shoot(students, QStringLiteral("student-activity"));
        students.hide();
        TdlgEventFiles_Students wide;
        wide.Prepare(FConfig->Config(), *listed, true);
        Shoot(wide, QStringLiteral("student-activity-accommodations"));
        wide.hide();
    }
};

// QTEST_MAIN builds the application and runs every private slot in order, between initTestCase and
// cleanupTestCase.
QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
