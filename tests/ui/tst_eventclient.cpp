// The student's event window end to end against the local service: entry, password retry, question viewer,
// waiting and closed events, the answer-file limit, upload and receipt, and the close guard.
#include "TFaultProxy.h"
#include "TScriptedUi.h"
#include "TServiceFixture.h"
#include "TUiTestSupport.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "flow/TFlow_Upload.h"
#include "net/TAgent_Client_Base.h"
#include "net/TNetHTTPClient.h"
#include "ui/TQuietLabel.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgEventClient.h"
#include "ui/TdlgPasswordPrompt.h"
#include "ui/TdlgPaymentReceipt_UploadFile.h"
#include "ui/TframeEventClient.h"
#include "ui/TfrmDocumentViewer.h"
#include "util/TDateTime.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Upper bound in milliseconds for every wait on the service: request completions, startup checks,
// draining agents and the thread pool. A test that misses its signal fails after 20 seconds
// instead of hanging.
constexpr int RequestTimeout = 20000;
}

// Qt Test runs the private slots in declaration order. initTestCase runs once before them and
// cleanupTestCase once after, while init and cleanup wrap each test function. All tests share the
// one service process and the events seeded in initTestCase, so an event's stored uploads persist
// from test to test.
class tst_eventclient : public QObject {
    Q_OBJECT
private slots:
    // Skips every test when the service binary is absent, and fails when it cannot start.
    void initTestCase();
    void cleanupTestCase();
    // Gives each test a fresh scripted UI, so message and question counts start at zero.
    void init();
    // Fails the finished test on any recorded UI error and closes any document viewer it left
    // open.
    void cleanup();

    void typingRules();
    // Each _data slot makes Qt Test run the slot of the same name once per row added here.
    void returnPressesEnter_data();
    void returnPressesEnter();
    void helpPopups();
    void answerDueText_data();
    void answerDueText();
    void passwordRetryThenQuestion();
    void waitingAndClosedStates_data();
    void waitingAndClosedStates();
    void answerFileLimitUploadAndReceipt();
    void answerFileLimits_data();
    void answerFileLimits();
    void viewerFollowsTheHeldEvent();
    void busyCanBeCancelled();
    void keyboard();
    void answerFileChooserStartsInDocuments();
    void failedFetchOffersNoUpload();
    void failedUploadKeepsQuestionOffered();
    void uploadRepliesLost_data();
    void uploadRepliesLost();
    void unknownEventIsReported();
    void startupCheck();
    void startupCheckFailureCloses();
    void closingWhileQuestionOpenIsRefused();
    void destroyedDuringRequestIgnoresCompletion();
    void closedDuringAnswerFileReadIgnoresIt();

private:
    // Looks a descendant up by objectName and type and returns null when none matches. Callers
    // dereference the result directly, so the names used in this file must match the frame's
    // object names.
    template <class T> T *Child(QWidget *AParent, const char *AName) {
        return AParent->findChild<T *>(QLatin1String(AName));
    }
    // Runs AAction once on the first visible top-level window of type T, e.g. a modal prompt.
    template <class T> void WhenShown(std::function<void(T *)> AAction) {
        // The timer polls because a modal window runs its own event loop and the caller is blocked
        // inside it; timers keep firing in that nested loop. The timer is parented to the test
        // object, so it is freed with it even if no window ever appears.
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, AAction] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<T *>(widget);
                if (window && window->isVisible()) {
                    // Stopping and releasing the timer before running the action keeps a second
                    // tick from acting on the same window again while the action runs a nested
                    // loop (for example a click that shows another modal window).
                    timer->stop();
                    timer->deleteLater();
                    AAction(window);
                    return;
                }
            }
        });
        timer->start();
    }
    // Queues answers for password prompts that appear later; see the definition for how each
    // answer is used.
    void AnswerPasswordPrompts(const QStringList &APasswords);
    // Fills the entry fields and presses Enter; returns after the request's completion was handled.
    bool Enter(TframeEventClient &AFrame, const QString &ACode, const QString &AStudent, const QString &APin);
    // Counts are cumulative over the spy's life, so a caller waiting for its second request passes
    // 2, not 1.
    bool WaitFinished(QSignalSpy &ASpy, int ACount);
    // Writes ASize bytes of 'a' into the temporary folder and returns the path, or an empty string
    // if the file cannot be opened. QFile's WriteOnly truncates, so a name reused across data rows
    // gets the new row's size.
    QString WriteFile(const QString &AName, qint64 ASize);
    // Builds a seedable event; the default upload limit of 2048 KB is shown to the student as "2
    // MB".
    static TDO_Event MakeEvent(const QString &AID, TDateTime AStart, TDateTime AStop,
                               int AKilobyteLimit = 2048);
    // Confirms and closes the next upload receipt, keeping its summary lines.
    void CloseNextReceipt(QStringList *ALines = nullptr);

    // One service process for the whole run. initTestCase starts it, failedFetchOffersNoUpload
    // stops and restarts it, and cleanupTestCase stops it.
    TServiceFixture FService;
    // Holds the redirected home folder and the answer files the tests write. Everything is removed
    // when the test object goes away.
    std::unique_ptr<QTemporaryDir> FDir;
    // Client settings pointing at the service. Tests that need another address copy it. The tests
    // that change it in place put the address back or renew it.
    TDO_ClientConfig FConfig;
    // Reinstalled by init for each test. It records messages and questions and hands out answers
    // queued in advance for file choosers and yes/no questions.
    TScriptedUi *FUi = nullptr;
    // Window titles of the password prompts answered, in order; cleared by init.
    QStringList FPromptsAnswered;
    // The notice each answered prompt showed, in the same order as FPromptsAnswered.
    QStringList FPromptNotices;
    // The question document of each seeded event.
    QHash<QString, QByteArray> FQuestions;
};

// The event has a question PDF, an availability window from AStart to AStop, a deadline at AStop
// and two students. alice has no student password, so entering as her never prompts. bob has one,
// which drives the prompt tests.
TDO_Event tst_eventclient::MakeEvent(const QString &AID, TDateTime AStart, TDateTime AStop,
                                     int AKilobyteLimit) {
    TDO_Event event;
    event.SetID(AID);
    event.SetName(QStringLiteral("Event ") + AID);
    event.SetPassword(QStringLiteral("instructor-pw"));
    event.SetCreatedUTC(TClock::NowUTC());
    TDO_Event_Covid19 &settings = event.Covid19();
    // The question text contains the ID, so each event's document bytes differ, and
    // viewerFollowsTheHeldEvent can tell which question a viewer shows.
    settings.SetResourceFileData(MakeTestPdf(1, QStringLiteral("Question of ") + AID));
    // The lower-cased ID gives names like question-open01.pdf, which tests compare with the
    // viewer's file name and title.
    settings.SetResourceFilename(QStringLiteral("question-") + AID.toLower() + QStringLiteral(".pdf"));
    settings.SetResourceAllowSave(true);
    settings.SetAvailabilityStartUTC(AStart);
    settings.SetAvailabilityStopUTC(AStop);
    // The deadline equals the window's end, so the time left shown after entry counts down to
    // AStop.
    settings.SetSubmissionDeadlineUTC(AStop);
    // These extensions become the chooser filter "Document (*.pdf *.txt)" and the start of the
    // limits label.
    settings.SetUploadFileExtenstions({QStringLiteral(".pdf"), QStringLiteral(".txt")});
    // The limit is in kilobytes of 1024 bytes: 2048 is shown as "2 MB" and 1000 as "1,000 KB".
    settings.SetUploadKilobyteLimit(AKilobyteLimit);
    settings.SetUploadCountLimit(5);
    // An empty student password means no prompt; a non-empty one makes entry ask for it.
    for (const auto &[id, password] : {std::pair{"alice", ""}, std::pair{"bob", "secret"}}) {
        auto student = std::make_unique<TDO_Event_StudentEntry>();
        student->SetID(QLatin1String(id));
        student->SetPassword(QLatin1String(password));
        event.Students().AddEntry(std::move(student));
    }
    return event;
}

