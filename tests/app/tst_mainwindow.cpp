// The main window: first start, banner, version check outcomes, Enter on the choices, the About box, and
// Create Event paid by card against the local service.
#include "TScriptedUi.h"
#include "TServiceFixture.h"
#include "TUiTestSupport.h"
#include "TavixDeployment.h"

#include "app/TDO_ClientConfig_FileOnDisk.h"
#include "app/TdlgAbout.h"
#include "app/TfrmMain.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Event.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TBrandingStrip.h"
#include "ui/TdlgEventAddEdit.h"
#include "ui/TdlgEventClient.h"
#include "ui/TdlgEventOpen.h"
#include "ui/TdlgPaymentReceipt_EventCreate.h"
#include "ui/TdlgSelectPaymentMethod.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A loopback address where nothing listens. A fixed privileged port: a probed free port, once released,
// can be taken by another test's server running in parallel, and the check then waits for a reply.
QString UnreachableURL() { return QStringLiteral("https://127.0.0.1:1"); }

} // namespace

// Each test gets a fresh temporary home from init; cleanup waits for every client agent to stop
// before that home is deleted, so no request from one test reaches into the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // Recreated before every test and also used as HOME, so the window's documents folder and its
    // configuration both live inside it; reset in cleanup, which removes the directory.
    std::unique_ptr<QTemporaryDir> FDir;
    // The scripted UI from init: tests read the messages and opened URLs it recorded, and queue
    // the answers it gives to file and yes/no prompts.
    TScriptedUi *FUi = nullptr;

    // Passed both to the configuration file written here and to the TfrmMain constructor, so the
    // window loads exactly what WriteConfig saved; it ends with a slash.
    QString Folder() const { return FDir->path() + QStringLiteral("/config/"); }
    // Writes a configuration file the window will load.
    void WriteConfig(const QString &AURL, const QString &ABrandText = QString()) {
        // Saved under TfrmMain::ConfigFilename, the name the window looks for in the folder it is
        // given.
        TDO_ClientConfig_FileOnDisk file(QString::fromLatin1(TfrmMain::ConfigFilename), Folder());
        file.Config().SetServerBaseURL(AURL);
        auto &brand = file.Config().Brand();
        brand.SetLabel_Text(ABrandText);
        // Colours are written as 0xAARRGGBB: 0xFF003366 is opaque with red 0x00, green 0x33, blue
        // 0x66, which is the fill colour that configuredBannerShows expects back from the strip.
        brand.SetLabel_ForeColor(0xFFFFFFFFu);
        brand.SetRect_FillColor(0xFF003366u);
        brand.SetRect_StrokeColor(0xFFFF0000u);
        // A failing QVERIFY here only returns from this helper; the calling test keeps running,
        // although the failure is still recorded.
        QVERIFY(file.Save());
    }
    // Shows the window and waits for its version check to end.
    void ShowAndWaitForCheck(TfrmMain &AWindow, int *AStatus = nullptr) {
        // The spy exists before show(), so an emission that comes as soon as the window appears is
        // still counted.
        QSignalSpy finished(&AWindow, &TfrmMain::VersionCheckFinished);
        AWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&AWindow));
        QVERIFY(finished.wait(20000));
        // The first argument of the first emission is the check's status: an HTTP code such as 202
        // or 426, or an agent status such as asNoReply or asFailed.
        if (AStatus)
            *AStatus = finished.first().first().toInt();
    }

