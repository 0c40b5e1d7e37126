// The question document window: its own copy of the bytes, zoom, saving and word-processor conversion.
#include "TScriptedUi.h"
#include "TUiTestSupport.h"

#include "ui/TfrmDocumentViewer.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Each test builds a fresh viewer with NewViewer and drives it through its public methods and
// through child widgets found by object name. TScriptedUi answers the file choosers from queued
// answers and records every question and message, which the tests then inspect. init and cleanup
// reset the static office program and conversion timeout so that no test's setting reaches the
// next.
class tst_DocumentViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsPdfAtHundredPercent();
    void zoom_data();
    void zoom();
    void saveAsFollowsPermission_data();
    void saveAsFollowsPermission();
    void saveWritesTheBytesReceived();
    void failedSaveIsReported();
    void callerBufferMayChangeOrGo();
    void streamPositionIsKept();
    void unreadableDocument_data();
    void unreadableDocument();
    void wordDocumentIsConverted_data();
    void wordDocumentIsConverted();
    void closingEndsTheWholeConversion_data();
    void closingEndsTheWholeConversion();
    void realConverter();
    void keyboard();
    void textViewReadsThePages();
    void fitsTheScreen();
    void secondExecuteReplacesDocument();
    void closeReleasesWindow();

private:
    // Windows free themselves on close; the pointer only tells the test whether it still exists.
    TfrmDocumentViewer *NewViewer() {
        // The viewer is parented to FOwner, and FViewer is a QPointer, so it turns null once the
        // window deletes itself on close; tests poll FViewer.isNull() to see that a window is
        // really gone.
        FViewer = new TfrmDocumentViewer(&FOwner);
        return FViewer;
    }
    QString WriteFakeOffice(const QString &ABody);

    // Parent of every viewer made by NewViewer; it is never shown, and closeReleasesWindow checks
    // that its children no longer include a closed viewer.
    QWidget FOwner;
    QPointer<TfrmDocumentViewer> FViewer;
    TScriptedUi *FUi = nullptr;
    // Made once in initTestCase and compared byte for byte against Document() and against saved
    // copies.
    QByteArray FPdf;
    // Recreated in init and reset in cleanup, so the fake office scripts, logs and saved copies of
    // one test are gone before the next.
    std::unique_ptr<QTemporaryDir> FDir;
};

void tst_DocumentViewer::initTestCase() {
    // Only the header is checked, so a failure here points at the PDF helper rather than at the
    // viewer.
    FPdf = MakeTestPdf(2);
    QVERIFY(FPdf.startsWith("%PDF-"));
}

void tst_DocumentViewer::init() {
    FUi = &TScriptedUi::Install();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // A path that does not exist, so a Word document shown without a fake program set gets the
    // install hint that unreadableDocument expects.
    TfrmDocumentViewer::SetOfficeProgram(QStringLiteral("/nonexistent/soffice"));
    // The default for each test; closingEndsTheWholeConversion lowers it for its time-out row and
    // realConverter raises it.
    TfrmDocumentViewer::SetConversionTimeout(20000);
}

void tst_DocumentViewer::cleanup() {
    // Deletes a viewer that is still open; if it already freed itself the QPointer yields null,
    // and deleting null does nothing.
    delete FViewer.data();
    // Any error recorded by the scripted UI fails the test that just ran.
    QVERIFY(FUi->Errors().isEmpty());
    SetUiServices(nullptr);
    TfrmDocumentViewer::SetOfficeProgram(QString());
    // Removes the temporary folder together with everything the test wrote into it.
    FDir.reset();
}

// Returns an empty path when the script cannot be created; callers that check for this stop before
// pointing the viewer at it.
QString tst_DocumentViewer::WriteFakeOffice(const QString &ABody) {
    const QString path = FDir->filePath(QStringLiteral("fake-office.sh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The arguments end with: --outdir <folder> <input file>.
    script.write("#!/bin/sh\nfor a; do prev2=$prev; prev=$a; done\noutdir=$prev2\ninput=$prev\n");
    // The body follows the argument loop, so it can use $outdir and $input. For example, arguments
    // ending in "--outdir /tmp/w /tmp/w/answer.docx" give outdir=/tmp/w and
    // input=/tmp/w/answer.docx.
    script.write(ABody.toUtf8());
    script.close();
    // Owner read, write and execute, so the viewer can start the script directly as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void tst_DocumentViewer::showsPdfAtHundredPercent() {
    auto *viewer = NewViewer();
    // The last argument is the save permission. The window opens without blocking, so the test
    // continues while it is shown.
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), false);
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->isModal());
    QVERIFY(viewer->IsShowingDocument());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Document Viewer - question.pdf"));
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("lblZoom"))->text(), QStringLiteral("100%"));
    // The slider counts hundredths of a percent, so 100% is 10000.
    QCOMPARE(viewer->findChild<QSlider *>(QStringLiteral("tbarZoom"))->value(), 100 * 100);
    QCOMPARE(viewer->findChild<QPdfView *>(QStringLiteral("pdfView"))->zoomFactor(), 1.0);
    QVERIFY(FUi->Messages().isEmpty());
}