void tst_eventclient::initTestCase() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the config folder with its
    // "Your Uploads" copies and the Documents location land there rather than in the real home.
    // Dropping XDG_DOCUMENTS_DIR keeps an inherited value from moving Documents elsewhere.
    qputenv("HOME", (FDir->path() + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (FDir->path() + QStringLiteral("/home/.config")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    // QSKIP in initTestCase skips the whole test object rather than one function.
    if (TServiceFixture::ServiceExecutable().isEmpty())
        QSKIP("the local service was not built");
    QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
    FConfig.SetServerBaseURL(FService.BaseURL());
    FConfig.SetCustomerID(QStringLiteral("CUST-1"));

    // The service keeps real time, so the windows are placed around the real now.
    const TDateTime now = TClock::NowUTC();
    // OPEN01 opened an hour ago and closes two hours after seeding, so right after entry the time
    // left reads between "1 h 5x min" and "2 h 0 min".
    const TDO_Event first = MakeEvent(QStringLiteral("OPEN01"), now.AddMinutes(-60), now.AddMinutes(120));
    QVERIFY(FService.SeedEvent(first));
    // Kept so viewer tests can compare the bytes a viewer shows with the bytes seeded.
    FQuestions.insert(first.ID(), first.Covid19().ResourceFileData());
    // WAIT01 opens a day from now (the waiting state); SHUT01 closed a day ago (the closed state).
    QVERIFY(FService.SeedEvent(MakeEvent(QStringLiteral("WAIT01"), now.AddDays(1), now.AddDays(2))));
    QVERIFY(FService.SeedEvent(MakeEvent(QStringLiteral("SHUT01"), now.AddDays(-2), now.AddDays(-1))));
    const TDO_Event second = MakeEvent(QStringLiteral("OPEN02"), now.AddMinutes(-60), now.AddMinutes(120));
    QVERIFY(FService.SeedEvent(second));
    FQuestions.insert(second.ID(), second.Covid19().ResourceFileData());
    // LIMKB1 is open like OPEN01 but has a 1000 KB limit, which is not a whole number of
    // megabytes; only answerFileLimits uses it.
    QVERIFY(FService.SeedEvent(
        MakeEvent(QStringLiteral("LIMKB1"), now.AddMinutes(-60), now.AddMinutes(120), 1000)));
}

void tst_eventclient::cleanupTestCase() { FService.Stop(); }

void tst_eventclient::init() {
    // Install returns the scripted UI by reference; its address is kept for the assertions in each
    // test.
    FUi = &TScriptedUi::Install();
    FPromptsAnswered.clear();
    FPromptNotices.clear();
}

void tst_eventclient::cleanup() {
    // A failure here is reported against the test function that just ran.
    QVERIFY(FUi->Errors().isEmpty());
    SetUiServices(nullptr);
    // Viewers are top-level windows that outlive the frames of finished tests. Closing them keeps
    // the visible-viewer count in viewerFollowsTheHeldEvent from picking up leftovers.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDocumentViewer *>(widget))
            widget->close();
}

void tst_eventclient::AnswerPasswordPrompts(const QStringList &APasswords) {
    // Each prompt that appears takes the next answer; an empty answer cancels.
    auto answers = std::make_shared<QStringList>(APasswords);
    auto *timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [this, timer, answers] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *prompt = qobject_cast<TdlgPasswordPrompt *>(widget);
            // The "answered" property marks a prompt already handled: it stays visible until its
            // own loop ends, and without the mark the next 20 ms tick would answer it again.
            if (!prompt || !prompt->isVisible() || prompt->property("answered").toBool())
                continue;
            prompt->setProperty("answered", true);
            FPromptsAnswered << prompt->windowTitle();
            FPromptNotices << prompt->Notice();
            // Once the list is used up an empty password is taken, which cancels the prompt.
            const QString password = answers->isEmpty() ? QString() : answers->takeFirst();
            // The timer stops as soon as the last answer is taken, so later prompts wait for a new
            // call.
            if (answers->isEmpty()) {
                timer->stop();
                timer->deleteLater();
            }
            if (password.isEmpty()) {
                prompt->reject();
                return;
            }
            // A QVERIFY inside the lambda records the failure and returns from the lambda only;
            // the test goes on until its own checks fail.
            QVERIFY(!prompt->OKButton()->isEnabled());
            // The spaces around the password check that the prompt trims;
            // passwordRetryThenQuestion later finds the stored student password without them.
            prompt->EntryEdit()->setText(QStringLiteral("  ") + password + QStringLiteral(" "));
            QVERIFY(prompt->OKButton()->isEnabled());
            prompt->OKButton()->click();
            return;
        }
    });
    timer->start();
}

bool tst_eventclient::WaitFinished(QSignalSpy &ASpy, int ACount) {
    return QTest::qWaitFor([&] { return ASpy.count() >= ACount; }, RequestTimeout);
}

bool tst_eventclient::Enter(TframeEventClient &AFrame, const QString &ACode, const QString &AStudent,
                            const QString &APin) {
    // setText goes through the same field rules as typing; passwordRetryThenQuestion relies on
    // this for its code "open 01".
    Child<QLineEdit>(&AFrame, "edtEventCode")->setText(ACode);
    Child<QLineEdit>(&AFrame, "edtStudentID")->setText(AStudent);
    Child<QLineEdit>(&AFrame, "edtProtectedInfo")->setText(APin);
    auto *enter = Child<QPushButton>(&AFrame, "btnEnter");
    // A disabled Enter means a field was rejected or left empty. Returning false here makes the
    // caller fail at once instead of waiting RequestTimeout.
    if (!enter->isEnabled())
        return false;
    // The spy is made before the click, so a completion signalled during the click is still
    // counted.
    QSignalSpy finished(&AFrame, &TframeEventClient::RequestFinished);
    enter->click();
    return WaitFinished(finished, 1);
}

QString tst_eventclient::WriteFile(const QString &AName, qint64 ASize) {
    const QString path = FDir->filePath(AName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // All bytes are 'a', so the expected SHA-256 in answerFileLimitUploadAndReceipt can be
    // computed from QByteArray(size, 'a') without reading the file.
    file.write(QByteArray(ASize, 'a'));
    return path;
}

void tst_eventclient::typingRules() {
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *code = Child<QLineEdit>(&frame, "edtEventCode");
    auto *student = Child<QLineEdit>(&frame, "edtStudentID");
    auto *pin = Child<QLineEdit>(&frame, "edtProtectedInfo");
    auto *enter = Child<QPushButton>(&frame, "btnEnter");
    QVERIFY(!enter->isEnabled());

    code->setFocus();
    // Typed "abc 1-23" is upper-cased with the space and the dash dropped, giving "ABC123".
    QTest::keyClicks(code, QStringLiteral("abc 1-23"));
    QCOMPARE(code->text(), QStringLiteral("ABC123"));
    QVERIFY(!enter->isEnabled());
    student->setFocus(); // leaving the field shows the grouped form
    // The six characters are grouped three and three once focus leaves; OPEN01 shows as "OPE N01"
    // in the same way.
    QCOMPARE(code->text(), QStringLiteral("ABC 123"));

    QTest::keyClicks(student, QStringLiteral(" Jane Doe "));
    // Spaces are dropped from the student ID, but its case is kept.
    QCOMPARE(student->text(), QStringLiteral("JaneDoe"));
    QVERIFY(!enter->isEnabled());

    QTest::keyClicks(pin, QStringLiteral("1a2 3456"));
    // Only digits are kept, and at most four: "1a2 3456" yields 1, 2, 3, 4 and the rest is
    // refused.
    QCOMPARE(pin->text(), QStringLiteral("1234"));
    // Enter becomes usable only now, with all three fields filled.
    QVERIFY(enter->isEnabled());
    QVERIFY(!pin->placeholderText().isEmpty());

    pin->clear();
    QVERIFY(!enter->isEnabled());
    QTest::keyClicks(pin, QStringLiteral("   "));
    // A field with only spaces counts as empty.
    QVERIFY(!enter->isEnabled());
}

void tst_eventclient::returnPressesEnter_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("event code") << QStringLiteral("edtEventCode");
    QTest::newRow("student id") << QStringLiteral("edtStudentID");
    QTest::newRow("disambiguator") << QStringLiteral("edtProtectedInfo");
}

