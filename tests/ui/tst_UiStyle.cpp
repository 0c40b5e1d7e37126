// Contrast of the program's colours in the light and the dark scheme: the style module's pairs, and every
// text actually drawn on the main windows under a light and a dark palette.
#include "TUiTestSupport.h"

#include "app/TfrmMain.h"
#include "data/TDO_ClientConfig.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgCouponCode_PaymentInformation.h"
#include "ui/TdlgEventAddEdit.h"
#include "ui/TdlgEventClient.h"
#include "ui/TdlgEventEdit_Student.h"
#include "ui/TdlgEventFiles.h"
#include "ui/TdlgEventOpen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(TUiScheme)

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor &AColor) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) +
           0.0722 * channel(AColor.blueF());
}

double Ratio(const QColor &A, const QColor &B) {
    const double a = Luminance(A), b = Luminance(B);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

void UsePalette(TUiScheme AScheme) { UseTestPalette(AScheme == TUiScheme::Dark); }

// The colour behind a widget: the nearest one that fills its own background, else its window.
QColor BackgroundOf(const QWidget *AWidget) {
    for (const QWidget *w = AWidget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Window);
    }
    return QColor();
}

} // namespace

class TestUiStyle : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FHome;

private slots:
    void initTestCase() {
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toLocal8Bit());
    }

    void schemeFollowsPalette() {
        UsePalette(TUiScheme::Dark);
        QCOMPARE(TUiStyle::Scheme(), TUiScheme::Dark);
        UsePalette(TUiScheme::Light);
        QCOMPARE(TUiStyle::Scheme(), TUiScheme::Light);
    }

    void pairsMeetAA_data() {
        QTest::addColumn<TUiScheme>("scheme");
        QTest::addColumn<int>("pair");
        for (const TUiScheme scheme : {TUiScheme::Light, TUiScheme::Dark}) {
            for (int i = 0; i < TUiStyle::Pairs().size(); ++i)
                QTest::addRow("%s %s", scheme == TUiScheme::Dark ? "dark" : "light",
                              TUiStyle::Pairs().at(i).Name)
                    << scheme << i;
        }
    }
    void pairsMeetAA() {
        QFETCH(TUiScheme, scheme);
        QFETCH(int, pair);
        const TUiColorPair &p = TUiStyle::Pairs().at(pair);
        const QColor background = TUiStyle::Color(p.Background, scheme);
        const QColor text = TUiStyle::Color(p.Text, scheme);
        const double ratio = Ratio(background, text);
        qInfo("%s: %s on %s %.2f:1", p.Name, qPrintable(text.name()), qPrintable(background.name()), ratio);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // Every label, check box, radio button and group title the windows draw, measured against what is behind
    // it, in the state it is in (a disabled label is drawn in the palette's faint disabled colour).
    void windowTextsReadable_data() {
        QTest::addColumn<TUiScheme>("scheme");
        QTest::addColumn<std::function<QWidget *()>>("make");
        const QList<std::pair<const char *, std::function<QWidget *()>>> windows{
            {"main window", [] { return new TfrmMain; }},
            {"Create Event", [] { return new TdlgEventAddEdit; }},
            {"event open", [] { return new TdlgEventOpen; }},
            {"student editor", [] { return new TdlgEventEdit_Student; }},
            {"student window",
             [] {
                 static TDO_ClientConfig config;
                 return new TdlgEventClient(config);
             }},
            {"download files", [] { return new TdlgEventFiles; }},
            {"coupon", [] { return new TdlgCouponCode_PaymentInformation; }},
        };
        for (const TUiScheme scheme : {TUiScheme::Light, TUiScheme::Dark}) {
            for (const auto &[name, make] : windows)
                QTest::addRow("%s %s", scheme == TUiScheme::Dark ? "dark" : "light", name) << scheme << make;
        }
    }
    void windowTextsReadable() {
        QFETCH(TUiScheme, scheme);
        QFETCH(std::function<QWidget *()>, make);
        UsePalette(scheme);
        std::unique_ptr<QWidget> window(make());
        window->ensurePolished();
        QStringList faint;
        int measured = 0;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window.get()))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                text = label->text();
                if (Qt::mightBeRichText(text)) {
                    QTextDocument doc;
                    doc.setHtml(text);
                    text = doc.toPlainText();
                }
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                // Push and tool buttons draw on their own face (palette pairs or the style module's faces).
                if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
                    continue;
                text = button->text();
            } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
                text = group->title();
            }
            if (text.trimmed().isEmpty())
                continue;
            ++measured;
            const QPalette::ColorGroup state = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
            QColor fore = w->palette().color(state, QPalette::WindowText);
            // A colour written into rich text is the one drawn; a label draws other links in the
            // application's link colour, whatever its own palette says.
            static const QRegularExpression inlineColor(QStringLiteral("color:\\s*(#[0-9a-fA-F]{6})"));
            if (auto *label = qobject_cast<QLabel *>(w)) {
                const QRegularExpressionMatch match = inlineColor.match(label->text());
                if (match.hasMatch())
                    fore = QColor(match.captured(1));
                else if (label->text().contains(QStringLiteral("<a ")))
                    fore = QApplication::palette().color(QPalette::Link);
            }
            const QColor back = BackgroundOf(w);
            const double ratio = Ratio(fore, back);
            if (ratio < 4.5)
                faint << QStringLiteral("%1 \"%2\" %3 on %4 %5:1")
                             .arg(w->objectName(), text.left(30), fore.name(), back.name())
                             .arg(ratio, 0, 'f', 2);
        }
        QVERIFY(measured > 0);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestUiStyle)
#include "tst_UiStyle.moc"
