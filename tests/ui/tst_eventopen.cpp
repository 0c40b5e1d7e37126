// The event open dialog against the local service: auto-open, the "Open" rule, typing, errors, cancelling.
#include "TScriptedUi.h"
#include "TServiceFixture.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TdlgEventOpen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

// Every test talks to one local service, started once with its demo event; only the error and
// upgrade tests build their own config to reach another address or another service.
class TestEventOpen : public QObject {
    Q_OBJECT
private:
    // Seeded and started once in initTestCase and shared by every test, so tests must leave it as
    // they found it.
    TServiceFixture FService;
    // Its server base URL points at FService only after FService has started; until then it holds
    // no usable address.
    TDO_ClientConfig FConfig;
    // The demo event's code in normalised form, taken from the seeding output; successful fetches
    // compare event->ID() against it.
    QString FCode;
    // Replaced in init before each test, so Messages() and the queued answers belong to the
    // running test only.
    TScriptedUi *FUi = nullptr;
    // The demo event's password; the error cases use other passwords to make the fetch fail.
    static constexpr auto Password = "practice";

    // Looks the child up by object name and returns null when it is missing; callers dereference
    // the result without checking, so a renamed widget fails the test with a crash.
    static QLineEdit *Edit(TdlgEventOpen &ADlg, const char *AName) {
        return ADlg.findChild<QLineEdit *>(AName);
    }
    static QPushButton *Button(TdlgEventOpen &ADlg, const char *AName) {
        return ADlg.findChild<QPushButton *>(AName);
    }