// Return in any entry field acts as the Enter button, but only when all three fields are filled.
void tst_eventclient::returnPressesEnter() {
    QFETCH(QString, field);
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *edit = frame.findChild<QLineEdit *>(field);
    QVERIFY(edit);

    // Nothing is sent while a field is still empty.
    Child<QLineEdit>(&frame, "edtEventCode")->setText(QStringLiteral("OPEN01"));
    Child<QLineEdit>(&frame, "edtStudentID")->setText(QStringLiteral("alice"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // No request started, because the PIN field is still empty.
    QVERIFY(!frame.IsBusy());

    Child<QLineEdit>(&frame, "edtProtectedInfo")->setText(QStringLiteral("1234"));
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Busy is checked right after the key press, before the reply, so the request runs
    // asynchronously.
    QVERIFY(frame.IsBusy());
    QVERIFY(WaitFinished(finished, 1));
    QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
    QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
}

void tst_eventclient::helpPopups() {
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    for (const auto &[button, text] :
         {std::pair{"btnHelpStudentID", TframeEventClient::Text_HelpStudentID()},
          std::pair{"btnHelpProtectedInfo", TframeEventClient::Text_HelpProtectedInfo()}}) {
        Child<QPushButton>(&frame, button)->click();
        // The popup is a child of the frame; a QPointer lets the test see when it is deleted.
        QPointer<TEventClientHelpPopup> popup = frame.findChild<TEventClientHelpPopup *>();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text(), text);
        QTest::mouseClick(popup, Qt::LeftButton);
        // QTRY_VERIFY allows for the popup being deleted after the click returns rather than
        // during it.
        QTRY_VERIFY(!popup);
    }
    QVERIFY(TframeEventClient::Text_HelpStudentID().startsWith(QStringLiteral("This could be your name")));
}

void tst_eventclient::answerDueText_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("withDeadline");
    QTest::addColumn<bool>("expectDeadline");
    QTest::addColumn<int>("extraTime");
    QTest::addColumn<QString>("fallback");
    // Columns: duration limit in minutes (0 in the first rows), whether a deadline is set, whether
    // the deadline text is expected, extra minutes for the student, and the expected text
    // otherwise (empty in the first two rows).
    QTest::newRow("after stop, deadline") << 0 << true << true << 0 << QString();
    QTest::newRow("after stop, none") << 0 << false << false << 0 << QString();
    QTest::newRow("duration, deadline known") << 90 << true << true << 0 << QString();
    QTest::newRow("duration, not started")
        << 90 << false << false << 0 << QStringLiteral("90 minutes after getting question");
    // The extra time adds to the duration: 60 + 30 gives "90 minutes".
    QTest::newRow("duration with extra time, not started")
        << 60 << false << false << 30 << QStringLiteral("90 minutes after getting question");
}

void tst_eventclient::answerDueText() {
    QFETCH(int, duration);
    QFETCH(bool, withDeadline);
    QFETCH(bool, expectDeadline);
    QFETCH(int, extraTime);
    QFETCH(QString, fallback);
    TDO_Event event;
    event.Covid19().SetDurationLimit_InMinutes(duration);
    // A held event carries the student's own entry only.
    auto own = std::make_unique<TDO_Event_StudentEntry>();
    own->SetID(QStringLiteral("bea"));
    own->SetAccomodation_Time_InMinutes(extraTime);
    event.Students().AddEntry(std::move(own));
    // The deadline is 18:05 UTC; in Berlin summer time (UTC plus two hours) that is 20:05, the
    // time in the expected text.
    const TDateTime deadline = TDateTime::Encode(2024, 7, 4, 18, 5);
    if (withDeadline)
        event.Covid19().SetSubmissionDeadlineUTC(deadline);
    // The clock is fixed before the deadline. It is reset before comparing, so a failing QCOMPARE
    // does not leave it fixed for the next row.
    TClock::SetFixedUTC(TDateTime::Encode(2024, 6, 1, 12));
    const QString text = TframeEventClient::AnswerDueText(event);
    TClock::Reset();
    if (expectDeadline) {
        QCOMPARE(text, QStringLiteral("4 Jul 2024 20:05:00 CEST")); // Berlin time, the C locale's short form
    } else {
        QCOMPARE(text, fallback);
    }
}

