// Every window for screen readers, the keyboard alone and small screens: each interactive control has a
// name and a role, Tab reaches every enabled button from the first focus, grids open their menus from the
// keyboard, the focus ring surrounds the focused control, and each window fits the screens people use with a
// 300-character event name.
#include "TScriptedUi.h"
#include "TUiTestSupport.h"

#include "app/TDO_ClientConfig_FileOnDisk.h"
#include "app/TdlgAbout.h"
#include "app/TfrmMain.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"
#include "ui/TElidedLabel.h"
#include "ui/TFocusRing.h"
#include "ui/TUiStyle.h"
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
#include "ui/TframeEventClient.h"
#include "ui/TfrmDocumentViewer.h"
#include "util/TDateTime.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A window under test and whatever it borrows.
struct TWindow {
    // Widget is the window itself. Keep holds the data a dialog was prepared from by pointer or
    // reference, so that data lives as long as this struct.
    std::unique_ptr<QWidget> Widget;
    std::shared_ptr<void> Keep;
};

// Roles a person acts on: each needs a name.
bool IsInteractive(QAccessible::Role ARole) {
    // Only these roles must carry a name; labels, groupings and other roles are not checked.
    switch (ARole) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

// This is the WCAG relative luminance. Each sRGB channel is linearised (divided by 12.92 up to
// 0.03928, otherwise raised to the power 2.4) and weighted; the weights sum to 1, so white gives 1
// and black gives 0.
double Luminance(const QColor &AColor) {
    auto channel = [](double AValue) {
        return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) +
           0.0722 * channel(AColor.blueF());
}

// This is the WCAG contrast ratio, from 1 to 21, and the order of the arguments does not matter.
// For example, white on black gives 1.05/0.05 = 21.
double Contrast(const QColor &A, const QColor &B) {
    const double a = Luminance(A), b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// Each data row builds one window through Build and inspects it in the one application. FConfig
// points every window at a local server that never answers.
class TestAccessibility : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FHome;
    // The server listens on a port chosen by the system, and initTestCase builds the server URL
    // from that port.
    QTcpServer FDeadService; // listens and never answers, so no window reaches a real service
    TDO_ClientConfig FConfig;
    QString FLongName;

    QString ConfigFolder() const { return FHome.filePath(QStringLiteral("config")); }

    // Each event has the same ID and password, a three-hour availability window on one day, and
    // three students with the same password.
    TDO_Event MakeEvent(const QString &AName) const {
        TDO_Event event;
        event.SetID(QStringLiteral("ACCESS123"));
        event.SetName(AName);
        event.SetPassword(QStringLiteral("teach"));
        event.Covid19().SetAvailabilityStartUTC(TDateTime::Encode(2026, 5, 4, 13, 0));
        event.Covid19().SetAvailabilityStopUTC(TDateTime::Encode(2026, 5, 4, 16, 0));
        event.Covid19().SetResourceFileNameAndData(QString());
        for (const char *id : {"alex.moreno", "bea.lindqvist", "chen.wu"}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromLatin1(id));
            student->SetPassword(QStringLiteral("4821"));
            event.Students().AddEntry(std::move(student));
        }
        return event;
    }

    // The event is copied through the base-class Duplicate. Then two uploads are added whose file
    // names use at most 40 characters of AName. CreatedUTC is due + (copy*10 - 15) minutes, which
    // is -5 for the first upload and +5 for the second, so one falls before the due time and one
    // after.
    std::shared_ptr<TDO_Event_WithUploadedList> MakeListed(const QString &AName) const {
        auto listed = std::make_shared<TDO_Event_WithUploadedList>();
        static_cast<TDO_Event &>(*listed).Duplicate(MakeEvent(AName));
        const TDateTime due = TDateTime::Encode(2026, 5, 4, 16, 0);
        int copy = 0;
        for (const char *student : {"alex.moreno", "bea.lindqvist"}) {
            auto upload = std::make_unique<TDO_UploadedFile>();
            upload->SetEventID(listed->ID());
            upload->SetStudentID(QString::fromLatin1(student));
            upload->SetProtectedInfo(QStringLiteral("1234"));
            upload->SetCopyNumber(1);
            upload->SetFilename(AName.left(40) + QStringLiteral(".pdf"));
            upload->SetFileData("answer");
            upload->SetSubmitDueUTC(due);
            upload->SetCreatedUTC(due.AddMinutes(++copy * 10 - 15));
            listed->Uploads().push_back(std::move(upload));
        }
        return listed;
    }

    // Builds the named window in a typical state with AName as the event's (and documents') name.
    TWindow Build(const QString &AKind, const QString &AName) {
        // An unknown kind leaves Widget null.
        TWindow w;
        if (AKind == QLatin1String("main")) {
            // The main window reads the configuration file that initTestCase saved in this folder.
            w.Widget = std::make_unique<TfrmMain>(ConfigFolder());
        } else if (AKind == QLatin1String("about")) {
            w.Widget = std::make_unique<TdlgAbout>();
        } else if (AKind == QLatin1String("eventOpen")) {
            auto dlg = std::make_unique<TdlgEventOpen>();
            dlg->Prepare(FConfig, TdlgEventOpen::etEvent, QString(), QString());
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("student")) {
            auto dlg = std::make_unique<TdlgEventClient>(FConfig);
            dlg->Frame()->Perform(FConfig);
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("paymentMethod")) {
            auto dlg = std::make_unique<TdlgSelectPaymentMethod>();
            dlg->Prepare(FConfig);
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("card")) {
            auto dlg = std::make_unique<TdlgStripe_CardPaymentInformation>();
            const TzovPayment_Data_PaymentRequirements fee(TzovPaymentProcessor::ppStripeTest, 500, AName);
            dlg->Prepare(FConfig, fee);
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("coupon")) {
            auto dlg = std::make_unique<TdlgCouponCode_PaymentInformation>();
            dlg->Prepare(FConfig, AName);
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("eventEdit")) {
            // The dialog receives a raw pointer; Keep owns the event so the pointer stays valid
            // while the window exists.
            auto event = std::make_shared<TDO_Event>(MakeEvent(AName));
            auto dlg = std::make_unique<TdlgEventAddEdit>();
            dlg->Prepare(FConfig, event.get());
            w.Keep = event;
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("studentEdit")) {
            auto event = std::make_shared<TDO_Event>(MakeEvent(AName));
            auto dlg = std::make_unique<TdlgEventEdit_Student>();
            // Opens the student editor for the first two of the three students together.
            dlg->Prepare({event->Students().Entries()[0].get(), event->Students().Entries()[1].get()}, true);
            w.Keep = event;
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("password")) {
            w.Widget = std::make_unique<TdlgPasswordPrompt>();
        } else if (AKind == QLatin1String("receiptEvent")) {
            auto dlg = std::make_unique<TdlgPaymentReceipt_EventCreate>();
            dlg->Prepare(FConfig, MakeEvent(AName));
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("receiptUpload")) {
            const TDO_Event event = MakeEvent(AName);
            TDO_UploadedFile upload;
            upload.SetEventID(event.ID());
            upload.SetStudentID(QStringLiteral("alex.moreno"));
            upload.SetProtectedInfo(QStringLiteral("1234"));
            upload.SetFilename(AName + QStringLiteral(".pdf"));
            upload.SetFileData("answer");
            upload.SetCreatedUTC(TDateTime::Encode(2026, 5, 4, 15, 0));
            auto dlg = std::make_unique<TdlgPaymentReceipt_UploadFile>();
            dlg->Prepare(FConfig, event, upload);
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("files")) {
            auto listed = MakeListed(AName);
            auto dlg = std::make_unique<TdlgEventFiles>();
            dlg->Prepare(FConfig, *listed);
            w.Keep = listed;
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("activity")) {
            auto listed = MakeListed(AName);
            auto dlg = std::make_unique<TdlgEventFiles_Students>();
            dlg->Prepare(FConfig, *listed, true);
            w.Keep = listed;
            w.Widget = std::move(dlg);
        } else if (AKind == QLatin1String("viewer")) {
            // WA_DeleteOnClose is turned off because the unique_ptr also owns the viewer, and
            // closing it must not delete it a second time.
            auto *viewer = new TfrmDocumentViewer;
            viewer->setAttribute(Qt::WA_DeleteOnClose, false);
            viewer->Execute(MakeTestPdf(2, QStringLiteral("Question")), AName + QStringLiteral(".pdf"),
                            false);
            w.Widget.reset(viewer);
        }
        // Prepare or Execute may already have shown the window; it is shown here only if not.
        if (w.Widget && !w.Widget->isVisible())
            w.Widget->show();
        return w;
    }

    // These fifteen kinds match the branches of Build; fitsScreen_data repeats the same list.
    static void AllWindows() {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"main", "about", "eventOpen", "student", "paymentMethod", "card", "coupon", "eventEdit",
              "studentEdit", "password", "receiptEvent", "receiptUpload", "files", "activity", "viewer"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Every widget that may take the focus by Tab, in chain order from AStart.
    static QList<QWidget *> TabReached(QWidget *AWindow, int APresses) {
        QList<QWidget *> seen;
        // Presses Tab up to APresses times from the current focus and records each distinct widget
        // once, so a chain that wraps around adds nothing new. It stops early when focus is lost
        // or moves to another window.
        for (int i = 0; i < APresses; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != AWindow)
                break;
            if (!seen.contains(focus))
                seen << focus;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return seen;
    }

private slots:
    void initTestCase() {
        // HOME and XDG_CONFIG_HOME are redirected to the temporary directory before any window
        // exists, so the windows read and write settings there.
        qputenv("HOME", FHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", FHome.filePath(QStringLiteral(".config")).toLocal8Bit());
        TScriptedUi::Install().SetFailOnUnexpected(false);
        // Only the server's address is used; no connection it receives is ever answered.
        QVERIFY(FDeadService.listen(QHostAddress::LocalHost));
        FConfig.SetServerBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(FDeadService.serverPort()));
        QVERIFY(QDir().mkpath(ConfigFolder()));
        // The main window's configuration file is written with the dead server's URL, so the main
        // window also reaches no real service.
        TDO_ClientConfig_FileOnDisk file(QString::fromLatin1(TfrmMain::ConfigFilename), ConfigFolder());
        file.Config().SetServerBaseURL(FConfig.ServerBaseURL());
        QVERIFY(file.Save());
        // "Contracts " repeated 30 times is 300 characters; trimming drops the last space (299),
        // and '!' brings it back to 300.
        FLongName = QStringLiteral("Contracts ").repeated(30).trimmed() + QLatin1Char('!');
        QCOMPARE(FLongName.size(), 300);
        // Installed once for the whole application; focusRing relies on TFocusRing::Current()
        // afterwards.
        TFocusRing::Install();
    }
    void init() { TScriptedUi::Install().SetFailOnUnexpected(false); }
    void cleanup() {
        // Popups left open by a test, such as context menus, are closed so they do not hold the
        // focus or the active window in the next test.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowType() == Qt::Popup)
                widget->close();
    }

    // A screen reader's view of the window: every interactive control shown (or named for showing later)
    // carries a role and a name made of words, and no two input fields share a name.
    void namesAndRoles_data() { AllWindows(); }
    // Walks the accessibility tree of one window and collects every fault before failing, so one
    // run reports them all.
    void namesAndRoles() {
        QFETCH(QString, kind);
        TWindow w = Build(kind, QStringLiteral("Contracts midterm"));
        QVERIFY(w.Widget);
        QVERIFY(QTest::qWaitForWindowExposed(w.Widget.get()));
        QStringList faults;
        QMap<QString, QString> fieldNames;
        int named = 0;
        // A valid name needs at least two letters in a row, so an empty name, a single letter or a
        // name of only symbols fails.
        const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *AIface) {
            if (!AIface || !AIface->isValid())
                return;
            QWidget *widget = qobject_cast<QWidget *>(AIface->object());
            // Widgets whose object names start with "qt_" come from Qt itself and count only when
            // they are shown.
            const bool own = widget && !widget->objectName().isEmpty() &&
                             !widget->objectName().startsWith(QLatin1String("qt_"));
            const bool shown = widget && widget->isVisibleTo(w.Widget.get());
            // Hidden controls are still checked when they have their own object name, because they
            // may be shown later.
            if (widget && (shown || own) && IsInteractive(AIface->role())) {
                QString name = AIface->text(QAccessible::Name);
                // A list's name on Linux is its current entry; readers name it by the label it is the buddy
                // of.
                if (AIface->role() == QAccessible::ComboBox) {
                    const auto labels = AIface->relations(QAccessible::Label);
                    name = labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
                }
                const QString where =
                    QStringLiteral("%1 (%2, role %3)")
                        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                        .arg(int(AIface->role()));
                // Names that pass are counted, and the count is logged per window below.
                if (!word.match(name).hasMatch())
                    faults << QStringLiteral("%1 is named \"%2\"").arg(where, name);
                else
                    ++named;
                const bool field = AIface->role() == QAccessible::EditableText ||
                                   AIface->role() == QAccessible::SpinBox ||
                                   AIface->role() == QAccessible::ComboBox;
                // Duplicate names are looked for among shown fields only. A repeat is reported
                // against the last field recorded under that name.
                if (field && !name.isEmpty() && shown) {
                    if (fieldNames.contains(name))
                        faults << QStringLiteral("%1 and %2 are both named \"%3\"")
                                      .arg(fieldNames[name], where, name);
                    fieldNames[name] = where;
                }
            }
            // Recurses through every child, so controls at any depth are reached.
            for (int i = 0; i < AIface->childCount(); ++i)
                walk(AIface->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(w.Widget.get()));
        qInfo("%s: %d named controls", qPrintable(kind), named);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // A window exposing no named interactive control fails, so an empty tree cannot pass.
        QVERIFY(named > 0);
    }

    // From the first focus, Tab reaches every enabled button; the first focus is the window's first field.
    void tabReachesEveryButton_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::newRow("main") << "main"
                              << "optCreateEvent";
        QTest::newRow("eventOpen") << "eventOpen"
                                   << "txtID";
        QTest::newRow("student") << "student"
                                 << "edtEventCode";
        QTest::newRow("paymentMethod") << "paymentMethod" << QString();
        QTest::newRow("card") << "card" << QString();
        QTest::newRow("coupon") << "coupon" << QString();
        QTest::newRow("eventEdit") << "eventEdit"
                                   << "txtName";
        QTest::newRow("studentEdit") << "studentEdit" << QString();
        QTest::newRow("password") << "password" << QString();
        QTest::newRow("receiptEvent") << "receiptEvent" << QString();
        QTest::newRow("receiptUpload") << "receiptUpload" << QString();
        QTest::newRow("files") << "files" << QString();
        QTest::newRow("activity") << "activity" << QString();
        QTest::newRow("viewer") << "viewer" << QString();
        QTest::newRow("about") << "about" << QString();
    }
    void tabReachesEveryButton() {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        TWindow w = Build(kind, QStringLiteral("Contracts midterm"));
        QWidget *window = w.Widget.get();
        window->activateWindow();
        // Focus is set only in an active window, so the test waits for activation before reading
        // the first focus.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *start = QApplication::focusWidget();
        QVERIFY2(start && start->window() == window, "the window starts with no focus");
        // An empty first name skips the check of which control starts with the focus.
        if (!first.isEmpty())
            QCOMPARE(start->objectName(), first);
        // Every widget that can take focus is a child of the window, so pressing Tab this many
        // times plus two covers any chain.
        const int focusable = window->findChildren<QWidget *>().size();
        const QList<QWidget *> reached = TabReached(window, focusable + 2);
        QStringList missed;
        // Hidden and disabled buttons are skipped, as are buttons in other windows such as child
        // dialogs, and a grid's corner button.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(window) || !button->isEnabled() || button->window() != window)
                continue;
            if (qobject_cast<QAbstractItemView *>(button->parentWidget()))
                continue; // the corner button of a grid
            // Tab stops once in a group of radio buttons; the arrows move within it.
            auto sameGroup = [button](QWidget *AReached) {
                auto *radio = qobject_cast<QRadioButton *>(AReached);
                return radio && radio->autoExclusive() && qobject_cast<QRadioButton *>(button) &&
                       radio->parentWidget() == button->parentWidget();
            };
            // A button counts as missed when neither it nor an auto-exclusive radio button sharing
            // its parent was reached.
            if (!reached.contains(button) && std::none_of(reached.begin(), reached.end(), sameGroup))
                missed << (button->objectName().isEmpty() ? button->text() : button->objectName());
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached by Tab: ") + missed.join(u", ")));
    }

    // The Menu key and Shift+F10 open each grid's context menu.
    void gridMenuFromKeyboard_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Three grids and two key combinations give six rows.
        for (auto [kind, grid] : {std::pair{"eventEdit", "gridStudents"}, std::pair{"files", "gridUploads"},
                                  std::pair{"activity", "gridStudents"}}) {
            QTest::addRow("%s menu key", kind) << kind << grid << int(Qt::Key_Menu) << int(Qt::NoModifier);
            QTest::addRow("%s shift+f10", kind) << kind << grid << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        }
    }
    void gridMenuFromKeyboard() {
        QFETCH(QString, kind);
        QFETCH(QString, grid);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TWindow w = Build(kind, QStringLiteral("Contracts midterm"));
        auto *view = w.Widget->findChild<QAbstractItemView *>(grid);
        QVERIFY(view);
        w.Widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.Widget.get()));
        view->setFocus();
        bool opened = false;
        // If the grid opens its menu with a nested event loop, keyClick does not return until the
        // menu closes. The timer still fires inside that loop, records whether the menu has any
        // actions, and closes it.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = !menu->actions().isEmpty();
                menu->close();
            }
        });
        poll.start();
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Events are processed while waiting up to 2 s for the menu to appear.
        QTRY_VERIFY_WITH_TIMEOUT(opened, 2000);
    }

    // The ring surrounds whichever control has the focus, and stands out 3:1 against every backing it
    // sits on.
    void focusRing_data() { AllWindows(); }
    void focusRing() {
        QFETCH(QString, kind);
        // The colour checks do not depend on the window, so each row repeats them. Each backing
        // colour, and plain white, must reach a contrast of at least 3:1 with the ring.
        for (TUiColor backing : {TUiColor::WindowBackground, TUiColor::ActionBlue, TUiColor::ActionGreen,
                                 TUiColor::HelpPopup, TUiColor::AmountBox})
            QVERIFY(Contrast(TUiStyle::Color(TUiColor::FocusIndicator), TUiStyle::Color(backing)) >= 3.0);
        QVERIFY(Contrast(TUiStyle::Color(TUiColor::FocusIndicator), Qt::white) >= 3.0);
        TWindow w = Build(kind, QStringLiteral("Contracts midterm"));
        QWidget *window = w.Widget.get();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        int checked = 0;
        for (QWidget *control : window->findChildren<QWidget *>()) {
            // Controls that cannot take focus by Tab, or that pass their focus to a proxy, are
            // skipped.
            if (!control->isVisibleTo(window) || !control->isEnabled() ||
                !(control->focusPolicy() & Qt::TabFocus) || control->focusProxy())
                continue;
            control->setFocus(Qt::TabFocusReason);
            // setFocus can be refused; such controls are skipped rather than failed.
            if (QApplication::focusWidget() != control)
                continue;
            TFocusRing *ring = TFocusRing::Current();
            QVERIFY2(ring, qPrintable(control->objectName()));
            QCOMPARE(ring->widget(), control);
            // Both rectangles are mapped to window coordinates. The ring must contain the control
            // and be strictly larger than it.
            const QRect around(ring->mapTo(window, QPoint(0, 0)), ring->size());
            const QRect inside(control->mapTo(window, QPoint(0, 0)), control->size());
            QVERIFY2(around.contains(inside) && around != inside, qPrintable(control->objectName()));
            // Drawn, in its colour, on the left and right of the control (a few controls a window).
            if (checked < 3) {
                // Grabbing the window is costly, so pixels are sampled only for the first three
                // controls. The samples are the left and right edges of the ring at its vertical
                // centre, clipped to the window.
                const QImage shot = window->grab().toImage();
                const QRect seen = around.intersected(window->rect());
                for (const QPoint at :
                     {QPoint(seen.left(), seen.center().y()), QPoint(seen.right(), seen.center().y())})
                    QVERIFY2(shot.pixelColor(at) == TUiStyle::Color(TUiColor::FocusIndicator),
                             qPrintable(control->objectName()));
            }
            ++checked;
        }
        // A window with no control that actually took the focus fails.
        QVERIFY(checked > 0);
    }

    // A name from outside shows elided, and a screen reader and the tooltip still give all of it.
    void elidedNameKeepsWholeText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("files") << "files"
                               << "lblEventName";
        QTest::newRow("receipt") << "receiptEvent"
                                 << "lblEventName";
    }
    void elidedNameKeepsWholeText() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        TWindow w = Build(kind, FLongName);
        QVERIFY(QTest::qWaitForWindowExposed(w.Widget.get()));
        auto *name = w.Widget->findChild<TElidedLabel *>(label);
        QVERIFY(name);
        // The label is narrower than the full name, so the text must be elided.
        QVERIFY(name->width() < name->fontMetrics().horizontalAdvance(FLongName));
        // The shown text must end with U+2026, the horizontal ellipsis.
        QVERIFY(name->ShownText().endsWith(QChar(0x2026)));
        QCOMPARE(name->toolTip(), FLongName);
        // The accessible name must be the full 300 characters, not the shown text.
        QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), FLongName);
    }

    // Each window fits the screen at the scale people use, with a 300-character event name and file name:
    // every button lies inside the window and the window inside the screen.
    void fitsScreen_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scale");
        const struct {
            const char *Name;
            QSize Screen;
            double Scale;
        } screens[] = {{"1920x1080@1.5", {1920, 1080}, 1.5},
                       {"1366x768@1.25", {1366, 768}, 1.25},
                       {"1024x768@1", {1024, 768}, 1.0}};
        // Fifteen kinds times three screens give 45 rows.
        for (const char *kind :
             {"main", "about", "eventOpen", "student", "paymentMethod", "card", "coupon", "eventEdit",
              "studentEdit", "password", "receiptEvent", "receiptUpload", "files", "activity", "viewer"})
            for (const auto &s : screens)
                QTest::addRow("%s %s", kind, s.Name) << QString::fromLatin1(kind) << s.Screen << s.Scale;
    }
    void fitsScreen() {
        QFETCH(QString, kind);
        QFETCH(QSize, screen);
        QFETCH(double, scale);
        // The room a window has in logical pixels: the screen divided by the scale, less a title bar and a
        // panel.
        const QSize room = QSize(int(screen.width() / scale), int(screen.height() / scale)) - QSize(0, 80);
        TWindow w = Build(kind, FLongName);
        QWidget *window = w.Widget.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window cannot shrink below either its minimum size hint or its explicit minimum
        // size, so both must fit.
        QVERIFY2(window->minimumSizeHint().width() <= room.width() &&
                     window->minimumSize().width() <= room.width(),
                 qPrintable(QStringLiteral("at least %1 wide").arg(window->minimumSizeHint().width())));
        QVERIFY2(window->minimumSizeHint().height() <= room.height() &&
                     window->minimumSize().height() <= room.height(),
                 qPrintable(QStringLiteral("at least %1 high").arg(window->minimumSizeHint().height())));
        // The window is shrunk to fit the room, and the short wait lets the resize and layout take
        // effect.
        window->resize(window->size().boundedTo(room));
        QTest::qWait(10);
        QVERIFY2(window->width() <= room.width() && window->height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
        const QRect inside = window->rect();
        // Every visible button of this window must lie wholly inside the shrunk window.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(window) || button->window() != window)
                continue;
            const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(inside.contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                                         .arg(button->objectName())
                                                         .arg(at.x())
                                                         .arg(at.y())
                                                         .arg(at.width())
                                                         .arg(at.height())
                                                         .arg(inside.width())
                                                         .arg(inside.height())));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