void tst_DocumentViewer::zoom_data() {
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("percent");
    QTest::newRow("fraction is cut, not rounded") << 175.6 << 175;
    QTest::newRow("just under a whole number") << 99.99 << 99;
    QTest::newRow("lowest") << 50.0 << 50;
    QTest::newRow("highest") << 300.0 << 300;
    QTest::newRow("below the range") << 10.0 << 50;
}

void tst_DocumentViewer::zoom() {
    QFETCH(double, position);
    QFETCH(int, percent);
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), false);
    auto *label = viewer->findChild<QLabel *>(QStringLiteral("lblZoom"));
    auto *view = viewer->findChild<QPdfView *>(QStringLiteral("pdfView"));
    auto *slider = viewer->findChild<QSlider *>(QStringLiteral("tbarZoom"));

    viewer->SetZoomSliderPosition(position);
    QCOMPARE(viewer->ZoomPercent(), percent);
    QCOMPARE(label->text(), QString::number(percent) + QLatin1Char('%'));
    QCOMPARE(view->zoomFactor(), percent / 100.0);

    // The slider value is kept so the test can show that clicking the label resets the display and
    // the view to 100% while the slider stays where it was.
    const int sliderValue = slider->value();
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("100%"));
    QCOMPARE(view->zoomFactor(), 1.0);
    QCOMPARE(slider->value(), sliderValue);
}

// Save As is enabled only when saving is allowed and there are bytes to save; an empty document
// disables it even when it is allowed.
void tst_DocumentViewer::saveAsFollowsPermission_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("allowSave");
    QTest::addColumn<bool>("enabled");
    const QByteArray pdf = MakeTestPdf();
    QTest::newRow("allowed") << pdf << true << true;
    QTest::newRow("not allowed") << pdf << false << false;
    QTest::newRow("allowed, empty document") << QByteArray() << true << false;
}

void tst_DocumentViewer::saveAsFollowsPermission() {
    QFETCH(QByteArray, document);
    QFETCH(bool, allowSave);
    QFETCH(bool, enabled);
    auto *viewer = NewViewer();
    viewer->Execute(document, QStringLiteral("question.pdf"), allowSave);
    auto *action = viewer->findChild<QAction *>(QStringLiteral("actSaveAs"));
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), enabled);
    if (!enabled) {
        // Nothing is asked even when the handler is called directly.
        viewer->actSaveAsExecute();
        QCOMPARE(FUi->Questions().size(), 0);
    }
    // An empty document shows nothing and reports nothing.
    if (document.isEmpty()) {
        QVERIFY(!viewer->IsShowingDocument());
        QVERIFY(FUi->Messages().isEmpty());
    }
    if (!enabled)
        return;
    // An empty answer is a cancelled chooser. The question is still recorded with its title, the
    // proposed name and the suffix taken from that name.
    FUi->QueueSaveFileName(QString()); // cancelled
    action->trigger();
    QCOMPARE(FUi->Questions().size(), 1);
    QCOMPARE(FUi->Questions()[0].Title, QStringLiteral("Save Document As"));
    QCOMPARE(FUi->Questions()[0].Text, QStringLiteral("question.pdf"));
    QCOMPARE(FUi->Questions()[0].Suffix, QStringLiteral("pdf"));
    QVERIFY(FUi->Messages().isEmpty());
}