void tst_eventclient::passwordRetryThenQuestion() {
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();

    // Cancelled prompt: the refusal is reported.
    AnswerPasswordPrompts({QString()});
    // The code is given in lower case with a space; further down the field shows it normalized and
    // grouped as "OPE N01".
    QVERIFY(Enter(frame, QStringLiteral("open 01"), QStringLiteral("bob"), QStringLiteral("1234")));
    // bob has a student password, so one prompt appears; the empty answer cancels it.
    QCOMPARE(FPromptsAnswered, QStringList{QStringLiteral("Enter Password")});
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(),
             QStringLiteral("A password is required to access this event."));
    QVERIFY(FUi->Messages().first().Text.contains(QStringLiteral("A student password is required")));
    QVERIFY(!frame.IsEventHeld());
    // Clears the UI records so the next part's message checks count from zero.
    FUi->ClearRecords();

    // A wrong password asks again; the right one opens the event.
    AnswerPasswordPrompts({QStringLiteral("nope"), QStringLiteral("secret")});
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    // The fields keep their content after the refusal, so the Enter button can be pressed again
    // directly.
    Child<QPushButton>(&frame, "btnEnter")->click();
    QVERIFY(WaitFinished(finished, 1));
    // Three prompts in all: the cancelled one from above, then the refused one and the accepted
    // one.
    QCOMPARE(FPromptsAnswered.size(), 3);
    // Only the prompt that follows a refused password says so.
    QCOMPARE(FPromptNotices, (QStringList{QString(), QString(),
                                          QStringLiteral("The password was not accepted. Try again.")}));
    QVERIFY(FUi->Messages().isEmpty());
    QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
    // The stored password has no spaces, although the prompt was filled with spaces around it.
    QCOMPARE(frame.StudentPassword(), QStringLiteral("secret"));
    QCOMPARE(Child<QLabel>(&frame, "lblEventNameValue")->text(), QStringLiteral("Event OPEN01"));
    // The answer-file limits are there before a file is chosen (a list no choice names is spelled out).
    QCOMPARE(Child<QLabel>(&frame, "lblUploadLimitsValue")->text(),
             QStringLiteral(".pdf, .txt, up to 2 MB, 5 uploads allowed"));
    QCOMPARE(Child<QLabel>(&frame, "lblInstruction")->text(),
             QStringLiteral("Now write your answer. Return here to upload."));
    // Times carry their zone (the tests run in Berlin time).
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,2} \\S+ \\d{4} \\d\\d:\\d\\d:\\d\\d CES?T$"))
                 .match(Child<QLabel>(&frame, "lblQuestionOpenValue")->text())
                 .hasMatch(),
             qPrintable(Child<QLabel>(&frame, "lblQuestionOpenValue")->text()));
    // Below the deadline, the time left (the window closes in two hours).
    auto *timeLeft = Child<QLabel>(&frame, "lblTimeLeft");
    QVERIFY(timeLeft->isVisible());
    // The window ends 120 minutes after seeding, so depending on how long earlier tests ran the
    // text is "2 h 0 min" or "1 h 5x min".
    QVERIFY2(QRegularExpression(QStringLiteral("^due in (1 h 5\\d|2 h 0) min$"))
                 .match(timeLeft->text())
                 .hasMatch(),
             qPrintable(timeLeft->text()));
    // The line is spoken only as 30, 10 and 5 minutes left pass, not on each tick; a reader visiting it
    // reads the text now shown.
    {
        auto *timeLeftLabel = qobject_cast<TQuietLabel *>(timeLeft);
        QVERIFY(timeLeftLabel);
        QSignalSpy announced(timeLeftLabel, &TQuietLabel::Announced);
        auto *tick = frame.findChild<QTimer *>(QStringLiteral("tmrTimeLeft"));
        QVERIFY(tick && tick->isActive());
        const TDateTime due = TframeEventClient::DueUTC(frame.Event());
        // The guard resets the clock even when a QVERIFY in the loop returns early.
        const auto restore = qScopeGuard([] { TClock::Reset(); });
        // Seconds left at each simulated tick and the number of announcements expected so far.
        // Each threshold is announced once, when first passed: 31 min gives 0, 30 min less 10 s
        // gives 1, 10 min 5 s stays 1, 9 min 50 s gives 2 and 4 min 59 s gives 3.
        const struct {
            int SecsLeft;
            int Announced;
        } ticks[] = {{45 * 60, 0}, {31 * 60, 0},     {30 * 60 - 10, 1}, {29 * 60, 1},
                     {20 * 60, 1}, {10 * 60 + 5, 1}, {9 * 60 + 50, 2},  {9 * 60, 2},
                     {6 * 60, 2},  {4 * 60 + 59, 3}, {3 * 60, 3},       {60, 3}};
        for (const auto &t : ticks) {
            TClock::SetFixedUTC(due.AddSeconds(-t.SecsLeft));
            // Emits the timer's timeout by name, so the tick runs at once against the fixed clock
            // instead of waiting for a real interval.
            QMetaObject::invokeMethod(tick, "timeout");
            QVERIFY2(announced.count() == t.Announced, qPrintable(QString::number(t.SecsLeft)));
            QCOMPARE(QAccessible::queryAccessibleInterface(timeLeft)->text(QAccessible::Name),
                     timeLeft->text());
        }
        // The second announcement came at 9 min 50 s left and reads "10 min", so partial minutes
        // are shown rounded up.
        QCOMPARE(announced.at(1).at(0).toString(), QStringLiteral("due in 10 min"));
    }
    auto *get = Child<QPushButton>(&frame, "btnGetQuestion");
    QVERIFY(get->isVisible() && get->isEnabled());
    QCOMPARE(get->text(), QStringLiteral("Get Question"));
    // Blue behind the button marks it as available; the closed state expects the disabled colour
    // instead.
    QCOMPARE(get->parentWidget()->palette().color(QPalette::Window), TUiStyle::Color(TUiColor::ActionBlue));
    // The entry fields are locked while an event is held.
    QVERIFY(!Child<QLineEdit>(&frame, "edtEventCode")->isEnabled());
    QCOMPARE(Child<QLineEdit>(&frame, "edtEventCode")->text(), QStringLiteral("OPE N01"));
    QVERIFY(!frame.IsQuestionDocumentHeld()); // the first fetch leaves the document out

    // Get Question uses the remembered password without asking again and opens the viewer.
    get->click();
    QVERIFY(frame.IsBusy());
    // The spy also counted the entry request, so the question fetch is the second completion.
    QVERIFY(WaitFinished(finished, 2));
    // Still three prompts: the fetch used the remembered password.
    QCOMPARE(FPromptsAnswered.size(), 3);
    QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
    QPointer<TfrmDocumentViewer> viewer = frame.DocumentViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // The file name comes from MakeEvent, with the lower-cased ID.
    QCOMPARE(viewer->Filename(), QStringLiteral("question-open01.pdf"));
    QVERIFY(viewer->AllowSave());
    QVERIFY(frame.IsDocumentViewerOpen());

    // A second press brings the same window forward, with no request.
    get->click();
    // Not busy right after the click, so no request was started.
    QVERIFY(!frame.IsBusy());
    QCOMPARE(frame.DocumentViewer(), viewer.data());

    // Once closed, a press opens a new viewer from the held document, still with no request.
    viewer->close();
    // QTRY_VERIFY allows for the viewer being deleted after close returns.
    QTRY_VERIFY(!viewer);
    QVERIFY(!frame.IsDocumentViewerOpen());
    get->click();
    QVERIFY(!frame.IsBusy());
    QVERIFY(frame.DocumentViewer());
    QVERIFY(frame.DocumentViewer()->isVisible());
    // Still two completions: neither reopening sent a request.
    QCOMPARE(finished.count(), 2);
}

void tst_eventclient::waitingAndClosedStates_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("uploadShown");
    QTest::addColumn<QString>("getQuestion");
    // Columns: the event code, the expected view state, the instruction text, whether upload is
    // shown, and the Get Question text, where an empty string means the button is hidden.
    QTest::newRow("before the window")
        << QStringLiteral("WAIT01") << int(TframeEventClient::vsWaiting)
        << QStringLiteral("Return when this event is available.") << false << QString();
    // A closed event still offers upload, and shows Get Question disabled as "Question
    // Unavailable".
    QTest::newRow("after the window") << QStringLiteral("SHUT01") << int(TframeEventClient::vsClosed)
                                      << QStringLiteral("Now write your answer. Return here to upload.")
                                      << true << QStringLiteral("Question Unavailable");
}

void tst_eventclient::waitingAndClosedStates() {
    QFETCH(QString, code);
    QFETCH(int, state);
    QFETCH(QString, instruction);
    QFETCH(bool, uploadShown);
    QFETCH(QString, getQuestion);
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    // alice has no student password, so no prompt appears.
    QVERIFY(Enter(frame, code, QStringLiteral("alice"), QStringLiteral("1234")));
    QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
    QCOMPARE(int(frame.ViewState()), state);
    QCOMPARE(Child<QLabel>(&frame, "lblInstruction")->text(), instruction);
    QVERIFY(Child<QWidget>(&frame, "pnlDetails")->isVisible());
    QCOMPARE(Child<QWidget>(&frame, "pnlAnswerFile")->isVisible(), uploadShown);
    QCOMPARE(Child<QPushButton>(&frame, "btnUploadAnswer")->isVisible(), uploadShown);
    auto *get = Child<QPushButton>(&frame, "btnGetQuestion");
    QCOMPARE(get->isVisible(), !getQuestion.isEmpty());
    if (!getQuestion.isEmpty()) {
        QCOMPARE(get->text(), getQuestion);
        QVERIFY(!get->isEnabled());
        QCOMPARE(get->parentWidget()->palette().color(QPalette::Window),
                 TUiStyle::Color(TUiColor::ActionDisabled));
    }
    // Entry stays locked in both states, just as when the event is open.
    QVERIFY(!Child<QLineEdit>(&frame, "edtStudentID")->isEnabled());
    QVERIFY(!Child<QPushButton>(&frame, "btnEnter")->isEnabled());
}

