// The scripted desktop service that every dialog test relies on.
#include "TScriptedUi.h"

#include "util/TLaunchShellApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test runs with a fresh TScriptedUi installed by init; cleanup sets the service back to
// null, after which Ui() falls back to the desktop's TQtUiServices.
class tst_UiServices : public QObject {
    Q_OBJECT
private slots:
    void init() { FUi = &TScriptedUi::Install(); }
    void cleanup() { SetUiServices(nullptr); }

    void installedServiceIsUsed();
    void answersAreConsumedInOrder();
    void unexpectedQuestionIsNoticed_data();
    void unexpectedQuestionIsNoticed();
    void messagesAreRecorded();
    void errorTextHasFirstLineAndDetail_data();
    void errorTextHasFirstLineAndDetail();
    void clipboardAndUrls();
    void qtServiceLaunchesThroughTheLauncher();
    void qtServiceBoxesArePlainText();

private:
    // Points at the service installed for the current test; the reset in cleanup leaves it stale
    // until the next init.
    TScriptedUi *FUi = nullptr;
};

void tst_UiServices::installedServiceIsUsed() {
    // Ui() returns exactly the installed service, and a TQtUiServices once none is installed.
    QCOMPARE(&Ui(), static_cast<TUiServices *>(FUi));
    SetUiServices(nullptr);
    QVERIFY(dynamic_cast<TQtUiServices *>(&Ui()));
}

void tst_UiServices::answersAreConsumedInOrder() {
    // Five answers of four kinds are queued; each question takes the next answer of its own kind,
    // and all five must be used up below.
    FUi->QueueYes();
    FUi->QueueSaveFileName(QStringLiteral("/tmp/a.pdf"));
    FUi->QueueNo();
    FUi->QueueOpenFileName(QString()); // the user cancels
    FUi->QueueDirectory(QStringLiteral("/tmp/out"));
    QCOMPARE(FUi->PendingAnswers(), 5);

    QVERIFY(Ui().AskYesNo(nullptr, QStringLiteral("T"), QStringLiteral("Proceed?"), true));
    QCOMPARE(Ui().GetSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("x.pdf"), QString(),
                                  QStringLiteral("pdf")),
             QStringLiteral("/tmp/a.pdf"));
    QVERIFY(!Ui().AskYesNo(nullptr, QStringLiteral("T"), QStringLiteral("Again?")));
    QCOMPARE(Ui().GetOpenFileName(nullptr, QStringLiteral("Open")), QString());
    QCOMPARE(Ui().GetExistingDirectory(nullptr, QStringLiteral("Folder")), QStringLiteral("/tmp/out"));

    QCOMPARE(FUi->PendingAnswers(), 0);
    QVERIFY(FUi->Errors().isEmpty());
    // What was asked is kept for the test to check.
    QCOMPARE(FUi->Questions().size(), 5);
    QCOMPARE(FUi->Questions()[0].DefaultYes, true);
    QCOMPARE(FUi->Questions()[1].Text, QStringLiteral("x.pdf"));
    QCOMPARE(FUi->Questions()[1].Suffix, QStringLiteral("pdf"));
    QCOMPARE(FUi->Questions()[2].DefaultYes, false);
}

void tst_UiServices::unexpectedQuestionIsNoticed_data() {
    QTest::addColumn<bool>("queueWrongKind");
    // Runs once with no answers queued and once with only a save-file answer queued, which neither
    // question below may take.
    QTest::newRow("nothing queued") << false;
    QTest::newRow("answer of another kind queued") << true;
}

void tst_UiServices::unexpectedQuestionIsNoticed() {
    QFETCH(bool, queueWrongKind);
    // With failing turned off, an unanswered question is recorded in Errors and the test carries
    // on, so the answers can be checked.
    FUi->SetFailOnUnexpected(false);
    if (queueWrongKind)
        FUi->QueueSaveFileName(QStringLiteral("/tmp/a.pdf"));

    // The safe answers: No, and a cancelled chooser.
    QVERIFY(!Ui().AskYesNo(nullptr, QStringLiteral("Delete"), QStringLiteral("Proceed?"), true));
    // The question text goes into the error, so a failure names what was asked; a default of yes
    // still yields No.
    QCOMPARE(FUi->Errors().size(), 1);
    QVERIFY(FUi->Errors()[0].contains(QStringLiteral("Proceed?")));
    QCOMPARE(Ui().GetOpenFileName(nullptr, QStringLiteral("Open")), QString());
    // A chooser with no answer of its kind returns an empty name and adds a second error.
    QCOMPARE(FUi->Errors().size(), 2);
    // A mismatched answer stays queued for the question it was meant for.
    QCOMPARE(FUi->PendingAnswers(), queueWrongKind ? 1 : 0);
}

void tst_UiServices::messagesAreRecorded() {
    // ShowMessage is recorded as blocking and ShowMessageNonBlocking as not; ShowError records an
    // error whose text joins first line and detail with a newline, and FirstLine gives back the
    // part before it.
    Ui().ShowMessage(nullptr, mkWarning, QStringLiteral("Title"), QStringLiteral("Careful"));
    Ui().ShowMessageNonBlocking(nullptr, mkError, QString(), QStringLiteral("Unable to open document."));
    Ui().ShowError(nullptr, QStringLiteral("Unable to retrieve event."), QStringLiteral("Not Found"));

    const auto &messages = FUi->Messages();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[0].Kind, mkWarning);
    QCOMPARE(messages[0].Title, QStringLiteral("Title"));
    QCOMPARE(messages[0].Text, QStringLiteral("Careful"));
    QVERIFY(messages[0].Blocking);
    QCOMPARE(messages[1].Kind, mkError);
    QVERIFY(!messages[1].Blocking);
    QCOMPARE(messages[2].Kind, mkError);
    QCOMPARE(messages[2].Text, QStringLiteral("Unable to retrieve event.\nNot Found"));
    QCOMPARE(messages[2].FirstLine(), QStringLiteral("Unable to retrieve event."));
    // Messages are kept apart from questions.
    QVERIFY(FUi->Questions().isEmpty());
}

