/*
 * Shows a document's bytes in a PDF view, zoomed by a slider, with an optional Save As of the
 * bytes as received. Execute copies the bytes, and DetectFormat chooses the path. PDF and unknown
 * data load straight from an in-memory buffer through ShowPdf. DOC and DOCX are written to a
 * temporary folder and converted by an external office program; the finished, errorOccurred and
 * timeout handlers each lead to ConversionEnded, which loads the produced PDF. CloseDocument and
 * AbandonConversion reset the shared conversion state (process, timer, folder) before each new
 * load and in the destructor. The slider, the keyboard actions and the label all end in ApplyZoom.
 */
#include "TfrmDocumentViewer.h"

#include "TBusyIndicator.h"
#include "TUiServices.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif
#include <functional>

namespace {

// A function-local static, so one override is shared by every window and can be set before any
// window exists; empty means searching the PATH.
QString &OfficeProgramOverride() {
    static QString program;
    return program;
}

// Milliseconds, shared by every window; 120000 is two minutes. StartConversion reads it when a
// conversion starts, so a change only affects later conversions.
int &ConversionTimeout() {
    static int msecs = 120000;
    return msecs;
}

// The office program names its output after its input, so "document.docx" yields
// "out/document.pdf", the path ConversionEnded reads.
const QString ConvertBaseName = QStringLiteral("document");

} // namespace

TfrmDocumentViewer::TfrmDocumentViewer(QWidget *AOwner)
    : QMainWindow(AOwner, Qt::Window), FPdf(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("frmDocumentViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setWindowTitle(tr("Document Viewer"));
    resize(800, 900);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    FView = new QPdfView(central);
    FView->setObjectName(QStringLiteral("pdfView"));
    FView->setPageMode(QPdfView::PageMode::MultiPage);
    FView->setZoomMode(QPdfView::ZoomMode::Custom);
    layout->addWidget(FView, 1);

    // A child of the view, placed in its top-left corner, so it sits over the pages while a
    // conversion runs.
    FBusy = new TBusyIndicator(FView);
    FBusy->setGeometry(8, 8, 32, 32);

    auto *zoomRow = new QHBoxLayout();
    zoomRow->setContentsMargins(8, 4, 8, 4);
    FZoomSlider = new QSlider(Qt::Horizontal, central);
    FZoomSlider->setObjectName(QStringLiteral("tbarZoom"));
    // The range is in hundredths of a percent: 50*100=5000 to 300*100=30000. A single step of 100
    // is one percent and a page step is ten percent.
    FZoomSlider->setRange(ZoomMin * ZoomSliderScale, ZoomMax * ZoomSliderScale);
    FZoomSlider->setSingleStep(ZoomSliderScale);
    FZoomSlider->setPageStep(10 * ZoomSliderScale);
    FZoomSlider->setValue(100 * ZoomSliderScale);
    FZoomLabel = new QLabel(QStringLiteral("100%"), central);
    FZoomLabel->setObjectName(QStringLiteral("lblZoom"));
    // The width of the widest text the label can show is reserved, so the slider does not shift as
    // the text changes.
    FZoomLabel->setMinimumWidth(FZoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("3000%")));
    FZoomLabel->setCursor(Qt::PointingHandCursor);
    FZoomLabel->setToolTip(tr("Click for 100%"));
    // QLabel has no click signal; eventFilter turns a left-button release into lblZoomClick.
    FZoomLabel->installEventFilter(this);
    zoomRow->addWidget(FZoomSlider, 1);
    zoomRow->addWidget(FZoomLabel);
    layout->addLayout(zoomRow);
    setCentralWidget(central);
    connect(FZoomSlider, &QSlider::valueChanged, this, &TfrmDocumentViewer::tbarZoomChange);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    FSaveAs = fileMenu->addAction(tr("Save As..."));
    FSaveAs->setObjectName(QStringLiteral("actSaveAs"));
    FSaveAs->setShortcut(QKeySequence::SaveAs);
    connect(FSaveAs, &QAction::triggered, this, &TfrmDocumentViewer::actSaveAsExecute);
    fileMenu->addSeparator();
    FClose = fileMenu->addAction(tr("Close"));
    FClose->setObjectName(QStringLiteral("actClose"));
    // Escape also closes the window, and WA_DeleteOnClose then frees it.
    FClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(FClose, &QAction::triggered, this, &QWidget::close);

    // Zoom from the keyboard moves the slider, so the slider, the label and the display stay in step.
    QMenu *viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("mnuView"));
    auto addZoom = [this, viewMenu](const QString &ACaption, const char *AName,
                                    const QList<QKeySequence> &AKeys, std::function<void()> AStep) {
        QAction *action = viewMenu->addAction(ACaption);
        action->setObjectName(QLatin1String(AName));
        action->setShortcuts(AKeys);
        connect(action, &QAction::triggered, this, AStep);
    };
    // Steps from FZoomPercent, the whole percent, not from the slider: at 175.6 Zoom In goes to
    // 185, capped at ZoomMax. Moving the slider reaches ApplyZoom through tbarZoomChange.
    addZoom(tr("Zoom In"), "actZoomIn",
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { SetZoomSliderPosition(qMin<double>(ZoomMax, FZoomPercent + 10)); });
    addZoom(tr("Zoom Out"), "actZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            [this] { SetZoomSliderPosition(qMax<double>(ZoomMin, FZoomPercent - 10)); });
    // ApplyZoom is also called directly because setValue emits no valueChanged when the slider
    // already stands at 100.
    addZoom(tr("Actual Size"), "actZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
        SetZoomSliderPosition(100);
        ApplyZoom(100);
    });

    FView->setDocument(FPdf);
    // Sets the factor and the label before any document is loaded; UpdateActions then disables
    // Save As, since there are no bytes yet.
    ApplyZoom(100);
    UpdateActions();
}