void tst_eventclient::answerFileLimitUploadAndReceipt() {
    // OPEN01's own limit, 2048 KB.
    const qint64 limit = 2048 * 1024;
    // exact is 2,097,152 bytes and over is 2,097,153.
    const QString exact = WriteFile(QStringLiteral("exact.pdf"), limit);
    const QString over = WriteFile(QStringLiteral("over.pdf"), limit + 1);
    QVERIFY(!exact.isEmpty() && !over.isEmpty());

    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    // The PIN 4711 reappears in the receipt's exam ID and in the stored file names.
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("4711")));
    QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
    auto *upload = Child<QPushButton>(&frame, "btnUploadAnswer");
    auto *label = Child<QLabel>(&frame, "lblAnswerFile");
    auto *answer = Child<QLineEdit>(&frame, "edtAnswerFile");
    QVERIFY(upload->isVisible());
    // Upload stays disabled until a file is chosen.
    QVERIFY(!upload->isEnabled());

    // One byte too many: offered after choosing, refused when pressed, with no request.
    FUi->QueueOpenFileName(over);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
    QCOMPARE(FUi->Questions().last().Title, QStringLiteral("Select File to Upload"));
    QCOMPARE(FUi->Questions().last().Filter, QStringLiteral("Document (*.pdf *.txt)"));
    QCOMPARE(answer->text(), over);
    // Choosing checks nothing about size; the limit is applied when Upload is pressed.
    QVERIFY(upload->isEnabled());
    upload->click();
    QVERIFY(!frame.IsBusy());
    QVERIFY(!upload->isEnabled());
    // 2,097,153 bytes divided by 1024 is just over 2048, shown as 2,049 KB, so the label rounds
    // up.
    QCOMPARE(label->text(), QStringLiteral("Maximum 2 MB; this file is 2,049 KB"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xCC, 0x00, 0x00));

    // Exactly the limit goes through; the receipt shows what the service stored.
    FUi->QueueOpenFileName(exact);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
    // Choosing a new file resets the label's text and its colour.
    QCOMPARE(label->text(), QStringLiteral("Answer file"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(upload->isEnabled());

    QStringList receiptLines;
    QString receiptUrl;
    // The handler is set before the click, because the receipt appears modally while the upload
    // completes and only the polling timer can reach it then.
    WhenShown<TdlgPaymentReceipt_UploadFile>([&](TdlgPaymentReceipt_UploadFile *AReceipt) {
        receiptLines = AReceipt->SavedLines();
        receiptUrl = AReceipt->ReceiptUrl();
        AReceipt->close(); // refused until confirmed
        // If the unconfirmed close were accepted, the test skips confirming and the checks below
        // then fail on what was recorded.
        if (!AReceipt->isVisible())
            return;
        AReceipt->ConfirmBox()->setChecked(true);
        AReceipt->CloseButton()->click();
    });
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    upload->click();
    QVERIFY(frame.IsBusy());
    QVERIFY(WaitFinished(finished, 1));
    QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
    QCOMPARE(receiptLines.value(3), QStringLiteral("Exam ID: alice (4711)"));
    // Here KB counts 1000 bytes: 2,097,152 / 1000 gives 2097, while the limit label above divides
    // by 1024.
    QCOMPARE(receiptLines.value(4), QStringLiteral("File: exact.pdf (2097 KB)"));
    // The proof of what was sent: the SHA-256 of the file's bytes.
    const QByteArray sha =
        QCryptographicHash::hash(QByteArray(limit, 'a'), QCryptographicHash::Sha256).toHex();
    QVERIFY2(receiptLines.contains(QStringLiteral("SHA-256: ") + QString::fromLatin1(sha)),
             qPrintable(receiptLines.join(u'|')));
    // The receipt address is percent-encoded: spaces become %20 and the parentheses %28 and %29.
    QVERIFY(receiptUrl.contains(QStringLiteral("Your%20Uploads/OPEN01_alice%20%284711%29-Receipt.htm")));
    // A text copy of the receipt is kept under the config folder, which initTestCase placed inside
    // the temporary home.
    QVERIFY(QFile::exists(TDO_ClientConfig::ConfigFolder() +
                          QStringLiteral("Your Uploads/OPEN01_alice (4711).txt")));

    // Back to the entry state with every field empty.
    QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
    QVERIFY(!frame.IsEventHeld());
    for (const char *name : {"edtEventCode", "edtStudentID", "edtProtectedInfo", "edtAnswerFile"})
        QVERIFY2(Child<QLineEdit>(&frame, name)->text().isEmpty(), name);
    QVERIFY(Child<QLineEdit>(&frame, "edtStudentID")->isEnabled());
    QVERIFY(!Child<QWidget>(&frame, "pnlDetails")->isVisible());
    // The upload button is hidden again along with the details panel.
    QVERIFY(!upload->isVisible());
}

void tst_eventclient::CloseNextReceipt(QStringList *ALines) {
    // Must be called before the click that leads to the receipt, since it only arms a poll for the
    // next receipt window.
    WhenShown<TdlgPaymentReceipt_UploadFile>([ALines](TdlgPaymentReceipt_UploadFile *AReceipt) {
        if (ALines)
            *ALines = AReceipt->SavedLines();
        AReceipt->ConfirmBox()->setChecked(true);
        AReceipt->CloseButton()->click();
    });
}

void tst_eventclient::answerFileLimits_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("label");   // red label when refused before sending, else empty
    QTest::addColumn<QString>("refusal"); // the service's reason when it refuses, else empty
    // The event's own limit is the smaller one: refused here, before sending, with the same kilobyte the
    // service counts; exactly the limit is accepted by both.
    QTest::newRow("event limit, one byte over")
        << QStringLiteral("LIMKB1") << 1000 * 1024 + 1
        << QStringLiteral("Maximum 1,000 KB; this file is 1,001 KB") << QString();
    QTest::newRow("event limit, exact") << QStringLiteral("LIMKB1") << 1000 * 1024 << QString() << QString();
    // 2048 KB is a whole number of megabytes, so the label says "2 MB".
    QTest::newRow("event limit in whole MB, one byte over")
        << QStringLiteral("OPEN01") << 2048 * 1024 + 1
        << QStringLiteral("Maximum 2 MB; this file is 2,049 KB") << QString();
    // An empty file passes the size check and is refused by the service with the given reason.
    QTest::newRow("empty file") << QStringLiteral("OPEN01") << 0 << QString()
                                << QStringLiteral("The answer file is empty");
}

void tst_eventclient::answerFileLimits() {
    QFETCH(QString, code);
    QFETCH(int, size);
    QFETCH(QString, label);
    QFETCH(QString, refusal);
    // The .txt extension is allowed by MakeEvent. The same name is rewritten with this row's size
    // each time.
    const QString path = WriteFile(QStringLiteral("limit.txt"), size);
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(Enter(frame, code, QStringLiteral("alice"), QStringLiteral("2222")));
    QVERIFY(frame.IsEventHeld());
    FUi->QueueOpenFileName(path);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
    auto *upload = Child<QPushButton>(&frame, "btnUploadAnswer");
    // Enabled whatever the size, because limits are checked only on pressing Upload.
    QVERIFY(upload->isEnabled());

    QStringList receipt;
    // A receipt appears only when neither the client nor the service refuses.
    if (label.isEmpty() && refusal.isEmpty())
        CloseNextReceipt(&receipt);
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    upload->click();
    if (!label.isEmpty()) {
        QVERIFY(!frame.IsBusy());
        QCOMPARE(Child<QLabel>(&frame, "lblAnswerFile")->text(), label);
        QVERIFY(!upload->isEnabled());
        // No agent is running, so the refusal happened before any request was started.
        QCOMPARE(TAgent_Client_Base::RunningCount(), 0);
        QVERIFY(FUi->Messages().isEmpty());
        return;
    }
    QVERIFY(WaitFinished(finished, 1));
    if (refusal.isEmpty()) {
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QVERIFY(!receipt.isEmpty());
        QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
    } else {
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to upload file."));
        QVERIFY2(FUi->Messages().first().Text.contains(refusal), qPrintable(FUi->Messages().first().Text));
    }
}

