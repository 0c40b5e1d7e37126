// The user's language: the built German catalogue is found and used, and under a pseudo-translation that
// wraps every message no visible text of any window is left unwrapped (it would have escaped tr()), and the
// longer texts still leave every button inside its window.
#include "app/TTranslations.h"
#include "app/TdlgAbout.h"
#include "app/TfrmMain.h"
#include "data/TDO_ClientConfig.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgAccommodationPINPrompt.h"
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

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Wraps every message it is asked for, so a text that reaches the screen unwrapped did not pass through tr().
class TPseudoTranslator : public QTranslator {
public:
    // No catalogue is ever loaded into this translator, so it reports itself non-empty to keep
    // from being treated as an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *ASource, const char *, int) const override {
        const QString source = QString::fromUtf8(ASource);
        // An empty source stays empty instead of becoming a bare marker; for example "Go" becomes
        // "[!! Go !!]".
        return source.isEmpty() ? QString() : QStringLiteral("[!! ") + source + QStringLiteral(" !!]");
    }
};

// What is left of a text once every wrapped message is taken out; letters left there came from outside tr().
bool HasUnwrappedWords(QString AText) {
    // The non-greedy match removes two wrapped messages next to each other one by one and keeps
    // the text between them under test. DotMatchesEverything lets a wrapped message span line
    // breaks.
    static const QRegularExpression wrapped(QStringLiteral("\\[!! .*? !!\\]"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // For example "[!! Name !!]: x" leaves ": x", whose x counts as unwrapped.
    AText.remove(wrapped);
    for (const QChar c : AText) {
        // Only letters count. Digits, spaces and punctuation left over pass, so "[!! Price !!]
        // 12.50" gives false.
        if (c.isLetter())
            return true;
    }
    // An empty text, or one made only of wrapped messages, has nothing unwrapped.
    return false;
}

QString PlainText(const QString &AText) {
    // Plain text is checked as it stands. Rich text is turned into its visible text first, so the
    // letters of HTML tags are not counted as unwrapped words.
    if (!Qt::mightBeRichText(AText))
        return AText;
    QTextDocument doc;
    doc.setHtml(AText);
    return doc.toPlainText();
}

// Walks up from the object through every parent. One marked ancestor exempts the object and all
// its descendants, so data shown in the window is not taken for untranslated interface text.
bool IsDataText(const QObject *AObject) {
    for (const QObject *o = AObject; o; o = o->parent()) {
        if (o->property(TUiStyle::DataTextProperty).toBool())
            return true;
    }
    return false;
}

// Every text a person can see or hear of the window: titles, labels, buttons, group titles, tooltips,
// placeholders, column headings, menu and action texts. Each entry names where it was found.
QStringList UnwrappedTexts(QWidget &AWindow) {
    QStringList found;
    // Each finding records the object's name, the kind of text and the text itself, so a failure
    // points at the widget to fix.
    auto check = [&found](const QObject *AWhere, const QString &AKind, const QString &AText) {
        if (IsDataText(AWhere) || !HasUnwrappedWords(AText))
            return;
        found << QStringLiteral("%1 %2: \"%3\"").arg(AWhere->objectName(), AKind, AText);
    };
    // The window title is checked only for the window itself. Child widgets are checked for the
    // other kinds of text below.
    check(&AWindow, QStringLiteral("title"), AWindow.windowTitle());
    QList<QWidget *> widgets = AWindow.findChildren<QWidget *>();
    // The window itself goes into the list as well, so its own tooltip and accessible name are
    // checked too.
    widgets.prepend(&AWindow);
    for (QWidget *w : widgets) {
        if (auto *label = qobject_cast<QLabel *>(w))
            check(w, QStringLiteral("label"), PlainText(label->text()));
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            check(w, QStringLiteral("button"), button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            check(w, QStringLiteral("group"), group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            check(w, QStringLiteral("placeholder"), edit->placeholderText());
        if (auto *menu = qobject_cast<QMenu *>(w))
            check(w, QStringLiteral("menu"), menu->title());
        // Only the horizontal headers of views that have a model are checked. The cell contents
        // are left alone, as they are data.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                check(w, QStringLiteral("heading"), view->model()->headerData(c, Qt::Horizontal).toString());
        }
        // Every widget's tooltip and accessible name are checked. Empty ones pass because they
        // have no letters.
        check(w, QStringLiteral("tooltip"), PlainText(w->toolTip()));
        check(w, QStringLiteral("accessible name"), w->accessibleName());
    }
    // Only actions that are QObject descendants of the window are found. An action owned by
    // another object is not seen.
    for (QAction *action : AWindow.findChildren<QAction *>()) {
        check(action, QStringLiteral("action"), action->text());
        check(action, QStringLiteral("action tooltip"), action->toolTip());
    }
    return found;
}

// Buttons that the window's size leaves partly outside it.
QStringList ButtonsOutside(QWidget &AWindow) {
    QStringList outside;
    for (QAbstractButton *button : AWindow.findChildren<QAbstractButton *>()) {
        // Buttons hidden relative to the window, including those under a hidden ancestor, cannot
        // be seen and so cannot stick out.
        if (!button->isVisibleTo(&AWindow))
            continue;
        // The button's top-left corner is mapped into window coordinates. The whole rectangle must
        // lie inside: in a window 400 wide, a button at x 350 that is 80 wide reaches 430 and is
        // reported.
        const QRect area(button->mapTo(&AWindow, QPoint(0, 0)), button->size());
        if (!AWindow.rect().contains(area))
            outside << button->objectName() + QLatin1Char(' ') + button->text();
    }
    return outside;
}

using TMakeWindow = std::function<QWidget *()>;

} // namespace

// Lets a std::function serve as a QTest data column type.
Q_DECLARE_METATYPE(TMakeWindow)

class TestTranslations : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FHome;
    // This is a member so that it outlives the data rows whose lambdas keep a pointer to it.
    TDO_ClientConfig FConfig;

private slots:
    void initTestCase() {
        // Set before any configuration is read, so nothing touches the real home of the user who
        // runs the tests.
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    // Runs after every test and installs the C locale, so a catalogue installed by one test does
    // not reach the next.
    void cleanup() { TTranslations::Install(QLocale::c()); }

    // The build made the German catalogue where the program looks for it, and the windows use it.
    void germanCatalogue() {
        // Install returns the path of the catalogue it loaded. The next test shows an empty result
        // when there is none.
        const QString file = TTranslations::Install(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY2(file.endsWith(QStringLiteral("tavix_de.qm")), qPrintable(file));
        // The windows are built after the catalogue is installed, because their texts are set at
        // construction.
        TfrmMain window;
        QCOMPARE(window.findChild<QRadioButton *>("optCreateEvent")->text().trimmed(),
                 QStringLiteral("Veranstaltung anlegen"));
        TdlgEventAddEdit create;
        QCOMPARE(create.findChild<QAbstractButton *>("btnClose")->text(), QStringLiteral("Schließen"));
    }

    // A language without a catalogue keeps the English texts rather than failing.
    void unknownLanguageStaysEnglish() {
        // An empty path means no catalogue was installed.
        QVERIFY(TTranslations::Install(QLocale(QLocale::Zulu, QLocale::SouthAfrica)).isEmpty());
        TfrmMain window;
        QCOMPARE(window.findChild<QAbstractButton *>("btnSelect")->text(), QStringLiteral("Go"));
    }

    void everyTextTranslatable_data() {
        QTest::addColumn<TMakeWindow>("make");
        // The pointer is captured by value. It stays valid because FConfig lives as long as the
        // test object.
        TDO_ClientConfig *config = &FConfig;
        QTest::newRow("main window") << TMakeWindow([] { return new TfrmMain; });
        QTest::newRow("about") << TMakeWindow([] { return new TdlgAbout; });
        QTest::newRow("create event") << TMakeWindow([] { return new TdlgEventAddEdit; });
        QTest::newRow("event open") << TMakeWindow([] { return new TdlgEventOpen; });
        QTest::newRow("student editor") << TMakeWindow([] { return new TdlgEventEdit_Student; });
        QTest::newRow("student window") << TMakeWindow([config] { return new TdlgEventClient(*config); });
        QTest::newRow("download files") << TMakeWindow([] { return new TdlgEventFiles; });
        QTest::newRow("download students") << TMakeWindow([] { return new TdlgEventFiles_Students; });
        QTest::newRow("payment method") << TMakeWindow([] { return new TdlgSelectPaymentMethod; });
        QTest::newRow("card payment") << TMakeWindow([] { return new TdlgStripe_CardPaymentInformation; });
        QTest::newRow("coupon") << TMakeWindow([] { return new TdlgCouponCode_PaymentInformation; });
        QTest::newRow("password prompt") << TMakeWindow([] { return new TdlgPasswordPrompt; });
        QTest::newRow("PIN prompt") << TMakeWindow([] { return new TdlgAccommodationPINPrompt; });
        QTest::newRow("event receipt") << TMakeWindow([] { return new TdlgPaymentReceipt_EventCreate; });
        QTest::newRow("upload receipt") << TMakeWindow([] { return new TdlgPaymentReceipt_UploadFile; });
    }
    void everyTextTranslatable() {
        QFETCH(TMakeWindow, make);
        // The translator is installed before the window is made, so every text set during
        // construction passes through it.
        TPseudoTranslator pseudo;
        QCoreApplication::installTranslator(&pseudo);
        std::unique_ptr<QWidget> window(make());
        // Showing the window and waiting until it is exposed gives the layouts their real sizes,
        // which ButtonsOutside needs.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList unwrapped = UnwrappedTexts(*window);
        const QStringList outside = ButtonsOutside(*window);
        // Both lists are gathered, and the window and local translator removed, before any
        // QVERIFY. A failing QVERIFY returns at once and would leave a destroyed translator
        // installed.
        window.reset();
        QCoreApplication::removeTranslator(&pseudo);
        QVERIFY2(unwrapped.isEmpty(), qPrintable(QStringLiteral("%1 outside tr():\n").arg(unwrapped.size()) +
                                                 unwrapped.join(QLatin1Char('\n'))));
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("outside the window: ") + outside.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