void tst_DocumentViewer::saveWritesTheBytesReceived() {
    const QString target = FDir->filePath(QStringLiteral("copy.pdf"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // If the old file were not truncated, its 100000 bytes would leave a tail after the PDF
        // and the byte comparison below would fail.
        old.write(QByteArray(100000, 'x')); // longer than the document: replacing must not leave a tail
    }
    auto *viewer = NewViewer();
    // With no file name, the title has no " - name" part and the save chooser proposes nothing.
    viewer->Execute(FPdf, QString(), true);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Document Viewer"));
    FUi->QueueSaveFileName(target);
    viewer->findChild<QAction *>(QStringLiteral("actSaveAs"))->trigger();
    QCOMPARE(FUi->Questions()[0].Text, QString()); // no file name, nothing proposed
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), FPdf);
    QVERIFY(FUi->Messages().isEmpty());
}

void tst_DocumentViewer::failedSaveIsReported() {
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), true);
    // The folder does not exist, so writing fails; the check below also shows that the viewer does
    // not create it.
    FUi->QueueSaveFileName(FDir->filePath(QStringLiteral("missing-folder/copy.pdf")));
    viewer->actSaveAsExecute();
    QCOMPARE(FUi->Messages().size(), 1);
    const auto message = FUi->Messages()[0];
    QCOMPARE(message.Kind, mkError);
    QCOMPARE(message.FirstLine(), QStringLiteral("Unable to save document."));
    // The message is exactly two lines, the heading and one reason, with no trailing newline.
    QVERIFY2(message.Text.count(QLatin1Char('\n')) == 1 && !message.Text.endsWith(QLatin1Char('\n')),
             qPrintable(message.Text));
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("missing-folder"))));
    // A failed save leaves the document and the display as they were.
    QCOMPARE(viewer->Document(), FPdf);
    QVERIFY(viewer->IsShowingDocument());
}

void tst_DocumentViewer::callerBufferMayChangeOrGo() {
    auto raw = std::make_unique<std::vector<char>>(FPdf.begin(), FPdf.end());
    // A buffer that only wraps the caller's memory, as a stream over a download would.
    QByteArray wrapped = QByteArray::fromRawData(raw->data(), qsizetype(raw->size()));
    auto *viewer = NewViewer();
    viewer->Execute(wrapped, QStringLiteral("question.pdf"), true);
    // The caller's memory is zeroed, freed and then dropped; everything after this works only if
    // Execute kept its own copy.
    std::fill(raw->begin(), raw->end(), '\0');
    raw.reset();
    wrapped = QByteArray();

    QCOMPARE(viewer->Document(), FPdf);
    // Zooming and a short wait make the view draw again from the viewer's copy after the caller's
    // memory is gone.
    viewer->SetZoomSliderPosition(150);
    QTest::qWait(10);
    QVERIFY(viewer->IsShowingDocument());
    const QString target = FDir->filePath(QStringLiteral("copy.pdf"));
    FUi->QueueSaveFileName(target);
    viewer->actSaveAsExecute();
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), FPdf);
}

void tst_DocumentViewer::streamPositionIsKept() {
    QByteArray data = FPdf;
    QBuffer stream(&data);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    // Starts the stream mid-way; Execute must read the whole document and then give the stream
    // back at the same position.
    QVERIFY(stream.seek(17));
    auto *viewer = NewViewer();
    viewer->Execute(&stream, QStringLiteral("question.pdf"), true);
    QCOMPARE(stream.pos(), 17);
    QCOMPARE(viewer->Document(), FPdf);
    QVERIFY(viewer->IsShowingDocument());
    // Overwriting the buffer afterwards must not change the copy the viewer holds.
    data.fill('\0');
    QCOMPARE(viewer->Document(), FPdf);
}