void tst_eventclient::viewerFollowsTheHeldEvent() {
    // Two events one after the other with the first question's viewer left open: each "Get Question"
    // shows the held event's question, and the close guard sees the viewer left open.
    const QString answerPath = WriteFile(QStringLiteral("viewer.txt"), 10);
    // The dialog form runs a startup check; its frame is used only after CheckFinished.
    TdlgEventClient dlg(FConfig);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    TframeEventClient &frame = *dlg.Frame();
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    int expected = 0;
    QPointer<TfrmDocumentViewer> first;
    for (const QString &code : {QStringLiteral("OPEN01"), QStringLiteral("OPEN02")}) {
        QVERIFY(Enter(frame, code, QStringLiteral("alice"), QStringLiteral("5151")));
        // The spy counts the entries too: after the first Enter it is 1, the question makes 2 and
        // the upload 3; the second event's Enter makes 4, and so on.
        expected = finished.count();
        Child<QPushButton>(&frame, "btnGetQuestion")->click();
        QVERIFY(WaitFinished(finished, expected + 1));
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        TfrmDocumentViewer *viewer = frame.DocumentViewer();
        QVERIFY(viewer && viewer->isVisible());
        // The viewer holds exactly the bytes seeded for this event, not the previous event's
        // question.
        QCOMPARE(viewer->Document(), FQuestions.value(code));
        QCOMPARE(viewer->windowTitle(),
                 QStringLiteral("Document Viewer - question-") + code.toLower() + QStringLiteral(".pdf"));
        // Remembers the first event's viewer; at the end the frame must still be using that same
        // window.
        if (!first)
            first = viewer;
        // No second window: the one left open now shows this event's question.
        int viewers = 0;
        // Counts visible viewers across all top-level windows; cleanup closing old viewers keeps
        // this count to this test.
        for (QWidget *widget : QApplication::topLevelWidgets())
            viewers += qobject_cast<TfrmDocumentViewer *>(widget) && widget->isVisible() ? 1 : 0;
        QCOMPARE(viewers, 1);

        // Upload, confirm the receipt: back in the entry state with the viewer still open.
        FUi->QueueOpenFileName(answerPath);
        Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
        CloseNextReceipt();
        Child<QPushButton>(&frame, "btnUploadAnswer")->click();
        QVERIFY(WaitFinished(finished, expected + 2));
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
        // The viewer survives the upload and the return to the entry state.
        QVERIFY(viewer->isVisible());
        QVERIFY(frame.IsDocumentViewerOpen());
    }
    QCOMPARE(frame.DocumentViewer(), first.data());

    // The open viewer blocks closing and is reported; once it is gone, the next close goes
    // through.
    dlg.close();
    QVERIFY(dlg.isVisible());
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().Text, QStringLiteral("Question document is open."));
    FUi->ClearRecords();
    first->close();
    QTRY_VERIFY(!first);
    dlg.close();
    QVERIFY(!dlg.isVisible());
}

void tst_eventclient::busyCanBeCancelled() {
    // A service that accepts the connection and never answers keeps the request running.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TDO_ClientConfig config(FConfig);
    // https to a plain TCP listener: the connection is accepted but the TLS handshake is never
    // answered, so the request stays pending.
    config.SetServerBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    TframeEventClient frame;
    frame.Perform(config);
    frame.show();
    Child<QLineEdit>(&frame, "edtEventCode")->setText(QStringLiteral("OPEN01"));
    Child<QLineEdit>(&frame, "edtStudentID")->setText(QStringLiteral("alice"));
    Child<QLineEdit>(&frame, "edtProtectedInfo")->setText(QStringLiteral("1234"));
    Child<QPushButton>(&frame, "btnEnter")->click();
    QVERIFY(frame.IsBusy());
    QVERIFY(Child<QWidget>(&frame, "busyIndicator")->isVisible());
    QCOMPARE(Child<QLabel>(&frame, "lblBusy")->text(), QStringLiteral("Connecting..."));
    auto *cancel = Child<QPushButton>(&frame, "btnCancelRequest");
    QVERIFY(cancel->isVisible() && cancel->isEnabled());

    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    // Cancel completes at once: the spy shows one completion without any waiting.
    cancel->click();
    QVERIFY(!frame.IsBusy());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!Child<QWidget>(&frame, "pnlBusy")->isVisible());
    QVERIFY(Child<QPushButton>(&frame, "btnEnter")->isEnabled());
    QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
    QVERIFY(FUi->Messages().isEmpty());
    silent.close(); // the abandoned request fails unnoticed
    // The abandoned agent still winds down; the running count dropping to zero shows it ended.
    QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, RequestTimeout);
    // Still one completion and no message: the late failure reached neither the frame nor the
    // user.
    QCOMPARE(finished.count(), 1);
    QVERIFY(FUi->Messages().isEmpty());

    // Left to run, a request that gets no answer ends with its time-out in seconds.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    config.SetServerBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    const int connectMsec = TNetHTTPClient::DefaultConnectTimeout();
    const int transferMsec = TNetHTTPClient::DefaultTransferTimeout();
    // Only the connect time-out is shortened, to 1500 ms, so the wait stays well within
    // RequestTimeout.
    TNetHTTPClient::SetDefaultTimeouts(1500, transferMsec);
    Child<QPushButton>(&frame, "btnEnter")->click();
    const bool ended = WaitFinished(finished, 2);
    // The defaults are restored before QVERIFY, so a failed wait does not leave the short time-out
    // for later tests.
    TNetHTTPClient::SetDefaultTimeouts(connectMsec, transferMsec);
    QVERIFY(ended);
    QCOMPARE(FUi->Messages().size(), 1);
    // 1500 ms is reported as "1.5 seconds".
    QVERIFY2(FUi->Messages().first().Text.contains(QStringLiteral("timed out after 1.5 seconds")),
             qPrintable(FUi->Messages().first().Text));
    FUi->ClearRecords();
}

void tst_eventclient::keyboard() {
    TdlgEventClient dlg(FConfig);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    TframeEventClient &frame = *dlg.Frame();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    // After the fetch the focus is on "Get Question", and Return presses it.
    auto *get = Child<QPushButton>(&frame, "btnGetQuestion");
    // After entry the focus moves to Get Question, so Return fetches the question without a mouse.
    QCOMPARE(QApplication::focusWidget(), get);
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    QTest::keyClick(get, Qt::Key_Return);
    QVERIFY(frame.IsBusy());
    QVERIFY(WaitFinished(finished, 1));
    QVERIFY(frame.DocumentViewer());
    frame.DocumentViewer()->close();
    QTRY_VERIFY(!frame.DocumentViewer());
    // Closing the viewer may leave no active window, so the dialog is activated again before keys
    // are sent to it.
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    // Escape with an event held asks first; No keeps the window.
    FUi->QueueNo();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // Escape asks a question ending in "Proceed?"; No keeps the window, and Yes on the second
    // Escape closes it.
    QCOMPARE(FUi->Questions().size(), 1);
    QVERIFY(FUi->Questions().first().Text.endsWith(QStringLiteral("Proceed?")));
    FUi->QueueYes();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
}