void tst_UiServices::errorTextHasFirstLineAndDetail_data() {
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with detail")
        << "Unable to upload file."
        << "Please upgrade to the latest version of this software."
        << "Unable to upload file.\nPlease upgrade to the latest version of this software.";
    // With an empty detail the text is the first line alone.
    QTest::newRow("no detail, no dangling line break") << "Question document is open."
                                                       << ""
                                                       << "Question document is open.";
}

void tst_UiServices::errorTextHasFirstLineAndDetail() {
    QFETCH(QString, firstLine);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    QCOMPARE(TUiServices::ErrorText(firstLine, detail), expected);
}

void tst_UiServices::clipboardAndUrls() {
    // Before any text is set the clipboard has no value at all, not an empty string.
    QVERIFY(!Ui().ClipboardText().has_value());
    QVERIFY(Ui().SetClipboardText(QStringLiteral("Event Code: ABC 123\n")));
    QCOMPARE(Ui().ClipboardText().value_or(QString()), QStringLiteral("Event Code: ABC 123\n"));
    QCOMPARE(FUi->ClipboardTexts(), QStringList{QStringLiteral("Event Code: ABC 123\n")});

    // With the clipboard unavailable, setting text fails and nothing more is recorded.
    FUi->SetClipboardAvailable(false);
    QVERIFY(!Ui().SetClipboardText(QStringLiteral("lost")));
    QCOMPARE(FUi->ClipboardTexts().size(), 1);

    const QTemporaryDir answers;
    // On success OpenFolder returns an empty string; folders and files are recorded as local-file
    // URLs.
    QVERIFY(Ui().OpenUrl(QUrl(QStringLiteral("https://example.invalid/"))));
    QCOMPARE(Ui().OpenFolder(answers.path()), QString());
    // From here every open fails: OpenFile returns false and OpenFolder returns the launcher's
    // message, yet both are still recorded.
    FUi->SetOpenUrlResult(false);
    QVERIFY(!Ui().OpenFile(QStringLiteral("/tmp/receipt.html")));
    // The launcher's messages reach the caller: a refused launch, and a folder that is not there.
    QCOMPARE(Ui().OpenFolder(answers.path()), "Failed to open directory:\r\n" + answers.path());
    const QString missing = answers.filePath(QStringLiteral("gone"));
    // A folder that does not exist gives its own message and is not recorded, so OpenedUrls has
    // four entries, not five.
    QCOMPARE(Ui().OpenFolder(missing), "Unable to find directory:\r\n" + missing);
    QCOMPARE(FUi->OpenedUrls(), (QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/")),
                                             QUrl::fromLocalFile(answers.path()),
                                             QUrl::fromLocalFile(QStringLiteral("/tmp/receipt.html")),
                                             QUrl::fromLocalFile(answers.path())}));
}

// The desktop's own service opens addresses through the launcher of util, whose hook sees them.
void tst_UiServices::qtServiceLaunchesThroughTheLauncher() {
    // Uses the desktop's service; the hook records each command and returns result, 0 for success
    // and -1 for a refused launch.
    SetUiServices(nullptr);
    QStringList launched;
    int result = 0;
    TLaunchShellApp::SetLauncher([&](const TLaunchShellAppData &AData) {
        launched << AData.Command;
        return result;
    });
    const QTemporaryDir folder;
    QVERIFY(Ui().OpenUrl(QUrl(QStringLiteral("https://example.invalid/a%20b"))));
    QCOMPARE(Ui().OpenFolder(folder.path()), QString());
    result = -1;
    QCOMPARE(Ui().OpenFolder(folder.path()), "Failed to open directory:\r\n" + folder.path());
    // The hook is cleared before the comparison, because a failing QCOMPARE returns at once and
    // would leave it bound to this function's locals; the URL reaches it still percent-encoded and
    // the folder as a plain path.
    TLaunchShellApp::SetLauncher(nullptr);
    QCOMPARE(launched,
             (QStringList{QStringLiteral("https://example.invalid/a%20b"), folder.path(), folder.path()}));
}

// Boxes of the desktop's service show text from outside as it stands, never as markup.
void tst_UiServices::qtServiceBoxesArePlainText() {
    SetUiServices(nullptr);
    const QString text = QStringLiteral("Unable to open event.\n<b>Bad</b> request <a href=\"x\">here</a>");
    Ui().ShowMessageNonBlocking(nullptr, mkError, QString(), text);
    QMessageBox *box = nullptr;
    // The non-blocking box is found among the top-level widgets; the last message box found is
    // taken.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w))
            box = b;
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // Closed so it does not linger as a top-level window during the modal part.
    box->close();

    bool checked = false;
    // ShowMessage blocks in its own event loop, so the check is queued on a zero timer that runs
    // inside that loop; it reads the active modal box and accepts it, which lets ShowMessage
    // return instead of waiting forever.
    QTimer::singleShot(0, [&] {
        auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        checked = modal && modal->textFormat() == Qt::PlainText;
        if (modal)
            modal->accept();
    });
    Ui().ShowMessage(nullptr, mkError, QString(), text);
    QVERIFY(checked);
}

QTEST_MAIN(tst_UiServices)
#include "tst_UiServices.moc"