// The conversion is abandoned first, which kills the process and removes its folder while the
// members still exist. The view is then detached before FPdf and the FDisplayBuffer member are
// destroyed.
TfrmDocumentViewer::~TfrmDocumentViewer() {
    AbandonConversion();
    // Detach the component from the buffer before either goes away.
    FView->setDocument(nullptr);
    FPdf->close();
}

void TfrmDocumentViewer::Execute(const QByteArray &ADocument, const QString &AFilename, bool AAllowSave) {
    // Drops any earlier document and any running conversion, so a second call starts clean.
    CloseDocument();
    // A real copy: ADocument may wrap memory it does not own (QByteArray::fromRawData), and sharing
    // that would let the caller's later change or release reach the window.
    FDocument = QByteArray(ADocument.constData(), ADocument.size());
    FFilename = AFilename;
    FAllowSave = AAllowSave;
    setWindowTitle(AFilename.isEmpty() ? tr("Document Viewer") : tr("Document Viewer - %1").arg(AFilename));
    UpdateActions();

    // DOC and DOCX go to an asynchronous conversion whose result arrives later in ConversionEnded.
    // PDF and unknown data are tried directly, and unknown data fails in ShowPdf. Empty data shows
    // an empty window without an error.
    if (!FDocument.isEmpty()) {
        const TDocumentFormat format = DetectFormat(FDocument);
        if (format == dfDoc || format == dfDocx)
            StartConversion(format);
        else if (!ShowPdf(FDocument))
            LoadFailed(FProtected ? tr("The document is protected with a password.") : QString());
    }
    // Only the first showing is sized and centred; a second Execute on an open window keeps the
    // user's size and place.
    if (!isVisible())
        FitToScreen();
    show();
    raise();
    activateWindow();
}