void tst_eventclient::answerFileChooserStartsInDocuments() {
    // Clears the remembered folder so the first chooser starts in Documents; it is cleared again
    // at the end so later tests do not inherit this test's folder.
    TUiServices::ForgetChosenFolder();
    // Under the redirected HOME this is a folder inside the temporary directory; it is created so
    // the chooser has a real folder to start in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    auto *browse = Child<QPushButton>(&frame, "btnBrowseAnswerFile");
    const QString chosen = WriteFile(QStringLiteral("chosen.pdf"), 10);
    FUi->QueueOpenFileName(chosen);
    browse->click();
    // The scripted UI records the chooser's starting folder in the question's Text.
    QCOMPARE(FUi->Questions().last().Text, documents);
    // Then the folder last used.
    FUi->QueueOpenFileName(QString());
    browse->click();
    // After one choice the chooser starts in that file's folder, the temporary directory.
    QCOMPARE(FUi->Questions().last().Text, QFileInfo(chosen).absolutePath());
    TUiServices::ForgetChosenFolder();
}

void tst_eventclient::failedFetchOffersNoUpload() {
    const QString answerPath = WriteFile(QStringLiteral("small.pdf"), 100);
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    FUi->QueueOpenFileName(answerPath);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
    auto *upload = Child<QPushButton>(&frame, "btnUploadAnswer");
    QVERIFY(upload->isEnabled());

    // The service goes away: getting the question fails and the event is no longer held.
    FService.Stop();
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    Child<QPushButton>(&frame, "btnGetQuestion")->click();
    const bool done = WaitFinished(finished, 1);
    // Restart comes before the QVERIFYs, so a failed wait does not leave the service down for the
    // tests that follow.
    const bool restarted = FService.Restart();
    QVERIFY(done);
    QVERIFY2(restarted, qPrintable(FService.ErrorText()));
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to retrieve event."));
    // A failed fetch drops the held event, which hides both upload and Get Question.
    QVERIFY(FUi->Messages().first().Text.contains(QStringLiteral("Cannot reach server")));
    QVERIFY(!frame.IsEventHeld());
    QVERIFY(!upload->isVisible());
    QVERIFY(!upload->isEnabled());
    QVERIFY(!Child<QPushButton>(&frame, "btnGetQuestion")->isVisible());
    // Even pressed directly, nothing is sent.
    frame.btnUploadAnswerClick();
    QVERIFY(!frame.IsBusy());
    // The entry fields keep their content and can fetch again.
    QCOMPARE(Child<QLineEdit>(&frame, "edtStudentID")->text(), QStringLiteral("alice"));
    QVERIFY(Child<QPushButton>(&frame, "btnEnter")->isEnabled());
    // The restarted service keeps its data; its port may have changed.
    FConfig.SetServerBaseURL(FService.BaseURL());
}

void tst_eventclient::failedUploadKeepsQuestionOffered() {
    // The service refuses the extension; the view keeps its state, the chosen file and "Get Question".
    const QString answerPath = WriteFile(QStringLiteral("answer.exe"), 100);
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
    // No question document is held yet, and after the failed upload Get Question must still be
    // offered.
    QVERIFY(!frame.IsQuestionDocumentHeld());
    FUi->QueueOpenFileName(answerPath);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    Child<QPushButton>(&frame, "btnUploadAnswer")->click();
    QVERIFY(WaitFinished(finished, 1));
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to upload file."));
    QVERIFY(FUi->Messages().first().Text.endsWith(QStringLiteral("\nYour answer was NOT submitted.")));
    QCOMPARE(frame.ViewState(), TframeEventClient::vsOpen);
    QCOMPARE(Child<QLineEdit>(&frame, "edtAnswerFile")->text(), answerPath);
    // The chosen file stays selected and upload stays enabled, so the student can try again at
    // once.
    QVERIFY(Child<QPushButton>(&frame, "btnUploadAnswer")->isEnabled());
    auto *get = Child<QPushButton>(&frame, "btnGetQuestion");
    QVERIFY(get->isVisible());
    QVERIFY(get->isEnabled());
    QCOMPARE(get->parentWidget()->palette().color(QPalette::Window), TUiStyle::Color(TUiColor::ActionBlue));
}

void tst_eventclient::uploadRepliesLost_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("everyTryLost");
    // Each row seeds its own event, because with a count limit of 1 a second row sharing an event
    // would be refused.
    QTest::newRow("checking, then the receipt") << QStringLiteral("LOST01") << false;
    QTest::newRow("checking, NOT submitted, Try again, the receipt") << QStringLiteral("LOST02") << true;
}

void tst_eventclient::uploadRepliesLost() {
    QFETCH(QString, code);
    QFETCH(bool, everyTryLost);
    // One answer allowed: a second stored copy would be refused, so only the truth ends in a receipt.
    const TDateTime now = TClock::NowUTC();
    TDO_Event event = MakeEvent(code, now.AddMinutes(-60), now.AddMinutes(120));
    // Only one stored upload is allowed for this event.
    event.Covid19().SetUploadCountLimit(1);
    QVERIFY(FService.SeedEvent(event));
    const QString answerPath = WriteFile(QStringLiteral("lost.pdf"), 3000);
    // The proxy sits between the client and the service, drops replies on demand and records every
    // request it forwards.
    TFaultProxy proxy(FService);
    QVERIFY(proxy.Start());
    const QString serviceURL = FConfig.ServerBaseURL();
    FConfig.SetServerBaseURL(proxy.BaseURL());
    // The retry bounds are set for this test only; the guard below puts the defaults back.
    TFlowRetry::SetDefaultBounds({2, 20000, 50});
    // The guard restores the service address and the retry bounds even when a check returns early.
    auto restore = qScopeGuard([&] {
        FConfig.SetServerBaseURL(serviceURL);
        TFlowRetry::SetDefaultBounds({});
    });

    TdlgEventClient dlg(FConfig);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    TframeEventClient &frame = *dlg.Frame();
    QVERIFY(Enter(frame, code, QStringLiteral("alice"), QStringLiteral("1234")));
    FUi->QueueOpenFileName(answerPath);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();

    // Every send of the first try loses its reply (the network manager sends again by itself); with
    // everyTryLost the second try's as well.
    for (int i = 0; i < (everyTryLost ? 12 : 6); ++i)
        proxy.AddFault(TFaultProxy::fDropReply);
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    auto *busyText = Child<QLabel>(&frame, "lblBusy");
    // Without everyTryLost the check after the lost replies finds the stored answer, so the
    // receipt appears in the first round.
    if (!everyTryLost)
        CloseNextReceipt();
    Child<QPushButton>(&frame, "btnUploadAnswer")->click();
    // With the replies lost the frame cannot tell whether the answer arrived, and it shows the
    // checking text while it asks.
    QTRY_VERIFY_WITH_TIMEOUT(frame.IsAnswerUnconfirmed(), RequestTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(busyText->text(), TFlow_Upload::Text_Checking(), RequestTimeout);
    QVERIFY(busyText->isVisible());
    // Closing now is asked first; the student stays.
    FUi->QueueNo();
    dlg.close();
    QVERIFY(dlg.isVisible());
    // The question asked on closing is the one for an unconfirmed answer.
    QCOMPARE(FUi->Questions().last().Text, TframeEventClient::Text_CloseUnconfirmed());
    QVERIFY(WaitFinished(finished, 1));
    // The key identifies this upload; every send and the later Try again carry it, which is what
    // lets the service keep one copy.
    const QString key = frame.UploadFlow()->Key();

    if (everyTryLost) {
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to upload file."));
        QVERIFY(FUi->Messages().first().Text.endsWith(QStringLiteral("\nYour answer was NOT submitted.")));
        // The message states plainly that nothing was submitted, with no "may not".
        QVERIFY(!FUi->Messages().first().Text.contains(QStringLiteral("may not")));
        auto *tryAgain = Child<QPushButton>(&frame, "btnTryAgain");
        QVERIFY(tryAgain->isVisible());
        // Faults are cleared before Try again so the next send goes through and ends in the
        // receipt.
        proxy.ClearFaults();
        CloseNextReceipt();
        tryAgain->click();
        QVERIFY(WaitFinished(finished, 2));
        // Try again reuses the same flow key instead of starting a new upload.
        QCOMPARE(frame.UploadFlow()->Key(), key);
        // Still the one message from before: the retry added none.
        QCOMPARE(FUi->Messages().size(), 1);
    } else {
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
    }
    QCOMPARE(frame.UploadFlow()->State(), TFlow_Upload::usReceipt);
    QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
    QVERIFY(!Child<QPushButton>(&frame, "btnTryAgain")->isVisible());
    // Exactly one stored upload despite the repeated sends.
    QCOMPARE(FService.QueryInt("SELECT COUNT(*) FROM uploads WHERE event_code = ?", {code}), qint64(1));
    int uploads = 0;
    for (const TFaultProxy::TSeen &seen : proxy.Seen())
        if (seen.Path == "/v1/event/upload") {
            ++uploads;
            QCOMPARE(QString::fromLatin1(seen.Key), key);
        }
    // Upload sends seen by the proxy exceed 4, or 8 with every try lost, and all carry the same
    // key.
    QVERIFY(uploads > (everyTryLost ? 8 : 4));
    // Settled: the window closes without asking.
    const int asked = FUi->Questions().size();
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(FUi->Questions().size(), asked);
}

void tst_eventclient::unknownEventIsReported() {
    TframeEventClient frame;
    frame.Perform(FConfig);
    frame.show();
    QVERIFY(Enter(frame, QStringLiteral("NOSUCH"), QStringLiteral("alice"), QStringLiteral("1234")));
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to retrieve event."));
    // The message names the code that was entered.
    QVERIFY(FUi->Messages().first().Text.contains(QStringLiteral("NOSUCH")));
    QCOMPARE(frame.ViewState(), TframeEventClient::vsEntry);
    QVERIFY(!Child<QPushButton>(&frame, "btnUploadAnswer")->isVisible());
}

void tst_eventclient::startupCheck() {
    TdlgEventClient dlg(FConfig);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    // The frame stays hidden until the startup check finishes.
    QVERIFY(!dlg.Frame()->isVisible());
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    // CheckFinished carries whether the check passed, here true.
    QCOMPARE(checked.first().first().toBool(), true);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.Frame()->isVisible());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Event"));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblBanner"))->text(), QStringLiteral("Velmar"));
    QCOMPARE(dlg.Frame()->ViewState(), TframeEventClient::vsEntry);
    QVERIFY(FUi->Messages().isEmpty());
}