void tst_DocumentViewer::unreadableDocument_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("filename");
    // An empty reason means the message is the single heading line.
    QTest::addColumn<QString>("reason"); // the message's second line, if any
    const QByteArray pdf = MakeTestPdf();
    const QString noOffice = QStringLiteral(
        "This is a Word document. Showing it needs LibreOffice (Debian package libreoffice-writer-nogui).\n"
        "You can save it with File > Save As... and open it in a word processor.");
    // Word documents in both formats are recognised from their leading bytes. With the nonexistent
    // office program from init, both get the same two-line install hint.
    QTest::newRow("DOCX, no office program")
        << QByteArray("PK\x03\x04rest-of-zip", 15) << "answer.docx" << noOffice;
    QTest::newRow("DOC, no office program")
        << (QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(64, '\0')) << "answer.doc" << noOffice;
    QTest::newRow("not a document") << QByteArray("plain text, not a document") << "notes.txt" << QString();
    // The first third of a valid PDF, with the rest cut off.
    QTest::newRow("truncated PDF") << pdf.left(pdf.size() / 3) << "question.pdf" << QString();
    // Encrypted under a user password that the empty one does not match.
    QByteArray locked = pdf;
    // Finds the "<<" that opens the last trailer dictionary; trailer + 2 places the /Encrypt and
    // /ID entries just inside it.
    const qsizetype trailer = locked.indexOf("<<", locked.lastIndexOf("trailer"));
    locked.insert(trailer + 2, "\n/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'A') +
                                   "> /U <" + QByteArray(64, 'B') + "> /P -4 >>\n/ID [<" +
                                   QByteArray(32, 'C') + "> <" + QByteArray(32, 'C') + ">]");
    QTest::newRow("password-protected PDF")
        << locked << "locked.pdf" << QStringLiteral("The document is protected with a password.");
}

// DocumentFailed may arrive after Execute returns, so the count is polled. The window stays open,
// the message does not block, and the bytes as received can still be saved.
void tst_DocumentViewer::unreadableDocument() {
    QFETCH(QByteArray, document);
    QFETCH(QString, filename);
    QFETCH(QString, reason);
    auto *viewer = NewViewer();
    QSignalSpy failed(viewer, &TfrmDocumentViewer::DocumentFailed);
    viewer->Execute(document, filename, true);
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->IsShowingDocument());
    QCOMPARE(FUi->Messages().size(), 1);
    QCOMPARE(FUi->Messages()[0].Text, reason.isEmpty()
                                          ? QStringLiteral("Unable to open document.")
                                          : QStringLiteral("Unable to open document.\n") + reason);
    QVERIFY(!FUi->Messages()[0].Blocking);

    // Saving is still offered and keeps the bytes as they were received.
    auto *action = viewer->findChild<QAction *>(QStringLiteral("actSaveAs"));
    QVERIFY(action->isEnabled());
    const QString target = FDir->filePath(filename);
    FUi->QueueSaveFileName(target);
    action->trigger();
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), document);
}

// Shown is whether the converted result is displayed. Only the first body writes a real PDF; the
// others exit with 3, write nothing, or write text.
void tst_DocumentViewer::wordDocumentIsConverted_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("shown");
    // The fake office program records where it worked, so the test can see the folder removed.
    QTest::newRow("converted") << QStringLiteral("cp \"$PDF\" \"$outdir/$(basename \"${input%%.*}\").pdf\"\n")
                               << true;
    QTest::newRow("program fails") << QStringLiteral("exit 3\n") << false;
    QTest::newRow("no output written") << QStringLiteral("exit 0\n") << false;
    QTest::newRow("garbage output") << QStringLiteral(
                                           "echo garbage > \"$outdir/$(basename \"${input%%.*}\").pdf\"\n")
                                    << false;
}