void TfrmDocumentViewer::FitToScreen() {
    const QScreen *display = parentWidget() ? parentWidget()->screen() : screen();
    if (!display)
        return;
    // The whole window, frame included, inside the available area, so the zoom row is never cut off.
    const QRect available = display->availableGeometry();
    // A fixed allowance for the window frame. For example, an available area of 1366x728 bounds
    // 800x900 by 1350x688, giving 800x688.
    const QSize frameExtra(16, 40);
    const QSize size = QSize(800, 900).boundedTo(available.size() - frameExtra);
    resize(size);
    QRect frame(QPoint(0, 0), size + frameExtra);
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void TfrmDocumentViewer::Execute(QIODevice *ADocument, const QString &AFilename, bool AAllowSave) {
    QByteArray data;
    // Sequential devices cannot be rewound, so they give no data and an empty window. The seek
    // back restores the read position even when readAll ran.
    if (ADocument && ADocument->isOpen() && !ADocument->isSequential()) {
        const qint64 position = ADocument->pos();
        if (ADocument->seek(0))
            data = ADocument->readAll();
        ADocument->seek(position);
    }
    Execute(data, AFilename, AAllowSave);
}

// The QPointer becomes null when the process object is deleted, and AbandonConversion clears it
// too.
bool TfrmDocumentViewer::IsConverting() const { return !FConverter.isNull(); }

bool TfrmDocumentViewer::IsShowingDocument() const {
    return FPdf->status() == QPdfDocument::Status::Ready && FPdf->pageCount() > 0;
}

double TfrmDocumentViewer::ZoomSliderPosition() const {
    // A slider value of 17560 gives 175.6.
    return double(FZoomSlider->value()) / ZoomSliderScale;
}

void TfrmDocumentViewer::SetZoomSliderPosition(double APercent) {
    // Rounded to the nearest hundredth: 175.555 becomes 17556.
    FZoomSlider->setValue(int(std::lround(APercent * ZoomSliderScale)));
}

TfrmDocumentViewer::TDocumentFormat TfrmDocumentViewer::DetectFormat(const QByteArray &AData) {
    // PDF allows junk before the header within the first kilobyte.
    if (AData.left(1024).contains("%PDF-"))
        return dfPdf;
    // Data with this prefix is classed DOC and data with the next one DOCX; the office program
    // then decides whether it can convert it.
    if (AData.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return dfDoc;
    if (AData.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return dfDocx;
    return dfUnknown;
}

void TfrmDocumentViewer::SetOfficeProgram(const QString &AProgram) { OfficeProgramOverride() = AProgram; }

QString TfrmDocumentViewer::OfficeProgram() {
    // The override wins. Otherwise the first of the two names found on the PATH is used, and empty
    // means neither was found, which StartConversion reports through Text_NoConverter.
    if (!OfficeProgramOverride().isEmpty())
        return OfficeProgramOverride();
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void TfrmDocumentViewer::SetConversionTimeout(int AMSecs) { ConversionTimeout() = AMSecs; }

void TfrmDocumentViewer::actSaveAsExecute() {
    // Writes FDocument, the bytes as received: for DOC and DOCX it saves the original file, not
    // the converted PDF on display.
    if (!FAllowSave || FDocument.isEmpty())
        return;
    const QString name =
        Ui().GetSaveFileName(this, tr("Save Document As"), FFilename, QString(), QStringLiteral("pdf"));
    if (name.isEmpty())
        return;
    // Written aside and moved into place, so a failed save leaves an existing file as it was.
    QSaveFile file(name);
    // Holds the error of the first step that failed; later steps are skipped.
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(FDocument) != FDocument.size())
        error = file.errorString();
    else if (!file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        // Drops what was written so far, so only a complete commit replaces the target.
        file.cancelWriting();
        Ui().ShowError(this, tr("Unable to save document."), error);
    }
}

void TfrmDocumentViewer::tbarZoomChange(int ASliderValue) {
    // The whole-number part: 175.6 zooms to 175, never rounds up to 176.
    ApplyZoom(ASliderValue / ZoomSliderScale);
}

void TfrmDocumentViewer::lblZoomClick() { ApplyZoom(100); }

bool TfrmDocumentViewer::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // Only a left-button release on the label is consumed; all other events pass on.
    if (AWatched == FZoomLabel && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        lblZoomClick();
        return true;
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

void TfrmDocumentViewer::ApplyZoom(int APercent) {
    // The same part of the document stays in view: each scroll bar keeps its place as a share of its range.
    QScrollBar *const bars[] = {FView->horizontalScrollBar(), FView->verticalScrollBar()};
    // Example: a vertical bar at 500 of 1000 keeps the share 0.5, and with a new maximum of 2000
    // it is set to 1000. A bar with maximum 0 keeps share 0, the top or left edge.
    double shares[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (bars[i]->maximum() > 0)
            shares[i] = double(bars[i]->value()) / bars[i]->maximum();
    FZoomPercent = APercent;
    FView->setZoomFactor(APercent / 100.0);
    for (int i = 0; i < 2; ++i)
        bars[i]->setValue(int(std::lround(shares[i] * bars[i]->maximum())));
    FZoomLabel->setText(QString::number(APercent) + QLatin1Char('%'));
}

void TfrmDocumentViewer::CloseDocument() {
    // The conversion is abandoned first, and the PDF is closed before its buffer, so the component
    // is never left reading from a closed device.
    AbandonConversion();
    FPdf->close();
    FDisplayBuffer.close();
    FDisplayBytes.clear();
    FDocument.clear();
}

bool TfrmDocumentViewer::CanOpenPdf(const QByteArray &AData, QString *AReason) {
    // Works on a local copy with its own QPdfDocument, so no window is touched; success is the
    // same Ready-with-pages test ShowPdf uses. The reason order is: password, then no PDF header
    // in the first kilobyte, then damaged.
    QByteArray bytes = AData;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() == QPdfDocument::Status::Ready && pdf.pageCount() > 0)
        return true;
    if (AReason) {
        if (pdf.error() == QPdfDocument::Error::IncorrectPassword)
            *AReason = tr("The document is protected with a password.");
        else if (DetectFormat(AData) != dfPdf)
            *AReason = tr("The file is not a PDF document.");
        else
            *AReason = tr("The PDF document is damaged or has no pages.");
    }
    return false;
}

bool TfrmDocumentViewer::ShowPdf(const QByteArray &APdf) {
    FProtected = false;
    FPdf->close();
    FDisplayBuffer.close();
    // The buffer and its bytes are members, so they stay alive as long as FPdf holds the loaded
    // document.
    FDisplayBytes = APdf;
    FDisplayBuffer.setBuffer(&FDisplayBytes);
    if (!FDisplayBuffer.open(QIODevice::ReadOnly))
        return false;
    FPdf->load(&FDisplayBuffer);
    if (FPdf->status() != QPdfDocument::Status::Ready || FPdf->pageCount() <= 0) {
        // Recorded before closing, so Execute and ConversionEnded can choose the password message.
        FProtected = FPdf->error() == QPdfDocument::Error::IncorrectPassword;
        FPdf->close();
        FDisplayBuffer.close();
        FDisplayBytes.clear();
        return false;
    }
    // Each newly shown document starts at 100%, with the slider and the display set together.
    SetZoomSliderPosition(100);
    ApplyZoom(100);
    emit DocumentShown();
    return true;
}

void TfrmDocumentViewer::LoadFailed(const QString &AReason) {
    // Not waiting for the user: the (empty) window stays usable, so it can still be saved or closed.
    QString text = tr("Unable to open document.");
    if (!AReason.isEmpty())
        text += QLatin1Char('\n') + AReason;
    // Emits DocumentFailed right after the message is opened, without waiting for it to close.
    Ui().ShowMessageNonBlocking(this, mkError, windowTitle(), text);
    emit DocumentFailed();
}

QString TfrmDocumentViewer::Text_NoConverter() const {
    QString text = tr("This is a Word document. Showing it needs LibreOffice (Debian package "
                      "libreoffice-writer-nogui).");
    // The Save As hint appears only when saving is allowed.
    if (FAllowSave)
        text +=
            QLatin1Char('\n') + tr("You can save it with File > Save As... and open it in a word processor.");
    return text;
}

void TfrmDocumentViewer::UpdateActions() { FSaveAs->setEnabled(FAllowSave && !FDocument.isEmpty()); }

void TfrmDocumentViewer::StartConversion(TDocumentFormat AFormat) {
    const QString program = OfficeProgram();
    const QFileInfo programInfo(program);
    // The program must exist as an executable file before anything is written. The temporary
    // folder then holds the input file, "out" and the program's profile.
    if (program.isEmpty() || !programInfo.isFile() || !programInfo.isExecutable()) {
        LoadFailed(Text_NoConverter());
        return;
    }
    FConversionDir = std::make_unique<QTemporaryDir>();
    const QString input = FConversionDir->filePath(
        ConvertBaseName + (AFormat == dfDoc ? QStringLiteral(".doc") : QStringLiteral(".docx")));
    const QString outDir = FConversionDir->filePath(QStringLiteral("out"));
    QFile inputFile(input);
    // Any failure deletes the temporary folder through reset and reports no reason.
    if (!FConversionDir->isValid() || !QDir().mkpath(outDir) || !inputFile.open(QIODevice::WriteOnly) ||
        inputFile.write(FDocument) != FDocument.size() || !inputFile.flush()) {
        FConversionDir.reset();
        LoadFailed();
        return;
    }
    inputFile.close();

    auto *process = new QProcess(this);
    FConverter = process;
    process->setProgram(program);
    // A profile of its own, so a copy of the office program the user already has open neither
    // swallows the request nor gets its settings touched.
    process->setArguments(
        {QStringLiteral("-env:UserInstallation=") +
             QUrl::fromLocalFile(FConversionDir->filePath(QStringLiteral("profile"))).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
         QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, input});
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A process group of its own: the office launcher starts helpers, and ending the conversion must end
    // all of them, not only the launcher.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    // Signals from a process that is no longer FConverter, such as an abandoned or replaced one,
    // are ignored.
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == FConverter)
            ConversionEnded(true);
    });
    // Only a failure to start ends the conversion here; a crash also emits finished, and the
    // exit-status check in ConversionEnded rejects it.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError AError) {
        if (AError == QProcess::FailedToStart && process == FConverter)
            ConversionEnded(false);
    });

    FConversionTimer = new QTimer(this);
    FConversionTimer->setSingleShot(true);
    connect(FConversionTimer, &QTimer::timeout, this, [this] {
        if (FConverter) {
            // Disconnected first, so the finished signal caused by the kill cannot call
            // ConversionEnded a second time.
            FConverter->disconnect(this);
            KillProcessTree(FConverter);
            ConversionEnded(false);
        }
    });
    FConversionTimer->start(ConversionTimeout());
    // The busy indicator runs until AbandonConversion stops it, whatever way the conversion ends.
    FBusy->Start();
    process->start();
}