private slots:
    // Runs before every test function, so each test starts with its own empty home and its own
    // freshly installed scripted UI.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // The user's documents folder lives in the temporary home, never the real one.
        qputenv("HOME", FDir->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FDir->path() + QStringLiteral("/.config")).toLocal8Bit());
        // The returned reference is kept as a pointer so the tests can check messages and queue
        // answers through FUi.
        FUi = &TScriptedUi::Install();
    }
    void cleanup() {
        // Waits up to 20 s for every running client agent to end; deleting the directory while a
        // request is still out would pull it away from under that request.
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        FDir.reset();
    }

    // A window built without a folder uses the default documents path; building it is enough to
    // write the default file, with no show() and no network check involved.
    void firstStartWritesDefaults() {
        const QString path = FDir->path() + QStringLiteral("/Documents/Tavix/TavixCorlan.xml");
        QVERIFY(!QFile::exists(path));
        TfrmMain window;
        QCOMPARE(window.ClientConfigFile().FQFilename(), path);
        QVERIFY(QFile::exists(path));
        // Opened by its name alone, it finds the file the window wrote, so both use the same
        // default folder.
        TDO_ClientConfig_FileOnDisk written(QStringLiteral("TavixCorlan.xml"));
        QVERIFY(written.Load());
        QCOMPARE(written.EncryptionKey(), TzovCryptoTool::ConfigurationStartCode());
        QCOMPARE(written.Config().ServerBaseURL(), TDO_ClientConfig::DefaultServerBaseURL());
        // With the defaults there is no brand to show, so the banner strip stays hidden.
        QVERIFY(window.findChild<TBrandingStrip *>("rectBrand")->isHidden());
        QCOMPARE(window.findChild<QLabel *>("lblVersion")->text(),
                 QStringLiteral("v") + TzovUtil_ApplicationVersion::Version_AsString());
        QVERIFY(FUi->Messages().isEmpty());
    }

    // The strip shows the configured text and the colours WriteConfig stored: fill 0x003366, a red
    // stroke, and white text from 0xFFFFFFFF.
    void configuredBannerShows() {
        WriteConfig(UnreachableURL(), QStringLiteral("Northfield College"));
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);
        auto *strip = window.findChild<TBrandingStrip *>("rectBrand");
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->Text(), QStringLiteral("Northfield College"));
        QCOMPARE(strip->FillColor(), QColor(0x00, 0x33, 0x66));
        QCOMPARE(strip->StrokeColor(), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(strip->TextColor(), QColor(Qt::white));
    }

    // Three outcomes of the version check; ends says whether the window must close with an upgrade
    // message.
    void versionCheck_data() {
        QTest::addColumn<QString>("minVersion"); // empty: nothing listens
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        QTest::newRow("accepted") << "1.0.0.0" << 202 << false;
        QTest::newRow("outdated") << "99.0.0.0" << 426 << true;
        // For this row the status column is not compared; either failure status is accepted
        // further down.
        QTest::newRow("unreachable") << QString() << int(TAgent_Client_Base::asNoReply) << false;
    }
    void versionCheck() {
        QFETCH(QString, minVersion);
        QFETCH(int, status);
        QFETCH(bool, ends);
        // Started only for rows that give a minimum version; in the unreachable row the
        // configuration points at the closed loopback port instead.
        TServiceFixture service;
        if (!minVersion.isEmpty())
            QVERIFY2(service.Start({QStringLiteral("--min-client-version"), minVersion}),
                     qPrintable(service.ErrorText()));
        WriteConfig(minVersion.isEmpty() ? UnreachableURL() : service.BaseURL());
        TfrmMain window(Folder());
        int got = 0;
        ShowAndWaitForCheck(window, &got);
        if (minVersion.isEmpty())
            QVERIFY(got == TAgent_Client_Base::asNoReply || got == TAgent_Client_Base::asFailed);
        else
            QCOMPARE(got, status);
        // On 426: exactly one error message with the upgrade text, the maker's upgrade address
        // opened once, and the window no longer visible.
        if (ends) {
            QCOMPARE(FUi->Messages().size(), 1);
            QCOMPARE(FUi->Messages().first().Kind, mkError);
            QCOMPARE(FUi->Messages().first().Text,
                     QStringLiteral("Please upgrade to the latest version of this software."));
            QCOMPARE(FUi->OpenedUrls(),
                     QList<QUrl>{QUrl(QString::fromUtf8(TavixDeployment::maker_upgrade_address))});
            QVERIFY(!window.isVisible());
        } else {
            // Otherwise nothing is reported or opened, and the Select button stays enabled, so
            // even an unreachable service leaves the choices usable.
            QVERIFY(FUi->Messages().isEmpty());
            QVERIFY(FUi->OpenedUrls().isEmpty());
            QVERIFY(window.isVisible());
            QVERIFY(window.findChild<QPushButton *>("btnSelect")->isEnabled());
        }
    }

    // Return on the selected choice runs that choice, whichever it is.
    void enterRunsSelectedChoice_data() {
        // An empty choice keeps optCreateEvent, which the window checks at start.
        QTest::addColumn<QString>("choice"); // empty: leave the start selection
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("start selection") << QString() << "TdlgEventAddEdit";
        QTest::newRow("edit") << "optEditEvent"
                              << "TdlgEventOpen";
        QTest::newRow("download") << "optDownloadFiles"
                                  << "TdlgEventOpen";
        QTest::newRow("student") << "optStudentClient"
                                 << "TdlgEventClient";
    }
    void enterRunsSelectedChoice() {
        QFETCH(QString, choice);
        QFETCH(QString, dialogClass);
        WriteConfig(UnreachableURL());
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);
        // Create Event must be the option checked when the window opens.
        auto *focus = window.findChild<QRadioButton *>("optCreateEvent");
        QVERIFY(focus->isChecked());
        if (!choice.isEmpty()) {
            focus = window.findChild<QRadioButton *>(choice);
            focus->setChecked(true);
        }
        focus->setFocus();
        // Runs inside the modal dialog's own loop, before the dialog's first request can end.
        QString seenClass;
        // A zero-delay timer only fires once an event loop runs, and here that loop is the modal
        // dialog's own; it records the dialog's class, then rejects it so the key press can
        // return.
        QTimer::singleShot(0, &window, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seenClass = QString::fromLatin1(modal->metaObject()->className());
                if (auto *dlg = qobject_cast<QDialog *>(modal))
                    dlg->reject();
            }
        });
        // Blocks until the dialog opened by Return closes; if no dialog opened, seenClass stays
        // empty and the comparison fails.
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(seenClass, dialogClass);
    }

    // The student window opens at its own size, centred on the screen, not shrunk to its hidden page.
    void studentWindowOpensCentred() {
        WriteConfig(UnreachableURL());
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);
        window.findChild<QRadioButton *>("optStudentClient")->setChecked(true);
        QRect geometry;
        QRect available;
        QSize hint;
        QTimer::singleShot(0, &window, [&] {
            // The dialog is taken from the active modal widget while it runs its own loop, so the
            // geometry read here is the geometry it opened with.
            auto *dlg = qobject_cast<TdlgEventClient *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            geometry = dlg->frameGeometry();
            available = dlg->screen()->availableGeometry();
            hint = dlg->sizeHint();
            dlg->reject();
        });
        // Clicking Select runs the checked choice, as Enter does in enterRunsSelectedChoice.
        window.findChild<QPushButton *>("btnSelect")->click();
        QVERIFY(geometry.isValid());
        // At least 560 by 520 in frame size, so the dialog was not cut down to the size of a
        // hidden page.
        QVERIFY2(geometry.width() >= 560 && geometry.height() >= 520,
                 qPrintable(QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height())));
        QVERIFY(available.contains(geometry));
        // The frame's centre must lie within 4 px of the screen's available centre: an offset of
        // (3, 1), for instance, gives 4 and passes.
        QVERIFY2((geometry.center() - available.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                .arg(geometry.center().x())
                                .arg(geometry.center().y())
                                .arg(available.center().x())
                                .arg(available.center().y())));
    }

    // The other choices open their dialogs modally; the instructor ones ask for the event first, and
    // cancelling that shows nothing more.
    void choicesOpenTheirDialogs_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("dialogClass");
        // EventType of the TdlgEventOpen that opens; -1 for the rows whose dialog is some other
        // class.
        QTest::addColumn<int>("type");
        QTest::newRow("create") << "optCreateEvent"
                                << "TdlgEventAddEdit" << -1;
        QTest::newRow("edit") << "optEditEvent"
                              << "TdlgEventOpen" << int(TdlgEventOpen::etEvent);
        QTest::newRow("download") << "optDownloadFiles"
                                  << "TdlgEventOpen" << int(TdlgEventOpen::etEvent_WithUploadList);
        QTest::newRow("student") << "optStudentClient"
                                 << "TdlgEventClient" << -1;
    }
    void choicesOpenTheirDialogs() {
        QFETCH(QString, choice);
        QFETCH(QString, dialogClass);
        QFETCH(int, type);
        WriteConfig(UnreachableURL());
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);
        auto *option = window.findChild<QRadioButton *>(choice);
        option->setChecked(true);
        QString seenClass;
        int seenType = -1;
        QTimer::singleShot(0, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seenClass = QString::fromLatin1(modal->metaObject()->className());
            // Only TdlgEventOpen has an event type; for the other dialogs seenType stays -1 and
            // matches the data row.
            if (auto *open = qobject_cast<TdlgEventOpen *>(modal))
                seenType = open->EventType();
            if (auto *dlg = qobject_cast<QDialog *>(modal))
                dlg->reject();
        });
        // Key_Enter, the keypad key, while enterRunsSelectedChoice uses Key_Return, so the two
        // tests cover both keys.
        QTest::keyClick(option, Qt::Key_Enter);
        QCOMPARE(seenClass, dialogClass);
        QCOMPARE(seenType, type);
        // For the instructor choices, cancelling the event prompt must show no message.
        if (type >= 0)
            QVERIFY(FUi->Messages().isEmpty());
    }

    // Create Event opens the event dialog in create mode; View / Edit Event asks for the event and then opens
    // it in edit mode.
    void instructorChoicesRunEventDialog() {
        // The service is seeded with event MWE001, password "teach", for the edit path to open.
        TServiceFixture service;
        QVERIFY2(service.Start(), qPrintable(service.ErrorText()));
        TDO_Event stored;
        stored.SetID(QStringLiteral("MWE001"));
        stored.SetName(QStringLiteral("Evidence quiz"));
        stored.SetPassword(QStringLiteral("teach"));
        QVERIFY(service.SeedEvent(stored));
        WriteConfig(service.BaseURL());
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);

        QList<int> modes;
        QString editedCode;
        // Polling every 10 ms works inside each modal dialog's loop, since timers fire in whatever
        // event loop is running.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *open = qobject_cast<TdlgEventOpen *>(modal);
                open && !open->IsBusy() && open->findChild<QLineEdit *>("txtID")->text().isEmpty()) {
                // Typed as "MWE 001" with a space; the edit dialog then reports "MWE001", so the
                // typed code is matched to the stored ID without its space.
                open->findChild<QLineEdit *>("txtID")->setText(QStringLiteral("MWE 001"));
                open->findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("teach"));
                open->btnOKClick();
            } else if (auto *edit = qobject_cast<TdlgEventAddEdit *>(modal); edit && !edit->IsBusy()) {
                modes << int(edit->Operation());
                editedCode = edit->Event().ID();
                edit->reject();
            }
        });
        poll.start();
        // Runs Create Event directly; it returns once the poll rejects the create dialog, which
        // leaves omAdd in modes.
        window.actCreateEventExecute();
        window.findChild<QRadioButton *>("optEditEvent")->setChecked(true);
        // With View / Edit checked, Select first asks for the event and then opens it for editing,
        // which adds omEdit.
        window.btnSelectClick();
        poll.stop();
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        // Expects create first, then edit, with no message shown at any point.
        QCOMPARE(modes, (QList<int>{omAdd, omEdit}));
        QCOMPARE(editedCode, QStringLiteral("MWE001"));
    }

    // A development build pays by card at the local service, whatever loopback port it runs on: Create Event
    // goes from the fee through the card token and the charge to the receipt with nothing set up by the test.
    void createEventPaidByCard() {
        TServiceFixture service;
        QVERIFY2(service.Start(), qPrintable(service.ErrorText()));
        WriteConfig(service.BaseURL());
        // The PDF is written to the temporary directory and queued as the next file-open answer,
        // so btnResourceClick takes it without showing a file dialog.
        const QString pdf = FDir->filePath(QStringLiteral("Question.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(MakeTestPdf());
        file.close();
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);

        QString createdCode;
        // Makes sure the form is filled only once, even though the poll keeps firing while the
        // event dialog waits for its payment dialogs.
        bool filled = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *edit = qobject_cast<TdlgEventAddEdit *>(modal); edit && !edit->IsBusy() && !filled) {
                filled = true;
                edit->findChild<QLineEdit *>("txtName")->setText(QStringLiteral("Contracts midterm"));
                edit->findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("teach-me"));
                FUi->QueueOpenFileName(pdf);
                edit->btnResourceClick();
                auto student = std::make_unique<TDO_Event_StudentEntry>();
                student->SetID(QStringLiteral("s1"));
                student->SetPassword(QStringLiteral("pw1"));
                // One student is added to the event object directly, not through the dialog's
                // student controls.
                edit->Event().Students().AddEntry(std::move(student));
                // Not from inside this handler: the payment dialogs run their own loops, where the poll must
                // go on.
                QTimer::singleShot(0, edit, [edit] { edit->btnMainClick(); });
            } else if (auto *method = qobject_cast<TdlgSelectPaymentMethod *>(modal);
                       method && method->isVisible()) {
                // The payment method dialog is answered with the card option.
                method->findChild<QPushButton *>("btnPayByCreditCard")->click();
            } else if (auto *card = qobject_cast<TdlgStripe_CardPaymentInformation *>(modal);
                       card && card->isVisible() && !card->IsBusy()) {
                // Once any message has been recorded, the card dialog is rejected, not paid, so
                // the chain unwinds and the message is reported by the check at the end.
                if (!FUi->Messages().isEmpty()) {
                    card->reject();
                    return;
                }
                // Test-button step first, then Pay Now, on the card dialog once it is visible and
                // idle.
                card->btnTestClick();
                card->findChild<QPushButton *>("btnPayNow")->click();
            } else if (auto *receipt = qobject_cast<TdlgPaymentReceipt_EventCreate *>(modal);
                       receipt && receipt->isVisible()) {
                // The receipt carries the created event; the confirm box is ticked before Close is
                // clicked.
                createdCode = receipt->Event().ID();
                receipt->ConfirmBox()->setChecked(true);
                receipt->CloseButton()->click();
            } else if (edit && filled && !edit->IsBusy() && createdCode.isEmpty() &&
                       !FUi->Messages().isEmpty()) {
                FUi->QueueYes(); // close it, dropping the typed event
                edit->done(QDialog::Rejected);
            }
        });
        poll.start();
        window.actCreateEventExecute();
        poll.stop();
        QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
        // A created event ID has six characters, as MWE001 does; an empty code means the receipt
        // was never reached.
        QCOMPARE(createdCode.size(), 6);
    }

    // The About box shows the configured server address, opens centred on the screen, and carries
    // the program version.
    void aboutShowsConfiguredAddress() {
        const QString url = UnreachableURL();
        WriteConfig(url);
        TfrmMain window(Folder());
        ShowAndWaitForCheck(window);
        window.move(0, 0); // the box opens in the middle of the screen, not over the window
        QString shown;
        bool visible = false;
        QPoint offset;
        // The checks after the double click depend on this firing while the box is open, in the
        // box's own loop.
        QTimer::singleShot(0, &window, [&] {
            visible = window.About()->isVisible();
            // The distance from the box centre to the centre of the screen's available area; at
            // most 8 px in total.
            offset = window.About()->frameGeometry().center() -
                     window.About()->screen()->availableGeometry().center();
            shown = window.About()->findChild<QLineEdit *>("txtServerBaseURL")->text();
            window.About()->findChild<QPushButton *>("btnClose")->click();
        });
        // A double click on the version label opens the About box.
        QTest::mouseDClick(window.findChild<QLabel *>("lblVersion"), Qt::LeftButton);
        QVERIFY(visible);
        QVERIFY2(offset.manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QCOMPARE(shown, url);
        // Close must hide the box, while the window keeps its About object for the checks that
        // follow.
        QVERIFY(!window.About()->isVisible());
        QVERIFY(window.About()
                    ->findChild<QLabel *>("lblVersion")
                    ->text()
                    .contains(TzovUtil_ApplicationVersion::Version_AsString()));
    }
};

// QTEST_MAIN builds the application and runs every private slot in order, calling init before each
// test and cleanup after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