void tst_DocumentViewer::wordDocumentIsConverted() {
    QFETCH(QString, body);
    QFETCH(bool, shown);
    const QString pdfPath = FDir->filePath(QStringLiteral("converted.pdf"));
    {
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(FPdf);
    }
    const QString workLog = FDir->filePath(QStringLiteral("workdir.txt"));
    // The script first records $outdir in workdir.txt, so that after the viewer finishes the test
    // can check that this folder was removed.
    const QString program =
        WriteFakeOffice(QStringLiteral("PDF='%1'\necho \"$outdir\" > '%2'\n%3").arg(pdfPath, workLog, body));
    QVERIFY(!program.isEmpty());
    TfrmDocumentViewer::SetOfficeProgram(program);

    const QByteArray docx("PK\x03\x04word/document.xml", 21);
    auto *viewer = NewViewer();
    QSignalSpy shownSpy(viewer, &TfrmDocumentViewer::DocumentShown);
    QSignalSpy failedSpy(viewer, &TfrmDocumentViewer::DocumentFailed);
    viewer->Execute(docx, QStringLiteral("answer.docx"), true);
    // The conversion runs in the background; the window is up meanwhile.
    QVERIFY(viewer->isVisible());
    // IsConverting is already true when Execute returns; the wait below ends at the first
    // DocumentShown or DocumentFailed, or after 15000.
    QVERIFY(viewer->IsConverting());
    QTRY_VERIFY_WITH_TIMEOUT(shownSpy.size() + failedSpy.size() > 0, 15000);
    QVERIFY(!viewer->IsConverting());
    QCOMPARE(shownSpy.size(), shown ? 1 : 0);
    QCOMPARE(viewer->IsShowingDocument(), shown);
    QCOMPARE(FUi->Messages().size(), shown ? 0 : 1);
    if (!shown)
        QCOMPARE(FUi->Messages()[0].Text, QStringLiteral("Unable to open document."));
    // The saved copy is the original document, not the PDF made from it.
    QCOMPARE(viewer->Document(), docx);

    QFile log(workLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString outDir = QString::fromUtf8(log.readAll()).trimmed();
    QVERIFY(!outDir.isEmpty());
    // Both the work folder and its parent must be gone, so the whole temporary tree made for the
    // conversion is removed whether it succeeded or not.
    QVERIFY2(!QDir(outDir).exists(), qPrintable(outDir));
    QVERIFY(!QDir(QFileInfo(outDir).path()).exists());
}

void tst_DocumentViewer::closingEndsTheWholeConversion_data() {
    QTest::addColumn<bool>("byTimeout");
    QTest::newRow("window closed") << false;
    QTest::newRow("time-out") << true;
}

// The fake program starts `sleep 300` in the background, records its pid and waits for it. Ending
// the conversion therefore has to end the helper as well as the script.
void tst_DocumentViewer::closingEndsTheWholeConversion() {
    // The launcher starts a helper and waits for it, as the office program does.
    QFETCH(bool, byTimeout);
    const QString pidFile = FDir->filePath(QStringLiteral("helper.pid"));
    const QString workLog = FDir->filePath(QStringLiteral("workdir.txt"));
    // Removes any pid file left earlier, so the wait below sees only this run's pid.
    QFile::remove(pidFile);
    const QString program = WriteFakeOffice(
        QStringLiteral("echo \"$outdir\" > '%1'\nsleep 300 &\necho $! > '%2'\nwait\n").arg(workLog, pidFile));
    TfrmDocumentViewer::SetOfficeProgram(program);
    if (byTimeout)
        TfrmDocumentViewer::SetConversionTimeout(300);
    auto *viewer = NewViewer();
    QSignalSpy failedSpy(viewer, &TfrmDocumentViewer::DocumentFailed);
    viewer->Execute(QByteArray("PK\x03\x04word", 8), QStringLiteral("slow.docx"), true);
    QVERIFY(viewer->IsConverting());
    QTRY_VERIFY(QFile(pidFile).size() > 0);
    QFile pidText(pidFile);
    QVERIFY(pidText.open(QIODevice::ReadOnly));
    // The helper's /proc entry is used to check that the process still exists.
    const QString helper = QStringLiteral("/proc/") + QString::fromLatin1(pidText.readAll()).trimmed();
    QVERIFY(QFileInfo::exists(helper));
    if (byTimeout) {
        QTRY_COMPARE_WITH_TIMEOUT(failedSpy.size(), 1, 10000);
        TfrmDocumentViewer::SetConversionTimeout(120000);
    } else {
        // Closing the window must stop the conversion; FViewer turns null once the window is
        // deleted.
        viewer->close();
        QTRY_VERIFY(FViewer.isNull());
    }
    // The helper is gone too (a killed child may linger briefly as a zombie of init), and so is the
    // temporary folder.
    auto alive = [&] {
        // A process counts as alive only while its status can be read and it is not a zombie.
        QFile status(helper + QStringLiteral("/status"));
        return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(!alive(), 5000);
    QFile log(workLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString outDir = QString::fromUtf8(log.readAll()).trimmed();
    QVERIFY(!QDir(QFileInfo(outDir).path()).exists());
}

void tst_DocumentViewer::realConverter() {
    // Without soffice on the path, the test is skipped.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the real conversion was not tried");
    // LibreOffice itself makes the Word document from a text file, then the viewer converts it back.
    const QString text = FDir->filePath(QStringLiteral("real.txt"));
    {
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A real question.\n");
    }
    QProcess make;
    // -env:UserInstallation keeps the LibreOffice profile inside the temporary folder, and
    // --outdir places real.docx beside real.txt.
    make.start(office,
               {QStringLiteral("-env:UserInstallation=file://") + FDir->filePath(QStringLiteral("lo")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                QStringLiteral("--outdir"), FDir->path(), text});
    QVERIFY(make.waitForFinished(120000));
    QFile docx(FDir->filePath(QStringLiteral("real.docx")));
    QVERIFY(docx.open(QIODevice::ReadOnly));
    TfrmDocumentViewer::SetOfficeProgram(office);
    TfrmDocumentViewer::SetConversionTimeout(120000);
    auto *viewer = NewViewer();
    QSignalSpy shownSpy(viewer, &TfrmDocumentViewer::DocumentShown);
    // Saving is not allowed here, which shows that conversion does not depend on that permission.
    viewer->Execute(docx.readAll(), QStringLiteral("real.docx"), false);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->IsConverting(), 120000);
    TfrmDocumentViewer::SetConversionTimeout(120000);
    QCOMPARE(shownSpy.size(), 1);
    QVERIFY(viewer->IsShowingDocument());
}

void tst_DocumentViewer::keyboard() {
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), true);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    auto *label = viewer->findChild<QLabel *>(QStringLiteral("lblZoom"));
    // Ctrl++ raises the zoom by 10 from 100 to 110; two presses of Ctrl+- then give 90.
    QTest::keyClick(viewer, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(viewer->ZoomPercent(), 110);
    QCOMPARE(viewer->ZoomSliderPosition(), 110.0);
    QTest::keyClick(viewer, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer->ZoomPercent(), 90);
    QCOMPARE(label->text(), QStringLiteral("90%"));
    // Resetting keeps the slider in step with the display.
    viewer->SetZoomSliderPosition(175.6);
    // Unlike clicking the label in zoom(), Ctrl+0 also moves the slider back, here from 175.6 to
    // 100.
    QTest::keyClick(viewer, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(viewer->ZoomPercent(), 100);
    QCOMPARE(viewer->ZoomSliderPosition(), 100.0);
    QCOMPARE(label->text(), QStringLiteral("100%"));

    QTest::keyClick(viewer, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(FViewer.isNull());

    // Zooming in and back keeps the part of a long document that was in view.
    viewer = NewViewer();
    // Six pages give the view something to scroll at 300%.
    viewer->Execute(MakeTestPdf(6), QStringLiteral("long.pdf"), true);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    auto *view = viewer->findChild<QAbstractScrollArea *>(QStringLiteral("pdfView"));
    QVERIFY(view);
    QScrollBar *bar = view->verticalScrollBar();
    viewer->SetZoomSliderPosition(300);
    QTRY_VERIFY(bar->maximum() > 0);
    // The view is scrolled to the middle; after the reset the scroll share must stay between 0.4
    // and 0.6, so the same part stays in view.
    bar->setValue(bar->maximum() / 2);
    QTest::keyClick(viewer, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(viewer->ZoomPercent(), 100);
    QVERIFY(bar->maximum() > 0);
    const double share = double(bar->value()) / bar->maximum();
    QVERIFY2(share > 0.4 && share < 0.6, qPrintable(QString::number(share)));

    QTest::keyClick(viewer, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(FViewer.isNull());
    viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), true);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    // Escape closes and frees the window as Ctrl+W does.
    QTest::keyClick(viewer, Qt::Key_Escape);
    QTRY_VERIFY(FViewer.isNull());
}

void tst_DocumentViewer::fitsTheScreen() {
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), true);
    const QRect available = viewer->screen()->availableGeometry();
    // The whole frame must lie inside the screen's available area, and the failure text gives both
    // sizes.
    QVERIFY2(available.contains(viewer->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(viewer->frameGeometry().width())
                            .arg(viewer->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // Centred on the available area, within 40 pixels measured as the sum of the x and y offsets.
    QVERIFY((viewer->frameGeometry().center() - available.center()).manhattanLength() <= 40);
    auto *slider = viewer->findChild<QSlider *>(QStringLiteral("tbarZoom"));
    QVERIFY(slider->isVisible());
    // The slider's rectangle, mapped into the window's coordinates, must lie inside the window.
    QVERIFY(viewer->rect().contains(QRect(slider->mapTo(viewer, QPoint(0, 0)), slider->size())));
}

void tst_DocumentViewer::secondExecuteReplacesDocument() {
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("first.pdf"), true);
    // A zoom of 200 that the second Execute must reset to 100, together with the new name, title
    // and permission.
    viewer->SetZoomSliderPosition(200);
    const QByteArray second = MakeTestPdf(1, QStringLiteral("Second"));
    viewer->Execute(second, QStringLiteral("second.pdf"), false);
    QCOMPARE(viewer->Document(), second);
    QCOMPARE(viewer->Filename(), QStringLiteral("second.pdf"));
    QVERIFY(!viewer->AllowSave());
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("actSaveAs"))->isEnabled());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Document Viewer - second.pdf"));
    QCOMPARE(viewer->ZoomPercent(), 100);
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("lblZoom"))->text(), QStringLiteral("100%"));
    QVERIFY(viewer->IsShowingDocument());

    // Replacing a document that is still being converted abandons that conversion.
    TfrmDocumentViewer::SetOfficeProgram(WriteFakeOffice(QStringLiteral("sleep 30\n")));
    QSignalSpy failedSpy(viewer, &TfrmDocumentViewer::DocumentFailed);
    viewer->Execute(QByteArray("PK\x03\x04", 4), QStringLiteral("slow.docx"), true);
    QVERIFY(viewer->IsConverting());
    // Replacing the document ends the conversion at once, and the short wait gives a late
    // DocumentFailed the chance to show up.
    viewer->Execute(FPdf, QStringLiteral("first.pdf"), true);
    QVERIFY(!viewer->IsConverting());
    QTest::qWait(50);
    QCOMPARE(failedSpy.size(), 0);
    QVERIFY(viewer->IsShowingDocument());
}