void TfrmDocumentViewer::ConversionEnded(bool AStarted) {
    QByteArray pdf;
    // The output is read only after a normal exit with code 0, and it must be read before
    // AbandonConversion deletes the folder.
    if (AStarted && FConverter && FConverter->exitStatus() == QProcess::NormalExit &&
        FConverter->exitCode() == 0) {
        QFile output(
            FConversionDir->filePath(QStringLiteral("out/") + ConvertBaseName + QStringLiteral(".pdf")));
        if (output.open(QIODevice::ReadOnly))
            pdf = output.readAll();
    }
    AbandonConversion();
    // Missing or empty output counts as a failure, like a PDF that does not load.
    if (pdf.isEmpty() || !ShowPdf(pdf))
        LoadFailed(FProtected ? tr("The document is protected with a password.") : QString());
}

void TfrmDocumentViewer::KillProcessTree(QProcess *AProcess) {
#ifdef Q_OS_UNIX
    const qint64 pid = AProcess->processId();
    // A negative pid signals the whole process group that setpgid created. The kill below ends the
    // launcher itself, which is all it ends where no group was set up.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    AProcess->kill();
}

void TfrmDocumentViewer::AbandonConversion() {
    // Stops the indicator and clears FConverter and FConversionTimer, so a later call meets null
    // pointers and does not touch the process or timer again.
    FBusy->Stop();
    if (FConversionTimer) {
        FConversionTimer->stop();
        FConversionTimer->deleteLater();
        FConversionTimer = nullptr;
    }
    if (QProcess *process = FConverter) {
        FConverter = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            KillProcessTree(process);
            // Killed processes end at once; waiting keeps them from writing into the removed folder.
            process->waitForFinished(2000);
        }
        // Possibly inside one of its own signals: let it go once control is back in the event loop.
        process->deleteLater();
    }
    // Destroying the QTemporaryDir removes the folder with its input, output and profile.
    FConversionDir.reset();
}
