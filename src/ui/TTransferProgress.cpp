/*
 * Shows a progress bar and a text line for a transfer, worked out from the last counts given.
 * Start resets the counts, starts the clock and shows the widget; SetBytes and SetFiles store new
 * counts; Finish hides it. Each of these setters calls Update, which rebuilds the bar and text
 * from the stored counts. A file count, when set, takes precedence over bytes, and a time estimate
 * is added from the elapsed time and the fraction done.
 */
#include "TTransferProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

namespace {
// The bar counts in thousandths when it follows bytes: a byte count does not fit the bar's int.
constexpr int KBarSteps = 1000;
} // namespace

TTransferProgress::TTransferProgress(QWidget *AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("pnlTransfer"));
    barTransfer = new QProgressBar(this);
    barTransfer->setObjectName(QStringLiteral("barTransfer"));
    barTransfer->setTextVisible(false);
    barTransfer->setMinimumWidth(120);
    lblTransfer = new QLabel(this);
    lblTransfer->setObjectName(QStringLiteral("lblTransfer"));
    lblTransfer->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barTransfer, 1);
    layout->addWidget(lblTransfer);
    hide();
}

// The byte total goes back to -1 and the file total to 0, so the bar stays busy until SetBytes or
// SetFiles gives a total.
void TTransferProgress::Start() {
    FBytesDone = 0;
    FBytesTotal = -1;
    FFilesDone = 0;
    FFilesTotal = 0;
    FClock.start();
    Update();
    show();
}

void TTransferProgress::Finish() { hide(); }

void TTransferProgress::SetBytes(qint64 ADone, qint64 ATotal) {
    // A negative count is stored as 0; the total is kept as given, and a total of 0 or below
    // counts as unknown in Update.
    FBytesDone = qMax<qint64>(0, ADone);
    FBytesTotal = ATotal;
    Update();
}

void TTransferProgress::SetFiles(int ADone, int ATotal) {
    FFilesDone = qMax(0, ADone);
    FFilesTotal = qMax(0, ATotal);
    Update();
}

QString TTransferProgress::Text() const { return lblTransfer->text(); }
int TTransferProgress::Value() const { return barTransfer->value(); }
int TTransferProgress::Maximum() const { return barTransfer->maximum(); }

QString TTransferProgress::SizeText(qint64 ABytes) {
    return QLocale().formattedDataSize(ABytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString TTransferProgress::TimeLeftText(qint64 AMSecs) {
    // Rounds up to whole seconds, then to whole minutes: 61000 ms gives 61 s, then (61+59)/60 = 2,
    // "about 2 min left"; 0 ms gives an empty text.
    const qint64 seconds = (AMSecs + 999) / 1000;
    if (seconds < 1)
        return QString();
    if (seconds < 60)
        return tr("about %1 s left").arg(seconds);
    return tr("about %1 min left").arg((seconds + 59) / 60);
}

void TTransferProgress::Update() {
    // Before the first Start the clock is not valid, so elapsed is 0 and no time left is shown.
    const qint64 elapsed = FClock.isValid() ? FClock.elapsed() : 0;
    // The part done so far, as a fraction, from what is known best: the files of a batch, else the bytes.
    double fraction = -1;
    QString text;
    if (FFilesTotal > 0) {
        fraction = double(FFilesDone) / FFilesTotal;
        text = tr("%1 of %2 files, %3 received").arg(FFilesDone).arg(FFilesTotal).arg(SizeText(FBytesDone));
    } else if (FBytesTotal > 0) {
        // qMin keeps the fraction at 1 or below when more bytes arrive than announced, so the bar
        // never passes its maximum.
        fraction = double(qMin(FBytesDone, FBytesTotal)) / double(FBytesTotal);
        text = tr("%1 of %2").arg(SizeText(FBytesDone), SizeText(FBytesTotal));
    } else {
        text = SizeText(FBytesDone);
    }
    // Only a fraction strictly between 0 and 1 gives an estimate. For example, 3 of 4 files after
    // 6000 ms gives a fraction of 0.75, and 6000 × 0.25 / 0.75 = 2000 ms, "about 2 s left"; the
    // bar shows 750 of 1000.
    if (fraction > 0 && fraction < 1) {
        const QString left = TimeLeftText(qint64(elapsed * (1 - fraction) / fraction));
        if (!left.isEmpty())
            text = tr("%1, %2").arg(text, left);
    }
    if (fraction < 0) {
        barTransfer->setRange(0, 0); // busy: nothing to measure against yet
    } else {
        barTransfer->setRange(0, KBarSteps);
        barTransfer->setValue(int(fraction * KBarSteps));
    }
    lblTransfer->setText(text);
}