void tst_DocumentViewer::closeReleasesWindow() {
    auto *viewer = NewViewer();
    viewer->Execute(FPdf, QStringLiteral("question.pdf"), true);
    // actClose frees the window as closing by key does.
    viewer->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
    QTRY_VERIFY(FViewer.isNull());
    // The owner no longer finds it.
    QVERIFY(!FOwner.findChild<TfrmDocumentViewer *>());
}

QTEST_MAIN(tst_DocumentViewer)
// The pages' text beside the picture, from the menu, the button or Ctrl+T, for a screen reader; saving need
// not be allowed.
void tst_DocumentViewer::textViewReadsThePages() {
    // Made without an owner and not held in FViewer, so cleanup does not delete it; the guard lets
    // the test wait for its deletion after close.
    auto *viewer = new TfrmDocumentViewer;
    QPointer<TfrmDocumentViewer> guard(viewer);
    viewer->Execute(MakeTestPdf(2, QStringLiteral("Explain consideration")), QStringLiteral("q.pdf"), false);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    auto *text = viewer->findChild<QPlainTextEdit *>(QStringLiteral("memText"));
    auto *button = viewer->findChild<QPushButton *>(QStringLiteral("btnText"));
    QVERIFY(text && button);
    // The text panel starts hidden, and Save As is disabled because saving is not allowed, yet the
    // text view is still available.
    QVERIFY(!text->isVisible());
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("actSaveAs"))->isEnabled());

    // The window must be active for the Ctrl+T shortcut to reach it.
    viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(viewer, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(text->isVisible());
    QVERIFY(button->isChecked());
    // Ctrl+T shows the text, checks the button and moves focus into the text, so reading starts
    // there.
    QCOMPARE(QApplication::focusWidget(), text);
    const QString shown = text->toPlainText();
    for (const char *line :
         {"Page 1 of 2", "Explain consideration 1", "Page 2 of 2", "Explain consideration 2"})
        QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(shown));
    // The text of page 1 comes before the heading of page 2, so the pages keep their order.
    QVERIFY(shown.indexOf(QLatin1String("consideration 1")) < shown.indexOf(QLatin1String("Page 2 of 2")));

    // A new document replaces the text shown.
    viewer->Execute(MakeTestPdf(1, QStringLiteral("Define estoppel")), QStringLiteral("r.pdf"), false);
    // The new document's text replaces the old text rather than being added to it.
    QVERIFY(text->toPlainText().contains(QLatin1String("Define estoppel 1")));
    QVERIFY(!text->toPlainText().contains(QLatin1String("consideration")));

    // The button hides the text again and unchecks actShowText, so the menu stays in step with it.
    button->click();
    QVERIFY(!text->isVisible());
    QVERIFY(!viewer->findChild<QAction *>(QStringLiteral("actShowText"))->isChecked());
    viewer->close();
    QTRY_VERIFY(guard.isNull());
}

#include "tst_DocumentViewer.moc"