    // Types each character as a key press carrying it as text (keyClicks takes ASCII only).
    static void Type(QWidget *AWidget, const QString &AText) {
        // Each character becomes one press and release pair, so the field's filter sees exactly
        // one insertion per character.
        for (QChar c : AText) {
            // The key code only separates letters and digits from everything else; the event text
            // carries the real character. For "ab-1 c", 'a', 'b', '1' and 'c' go out as Key_A,
            // while '-' and the blank go out as Key_Minus.
            QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() ? Qt::Key_A : Qt::Key_Minus,
                            Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(AWidget, &press);
            // The release repeats the press's key and text so each press is paired with its
            // release.
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(AWidget, &release);
        }
    }

private slots:
    // Seeding happens before the service starts; the code is read from the seeding report, where
    // the regex takes capitals, digits and blanks after "demo event code: ".
    void initTestCase() {
        const QString seeded = FService.SeedDemo();
        const auto match = QRegularExpression(QStringLiteral("demo event code: ([A-Z0-9 ]+)")).match(seeded);
        QVERIFY2(match.hasMatch(), qPrintable(seeded));
        FCode = TDO_Event::NormalizeID(match.captured(1));
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        // Set only after Start succeeded, since BaseURL is the address of the running service.
        FConfig.SetServerBaseURL(FService.BaseURL());
    }
    void init() { FUi = &TScriptedUi::Install(); }
    // Waits up to 20 s for every client agent to end, so a fetch left running, as after a cancel,
    // cannot spill into the next test.
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000); }

    // Both entry points, given both values, fetch without "Open" being pressed.
    void prefilledFetchesAtOnce_data() {
        QTest::addColumn<bool>("withUploads");
        QTest::newRow("event") << false;
        QTest::newRow("with upload list") << true;
    }
    // Each row calls one of the two blocking entry points with both values given, which must fetch
    // without any click.
    void prefilledFetchesAtOnce() {
        QFETCH(bool, withUploads);
        TdlgEventOpen dlg;
        // If the fetch never finishes, this rejection ends the dialog's run after 20 s, and the
        // null result fails the test instead of hanging it.
        QTimer::singleShot(20000, &dlg, &QDialog::reject); // never hang the run
        // The code is passed in its prettified form, so the entry must also accept that form and
        // still reach FCode.
        const QString pretty = TDO_Event::PrettifyID(FCode);
        const TDO_Event *event = withUploads ? dlg.GetEvent_WithUploadList(FConfig, pretty, Password)
                                             : dlg.GetEvent(FConfig, pretty, Password);
        // On failure, the first message the dialog showed becomes the failure text.
        QVERIFY2(event, qPrintable(FUi->Messages().isEmpty() ? QString() : FUi->Messages().first().Text));
        QCOMPARE(event->ID(), FCode);
        QCOMPARE(event->Name(), QStringLiteral("Practice Event"));
        // The returned pointer must be the dialog's own member, not a separate object, so it lives
        // exactly as long as the dialog.
        if (withUploads)
            QCOMPARE(event, static_cast<const TDO_Event *>(&dlg.EventUL()));
        else
            QCOMPARE(event, &dlg.Event());
        // A successful fetch shows no message at all.
        QVERIFY(FUi->Messages().isEmpty());
    }

    // Blanks and tabs count as empty; padding around real values still enables "Open". Only the
    // last two rows expect it enabled.
    void openRule_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("code of blanks") << "   "
                                        << "secret" << false;
        QTest::newRow("password of blanks") << "ABC"
                                            << " \t " << false;
        QTest::newRow("both blanks") << "  "
                                     << "  " << false;
        QTest::newRow("both given") << "ABC"
                                    << "secret" << true;
        QTest::newRow("padded") << " ABC "
                                << " secret " << true;
    }
    void openRule() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        TdlgEventOpen dlg;
        // Given as pre-filled values: blanks must neither enable "Open" nor let the auto-open fetch.
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, code, password);
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(Button(dlg, "btnOK")->isEnabled(), enabled);
        if (!enabled) {
            // The 300 ms pause gives a wrongly started auto-open time to show as busy, hidden or
            // as a running agent.
            QTest::qWait(300);
            QVERIFY(!dlg.IsBusy());
            QVERIFY(dlg.isVisible());
            QCOMPARE(TAgent_Client_Base::RunningCount(), 0);
        }
        dlg.reject();
        // Typed values follow the same rule on every change.
        TdlgEventOpen typed;
        typed.Prepare(FConfig, TdlgEventOpen::etEvent, QString(), QString());
        // The password is set while the code is still empty, so "Open" must stay off whatever the
        // password holds.
        Edit(typed, "txtPassword")->setText(password);
        QVERIFY(!Button(typed, "btnOK")->isEnabled());
        Edit(typed, "txtID")->setText(code);
        // The code is set last, and the button must then match the expected state for this row.
        QCOMPARE(Button(typed, "btnOK")->isEnabled(), enabled && !code.trimmed().isEmpty());
    }

    // Over a window in a corner, the dialog still opens in the middle of the screen.
    void centredOnScreen() {
        QWidget owner;
        // The owner sits in the screen's top-left corner, far from the centre, so a dialog placed
        // over its parent would fail.
        owner.setGeometry(0, 0, 120, 90);
        owner.show();
        TdlgEventOpen dlg(&owner);
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, QString(), QString());
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Compares the dialog frame's centre with the centre of the screen's available area. The
        // tolerance is 8 in Manhattan length: an offset of (3, 4) gives 7 and passes.
        const QPoint offset = dlg.frameGeometry().center() - dlg.screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        dlg.reject();
    }

    // "shown" is the field while typing: capitals, with only ASCII letters and digits kept.
    // "grouped" is the text after focus leaves, in blocks of three joined by a blank: "XYZ9"
    // becomes "XYZ 9", while "AB" is too short to split.
    void typingRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("lower case, dash, blank") << "ab-1 c"
                                                 << "AB1C"
                                                 << "AB1 C";
        QTest::newRow("punctuation dropped") << "x.y,z!9?"
                                             << "XYZ9"
                                             << "XYZ 9";
        QTest::newRow("nine characters") << "abc123def"
                                         << "ABC123DEF"
                                         << "ABC 123 DEF";
        QTest::newRow("non-ASCII letters dropped") << QString::fromUtf8("\xC3\xA9"
                                                                        "a\xC3\x9F"
                                                                        "b")
                                                   << "AB"
                                                   << "AB";
    }
    void typingRules() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, grouped);
        TdlgEventOpen dlg;
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, QString(), QString());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit *id = Edit(dlg, "txtID");
        // Type is used rather than keyClicks so the non-ASCII row really delivers é and ß to the
        // field.
        Type(id, typed);
        QCOMPARE(id->text(), shown);
        // The focus-out event is sent straight to the field, so regrouping does not depend on the
        // window manager activating windows.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(id, &out);
        QCOMPARE(id->text(), grouped);
    }

    // The dialog is never shown; key events go directly to the field. Trace: "abcd" shows as
    // "ABCD", Backspace removes D, Home moves to the start, Delete removes A, leaving "BC". So the
    // filter passes editing keys through.
    void editingKeysStillWork() {
        TdlgEventOpen dlg;
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, QString(), QString());
        QLineEdit *id = Edit(dlg, "txtID");
        QTest::keyClicks(id, QStringLiteral("abcd"));
        QTest::keyClick(id, Qt::Key_Backspace);
        QTest::keyClick(id, Qt::Key_Home);
        QTest::keyClick(id, Qt::Key_Delete);
        QCOMPARE(id->text(), QStringLiteral("BC"));
    }

    void errorMessages_data() {
        QTest::addColumn<QString>("where"); // "service" or "nowhere"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        // Only the unreachable row names the start of the detail; the service rows just need some
        // detail after the headline.
        QTest::addColumn<QString>("detail"); // empty: any non-empty detail
        QTest::newRow("wrong password") << "service"
                                        << ""
                                        << "wrong"
                                        << "";
        QTest::newRow("unknown code") << "service"
                                      << "ZZZ ZZZ ZZZ" << Password << "";
        QTest::newRow("unreachable") << "nowhere"
                                     << "" << Password << "Cannot reach server";
    }
    void errorMessages() {
        QFETCH(QString, where);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, detail);
        TDO_ClientConfig config;
        if (where == QLatin1String("service")) {
            config.SetServerBaseURL(FService.BaseURL());
        } else {
            // The probe only borrows a free local port. It closes when this block ends, so the
            // https URL points at a port that was free a moment earlier.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            config.SetServerBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort()));
        }
        TdlgEventOpen dlg;
        // An empty code column means the demo code. The password is left out here so no auto-open
        // starts; it is typed afterwards.
        dlg.Prepare(config, TdlgEventOpen::etEvent, code.isEmpty() ? FCode : code, QString());
        dlg.open();
        Edit(dlg, "txtPassword")->setText(password);
        // The spy is created before the click, so a quick FetchFinished cannot be missed.
        QSignalSpy finished(&dlg, &TdlgEventOpen::FetchFinished);
        Button(dlg, "btnOK")->click();
        // Right after the click, and before the event loop runs, the dialog is already busy and
        // has locked both fields and "Open".
        QVERIFY(dlg.IsBusy());
        QVERIFY(!Edit(dlg, "txtID")->isEnabled());
        QVERIFY(!Edit(dlg, "txtPassword")->isEnabled());
        QVERIFY(!Button(dlg, "btnOK")->isEnabled());
        // Enter while the fetch runs starts nothing more: no agent is created (none can be disposed of
        // before the event loop turns again, so the count is exact).
        const int agents = TAgent_Client_Base::LiveCount();
        QTest::keyClick(&dlg, Qt::Key_Return);
        QCOMPARE(TAgent_Client_Base::LiveCount(), agents);
        QVERIFY(finished.wait(20000));
        // The extra 50 ms lets a second FetchFinished arrive, so the count of one is exact.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
        // The signal's first argument is false for a failed fetch.
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        const auto message = FUi->Messages().first();
        QCOMPARE(message.Kind, mkError);
        QCOMPARE(message.FirstLine(), QStringLiteral("Unable to open event."));
        // The detail is everything after the first line break; the first line must be the fixed
        // headline.
        const QString shownDetail = message.Text.section(QLatin1Char('\n'), 1);
        QVERIFY2(!shownDetail.trimmed().isEmpty(), qPrintable(message.Text));
        if (!detail.isEmpty())
            QVERIFY2(shownDetail.startsWith(detail), qPrintable(shownDetail));
        // Back to idle, open for another try.
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.IsBusy());
        QVERIFY(Edit(dlg, "txtID")->isEnabled());
        QVERIFY(Button(dlg, "btnOK")->isEnabled());
        // A failed fetch leaves the dialog's event empty, so no part of a failed answer is kept.
        QVERIFY(dlg.Event().ID().isEmpty());
    }

    void correctedPasswordSucceeds() {
        TdlgEventOpen dlg;
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, FCode, QString());
        dlg.open();
        QSignalSpy finished(&dlg, &TdlgEventOpen::FetchFinished);
        Edit(dlg, "txtPassword")->setText(QStringLiteral("wrong"));
        Button(dlg, "btnOK")->click();
        QVERIFY(finished.wait(20000));
        // One error message for the wrong password. FUi is not reset, so the later check of 1
        // proves the second, correct attempt added none.
        QCOMPARE(FUi->Messages().size(), 1);
        Edit(dlg, "txtPassword")->setText(QString::fromLatin1(Password));
        Button(dlg, "btnOK")->click();
        // A correct password closes the dialog by itself, accepted, within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 20000);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Event().ID(), FCode);
        QCOMPARE(FUi->Messages().size(), 1);
    }

    void outdatedClientAsksForUpgrade() {
        TServiceFixture strict;
        QVERIFY2(strict.Start({QStringLiteral("--min-client-version"), QStringLiteral("99.0.0.0")}),
                 qPrintable(strict.ErrorText()));
        TDO_ClientConfig config;
        config.SetServerBaseURL(strict.BaseURL());
        TdlgEventOpen dlg;
        // Both values are given, so open() starts the fetch at once; for this reason the spy is
        // created before open().
        dlg.Prepare(config, TdlgEventOpen::etEvent, QStringLiteral("ABC"), QStringLiteral("x"));
        QSignalSpy finished(&dlg, &TdlgEventOpen::FetchFinished);
        dlg.open();
        QVERIFY(finished.wait(20000));
        QCOMPARE(FUi->Messages().size(), 1);
        // The whole text is compared: the fixed headline and the upgrade request, with nothing
        // else. The dialog stays open afterwards.
        QCOMPARE(
            FUi->Messages().first().Text,
            QStringLiteral("Unable to open event.\nPlease upgrade to the latest version of this software."));
        QVERIFY(dlg.isVisible());
    }

    // Closing while the fetch runs ends the dialog at once; the fetch's later completion changes nothing.
    void cancelDuringFetchIgnoresLateCompletion_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelDuringFetchIgnoresLateCompletion() {
        QFETCH(bool, escape);
        TdlgEventOpen dlg;
        dlg.Prepare(FConfig, TdlgEventOpen::etEvent, FCode, QString());
        dlg.open();
        QSignalSpy finished(&dlg, &TdlgEventOpen::FetchFinished);
        Edit(dlg, "txtPassword")->setText(QString::fromLatin1(Password));
        Button(dlg, "btnOK")->click();
        QVERIFY(dlg.IsBusy());
        // Exactly one agent runs the fetch when the close is requested.
        QCOMPARE(TAgent_Client_Base::RunningCount(), 1);
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            Button(dlg, "btnClose")->click();
        // Either way of closing ends the dialog at once, rejected and no longer busy, while the
        // agent is still running.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.IsBusy());
        // The fetch runs to its end unnoticed.
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        // The extra 100 ms gives a late FetchFinished time to arrive; none may.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.Event().ID().isEmpty());
        QVERIFY(FUi->Messages().isEmpty());
    }
};

QTEST_MAIN(TestEventOpen)
#include "tst_eventopen.moc"