void tst_eventclient::startupCheckFailureCloses() {
    TDO_ClientConfig unreachable(FConfig);
    // Port 1 on the local machine is the address the check cannot reach here; the message below
    // reports that.
    unreachable.SetServerBaseURL(QStringLiteral("https://127.0.0.1:1"));
    TdlgEventClient dlg(unreachable);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    // A failed check makes the dialog hide itself and report once.
    QCOMPARE(checked.first().first().toBool(), false);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.CheckPassed());
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages().first().FirstLine(), QStringLiteral("Unable to retrieve fee information."));
    // The message's second line carries the reason.
    QVERIFY(FUi->Messages().first().Text.section(u'\n', 1).startsWith(QStringLiteral("Cannot reach server")));
}

void tst_eventclient::closingWhileQuestionOpenIsRefused() {
    TdlgEventClient dlg(FConfig);
    QSignalSpy checked(&dlg, &TdlgEventClient::CheckFinished);
    dlg.show();
    QVERIFY(checked.wait(RequestTimeout));
    TframeEventClient &frame = *dlg.Frame();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    Child<QPushButton>(&frame, "btnGetQuestion")->click();
    QVERIFY(WaitFinished(finished, 1));
    QVERIFY(frame.IsDocumentViewerOpen());

    dlg.close();
    QVERIFY(dlg.isVisible());
    // Escape in the student window (in the viewer it closes the viewer).
    QApplication::setActiveWindow(&dlg);
    QCOMPARE(QApplication::activeWindow(), &dlg);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // Two messages, one for each refused close: the close call and the Escape key.
    QCOMPARE(FUi->Messages().size(), 2);
    QCOMPARE(FUi->Messages().first().Text, QStringLiteral("Question document is open."));

    // With the viewer closed the guard has nothing left to refuse.
    frame.DocumentViewer()->close();
    dlg.close();
    QVERIFY(!dlg.isVisible());
}

void tst_eventclient::destroyedDuringRequestIgnoresCompletion() {
    auto dlg = std::make_unique<TdlgEventClient>(FConfig);
    QSignalSpy checked(dlg.get(), &TdlgEventClient::CheckFinished);
    dlg->show();
    QVERIFY(checked.wait(RequestTimeout));
    TframeEventClient &frame = *dlg->Frame();
    Child<QLineEdit>(&frame, "edtEventCode")->setText(QStringLiteral("OPEN01"));
    Child<QLineEdit>(&frame, "edtStudentID")->setText(QStringLiteral("alice"));
    Child<QLineEdit>(&frame, "edtProtectedInfo")->setText(QStringLiteral("1234"));
    Child<QPushButton>(&frame, "btnEnter")->click();
    QVERIFY(frame.IsBusy());
    dlg.reset(); // the running fetch is abandoned; its completion must reach nobody
    // Once no agent runs, a further 50 ms lets any queued completion arrive and show a message if
    // one leaked through.
    QVERIFY(QTest::qWaitFor([] { return TAgent_Client_Base::RunningCount() == 0; }, RequestTimeout));
    QTest::qWait(50);
    QVERIFY(FUi->Messages().isEmpty());
}

void tst_eventclient::closedDuringAnswerFileReadIgnoresIt() {
    // The pool is held up so that the window closes while the read is still due; when the read then runs,
    // its result must reach nobody: no upload, no message, no crash.
    const QString answerPath = WriteFile(QStringLiteral("late.pdf"), 100);
    auto dlg = std::make_unique<TdlgEventClient>(FConfig);
    QSignalSpy checked(dlg.get(), &TdlgEventClient::CheckFinished);
    dlg->show();
    QVERIFY(checked.wait(RequestTimeout));
    TframeEventClient &frame = *dlg->Frame();
    QVERIFY(Enter(frame, QStringLiteral("OPEN01"), QStringLiteral("alice"), QStringLiteral("1234")));
    FUi->QueueOpenFileName(answerPath);
    Child<QPushButton>(&frame, "btnBrowseAnswerFile")->click();

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread, the pool's only thread is held by the blocking task, so the answer-file
    // read queued by Upload cannot run yet.
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    QSemaphore blocked;
    pool->start([&] {
        blocked.release();
        gate.acquire();
    });
    // Waits until the blocking task is running, so the read is sure to queue behind it.
    blocked.acquire();
    QSignalSpy finished(&frame, &TframeEventClient::RequestFinished);
    Child<QPushButton>(&frame, "btnUploadAnswer")->click();
    QVERIFY(frame.IsBusy());
    // The dialog and its frame are destroyed while the read is still waiting in the pool.
    dlg.reset();

    // Lets the blocking task end so the held-up read runs now, after the window is gone.
    gate.release();
    QVERIFY(pool->waitForDone(RequestTimeout));
    // The old thread limit is restored for later tests.
    pool->setMaxThreadCount(threads);
    // Delivers any events the late read posted, so the checks below see their effect, if any.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(TAgent_Client_Base::RunningCount(), 0);
    QVERIFY(FUi->Messages().isEmpty());
}

// QTEST_MAIN provides main, creates the application object and runs every test slot of the class.
QTEST_MAIN(tst_eventclient)
#include "tst_eventclient.moc"
