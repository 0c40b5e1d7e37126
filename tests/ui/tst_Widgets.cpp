// The small shared widgets: password show/hide button, branding strip, busy indicator, transfer progress.
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TShowHideButton.h"
#include "ui/TTransferProgress.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Each widget is tested on a shown parent form, since most checks are of visibility.
class tst_Widgets : public QObject {
    Q_OBJECT
private slots:
    void showHideButtonToggles();
    void brandingStripVisibility_data();
    void brandingStripVisibility();
    void busyIndicatorStartsAndStops();
    void transferProgressInWords_data();
    void transferProgressInWords();
};

// MB is 1024 * 1024 bytes; permille is Value * 1000 / Maximum, and -1 means Maximum is 0, a bar
// with nothing to measure against.
void tst_Widgets::transferProgressInWords_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("filesDone");
    QTest::addColumn<int>("filesTotal");
    QTest::addColumn<QString>("text"); // before any time-left estimate
    QTest::addColumn<int>("permille"); // -1: the bar has nothing to measure against
    const qint64 MB = 1024 * 1024;
    QTest::newRow("bytes of a total") << 10 * MB << 40 * MB << 0 << 0 << "10.0 MB of 40.0 MB" << 250;
    QTest::newRow("all there") << 40 * MB << 40 * MB << 0 << 0 << "40.0 MB of 40.0 MB" << 1000;
    QTest::newRow("total unknown") << 512 * 1024LL << -1LL << 0 << 0 << "512.0 KB" << -1;
    // The total is unknown, but one of four files done still gives 250, so the bar follows the
    // file count.
    QTest::newRow("a batch of files") << 3 * MB << -1LL << 1 << 4 << "1 of 4 files, 3.0 MB received" << 250;
}

void tst_Widgets::transferProgressInWords() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, filesDone);
    QFETCH(int, filesTotal);
    QFETCH(QString, text);
    QFETCH(int, permille);
    TTransferProgress progress;
    // Start shows the widget and Finish hides it again.
    progress.Start();
    QVERIFY(!progress.isHidden());
    progress.SetBytes(done, total);
    if (filesTotal > 0)
        progress.SetFiles(filesDone, filesTotal);
    // An estimate may follow once time has passed; the words before it are fixed.
    QVERIFY2(progress.Text().startsWith(text), qPrintable(progress.Text()));
    if (permille < 0) {
        QCOMPARE(progress.Maximum(), 0);
    } else {
        // Integer division, e.g. 10 MB of 40 MB gives 250.
        QCOMPARE(progress.Value() * 1000 / progress.Maximum(), permille);
    }
    progress.Finish();
    QVERIFY(progress.isHidden());
    QCOMPARE(TTransferProgress::TimeLeftText(0), QString());
    // Times are in milliseconds; 0 gives no text, and 150000 is 2.5 minutes, shown as about 3.
    QCOMPARE(TTransferProgress::TimeLeftText(45000), QStringLiteral("about 45 s left"));
    QCOMPARE(TTransferProgress::TimeLeftText(150000), QStringLiteral("about 3 min left"));
}

void tst_Widgets::showHideButtonToggles() {
    QWidget form;
    auto *edit = new QLineEdit(&form);
    edit->setEchoMode(QLineEdit::Normal);
    auto *button = new TShowHideButton(edit, &form);
    form.show();

    QCOMPARE(button->text(), QStringLiteral("●/A"));
    // Attaching masks a field that was plain.
    QVERIFY(button->IsMasked());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->IsMasked());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->IsMasked());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);

    // Another field: it follows the button's current state; the first is left alone.
    auto *other = new QLineEdit(&form);
    // Unmasking first also unmasks the first field; the new field takes the button's current
    // state, and the later click changes only it.
    button->SetMasked(false);
    button->SetEdit(other);
    QCOMPARE(other->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(other->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);

    // The field going away first must not leave the button with a dangling pointer.
    delete other;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->Edit(), nullptr);
}

void tst_Widgets::brandingStripVisibility_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::newRow("text") << "Northfield College" << true;
    // Empty or blank-only text leaves the strip hidden and unconfigured.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
}

void tst_Widgets::brandingStripVisibility() {
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QWidget form;
    auto *strip = new TBrandingStrip(&form);
    form.show();
    // Hidden before anything is set, even on a shown form.
    QVERIFY(!strip->isVisible());

    // The first colour becomes the fill and the third the label's text colour; the label shows the
    // text unchanged.
    strip->SetStrip(QColor(0x11, 0x22, 0x33), QColor(Qt::white), QColor(Qt::yellow), text);
    QCOMPARE(strip->isVisible(), visible);
    QCOMPARE(strip->IsConfigured(), visible);
    if (visible) {
        auto *label = strip->findChild<QLabel *>(QStringLiteral("lblBrand"));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        QCOMPARE(strip->FillColor(), QColor(0x11, 0x22, 0x33));
    }

    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A banner image shows the strip even when its text was blank, and clears the text; Clear
    // hides it, and a null pixmap leaves it hidden.
    strip->SetBanner(image, QColor(Qt::black));
    QVERIFY(strip->isVisible());
    QVERIFY(strip->Text().isEmpty());
    strip->Clear();
    QVERIFY(!strip->isVisible());
    strip->SetBanner(QPixmap());
    QVERIFY(!strip->isVisible());
}

// Start and SetBusy(true) both start it, and Stop and SetBusy(false) both stop it; by default
// stopping also hides it.
void tst_Widgets::busyIndicatorStartsAndStops() {
    QWidget form;
    auto *busy = new TBusyIndicator(&form);
    form.show();
    QVERIFY(!busy->IsBusy());
    QVERIFY(!busy->isVisible());
    busy->Start();
    QVERIFY(busy->IsBusy());
    QVERIFY(busy->isVisible());
    busy->SetBusy(false);
    QVERIFY(!busy->IsBusy());
    QVERIFY(!busy->isVisible());

    // With hiding turned off, the indicator stays visible after Stop.
    busy->SetHideWhenStopped(false);
    busy->SetBusy(true);
    busy->Stop();
    QVERIFY(!busy->IsBusy());
    QVERIFY(busy->isVisible());
}

QTEST_MAIN(tst_Widgets)
#include "tst_Widgets.moc"
