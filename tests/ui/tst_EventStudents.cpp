// The event student list: cell editing, new rows, every action with its question, imports and merges,
// the accommodation view behind its PIN, sorting and ticks, and the export. Runs once per zone, as the date
// cells are local time.
#include "TExportReadBack.h"
#include "TScriptedUi.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "ui/TStudentListModel.h"
#include "ui/TdlgAccommodationPINPrompt.h"
#include "ui/TdlgEventEdit_Student.h"
#include "ui/TdlgPasswordPrompt.h"
#include "ui/TframeEventStudents.h"
#include "util/TDateTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Adds a student to the event and returns a reference taken before the move.
// editKeepsStartedWindows keeps that reference and reads the entry through it after the frame has
// edited the list. AStarted sets a check-out time, which is what makes a student count as started
// in the delete and edit tests.
TDO_Event_StudentEntry &AddStudent(TDO_Event &AEvent, const QString &AID,
                                   const QString &APassword = QString(), bool AStarted = false) {
    auto s = std::make_unique<TDO_Event_StudentEntry>();
    s->SetID(AID);
    s->SetPassword(APassword);
    if (AStarted)
        s->SetCheckedOutUTC(TDateTime::Encode(2026, 5, 1, 9));
    TDO_Event_StudentEntry &ref = *s;
    AEvent.Students().AddEntry(std::move(s));
    return ref;
}

// Returns the IDs in the event's own order, so tests can check where imports append and how
// sorting reorders the stored list.
QStringList IDs(const TDO_Event &AEvent) {
    QStringList ids;
    for (const auto &s : AEvent.Students().Entries())
        ids.append(s->ID());
    return ids;
}

// Runs AFn on the modal dialog of type T once it is up; a missing dialog is closed so the test cannot hang.
template <typename T, typename F> void WhenModal(F AFn) {
    // A zero-delay timer on qApp runs once the modal dialog's event loop is turning. Rejecting an
    // unexpected dialog lets its exec return, so the test reports a failure instead of blocking.
    QTimer::singleShot(0, qApp, [AFn] {
        QWidget *modal = QApplication::activeModalWidget();
        if (T *dlg = qobject_cast<T *>(modal)) {
            AFn(dlg);
            return;
        }
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        QFAIL("the expected dialog did not open");
    });
}

// Serves both the password prompt and the accommodation PIN prompt. A null text cancels, while an
// empty but non-null text would press OK with nothing typed.
void AnswerPrompt(TdlgSecretPrompt *APrompt, const QString &AText) {
    if (AText.isNull()) {
        APrompt->reject();
        return;
    }
    APrompt->EntryEdit()->setText(AText);
    APrompt->OKButton()->click();
}

} // namespace

class TestEventStudents : public QObject {
    Q_OBJECT
private:
    // Points at the scripted UI that init installs; the object is not owned here.
    TScriptedUi *FUi = nullptr;
    TDO_ClientConfig FConfig;
    // A new event is made in init, and the frame over it is destroyed in cleanup, so the frame
    // never outlives the event it shows.
    std::unique_ptr<TDO_Event> FEvent;
    std::unique_ptr<TframeEventStudents> FFrame;

    // Valid only after Open has created the frame.
    TStudentListModel &Model() { return *FFrame->Model(); }
    // Every test opens the frame itself, after filling FEvent, since Setup reads the event's
    // students. Resizing and showing give real column widths and header positions for the mouse
    // and width checks.
    void Open(TOperationMode AMode) {
        FFrame = std::make_unique<TframeEventStudents>();
        FFrame->Setup(FEvent.get(), AMode, &FConfig);
        FFrame->resize(700, 400);
        FFrame->show();
    }
    // Ticks are the check state of column 0; each setData must be accepted.
    void Tick(const QList<int> &ARows) {
        for (int r : ARows)
            QVERIFY(Model().setData(Model().index(r, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Returns null for an unknown name, so a renamed button fails at its first use.
    QPushButton *Button(const char *AName) { return FFrame->findChild<QPushButton *>(QLatin1String(AName)); }
    QString LastMessage() const {
        // Gives an empty string when nothing was reported, which accommodationMode compares with
        // its empty error column.
        return FUi->Messages().isEmpty() ? QString() : FUi->Messages().last().Text;
    }

private slots:
    void init() {
        FUi = &TScriptedUi::Install();
        FEvent = std::make_unique<TDO_Event>();
        // The event ID reappears in the export's file name and list name.
        FEvent->SetID(QStringLiteral("ABC123"));
    }
    void cleanup() {
        // The frame goes first, then the clock fixed by exportList is reset. Checking
        // PendingAnswers makes any queued answer that no question used into a failure.
        FFrame.reset();
        TClock::Reset();
        QCOMPARE(FUi->PendingAnswers(), 0);
    }

    // Cleaning, "_Copy" against the other students, refusal of an empty ID, and the cell showing what is
    // stored.
    void idCellEdits_data() {
        // The row names carry the reasons. "AB" matches "ab" regardless of letter case. "5678" and
        // "5678_Copy" both exist, so the suffix is added twice. Blanks are removed inside the ID
        // too, and cleaning happens before the clash check. A student's own ID in other capitals
        // is no clash, and an ID of only blanks leaves the old one stored.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("taken") << "1234"
                               << "1234_Copy";
        QTest::newRow("taken twice") << "5678"
                                     << "5678_Copy_Copy";
        QTest::newRow("other letter case") << "ab"
                                           << "ab_Copy";
        QTest::newRow("blanks cleaned") << "  x y  "
                                        << "xy";
        QTest::newRow("cleaned onto taken") << "12 34"
                                            << "1234_Copy";
        QTest::newRow("own ID in capitals") << "OWN"
                                            << "OWN";
        QTest::newRow("only blanks refused") << "   "
                                             << "own";
    }
    void idCellEdits() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AddStudent(*FEvent, QStringLiteral("own"));
        AddStudent(*FEvent, QStringLiteral("1234"));
        AddStudent(*FEvent, QStringLiteral("5678"));
        AddStudent(*FEvent, QStringLiteral("5678_Copy"));
        AddStudent(*FEvent, QStringLiteral("AB"));
        Open(omAdd);
        // Row 0 is the student "own", so the editor must open on that text.
        const QModelIndex cell = Model().index(0, TStudentListModel::colID);
        FFrame->Grid()->setCurrentIndex(cell);
        FFrame->Grid()->edit(cell);
        auto *editor = FFrame->Grid()->findChild<QLineEdit *>(QStringLiteral("txtCellEditor"));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("own"));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit reaches the student later, so QTRY_COMPARE polls instead of reading at once.
        QTRY_COMPARE(FEvent->Students().Entries()[0]->ID(), stored); // the commit is queued
        QCOMPARE(Model().data(cell).toString(), stored);
        QCOMPARE(FEvent->Students().Count(), 5); // Enter outside the last row adds no row
    }

    void otherCellEdits() {
        AddStudent(*FEvent, QStringLiteral("a"));
        Open(omAdd);
        // Passwords are trimmed only at the ends ("p w" keeps its inner blank), unlike IDs.
        QVERIFY(Model().setData(Model().index(0, TStudentListModel::colPassword), QStringLiteral(" p w ")));
        QCOMPARE(FEvent->Students().Entries()[0]->Password(), QStringLiteral("p w"));
        // The accommodation column takes text only once the model shows accommodations.
        Model().SetAccommMode(amShow);
        QVERIFY(Model().setData(Model().index(0, TStudentListModel::colAccommodation), QStringLiteral("45")));
        QCOMPARE(FEvent->Students().Entries()[0]->Accomodation_Time_InMinutes(), 45);
        // A non-number is still accepted by setData but is stored as 0 minutes.
        QVERIFY(
            Model().setData(Model().index(0, TStudentListModel::colAccommodation), QStringLiteral("abc")));
        QCOMPARE(FEvent->Students().Entries()[0]->Accomodation_Time_InMinutes(), 0);
        // The date cells are read-only in the grid.
        QVERIFY(!(Model().flags(Model().index(0, TStudentListModel::colOpenDate)) & Qt::ItemIsEditable));
    }

    // "Add..." three times, then Enter in the last row.
    void newRows() {
        Open(omAdd);
        QSignalSpy changed(FFrame.get(), &TframeEventStudents::StudentsChanged);
        for (int i = 0; i < 3; ++i)
            Button("btnAdd")->click();
        QCOMPARE(IDs(*FEvent),
                 (QStringList{QStringLiteral("NewStudent_Copy"), QStringLiteral("NewStudent_Copy_Copy"),
                              QStringLiteral("NewStudent_Copy_Copy_Copy")}));
        QCOMPARE(FFrame->Grid()->currentIndex().row(), 2);
        // Enter on the last row appends a row, here the fourth.
        QTest::keyClick(FFrame->Grid(), Qt::Key_Return);
        QCOMPARE(FEvent->Students().Count(), 4);
        QCOMPARE(IDs(*FEvent).last(), QStringLiteral("NewStudent_Copy_Copy_Copy_Copy"));
        // Enter that commits an edit of the last row goes on to the next new row, as in a spreadsheet.
        FFrame->Grid()->edit(Model().index(3, TStudentListModel::colID));
        auto *editor = FFrame->Grid()->findChild<QLineEdit *>(QStringLiteral("txtCellEditor"));
        QVERIFY(editor);
        editor->setText(QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(FEvent->Students().Entries()[3]->ID(), QStringLiteral("typed"));
        QCOMPARE(FEvent->Students().Count(), 5);
        QCOMPARE(FFrame->Grid()->currentIndex().row(), 4);
        // Enter in another row adds nothing.
        FFrame->Grid()->setCurrentIndex(Model().index(0, 1));
        QTest::keyClick(FFrame->Grid(), Qt::Key_Return);
        QCOMPARE(FEvent->Students().Count(), 5);
        // The six signals come from three adds, two Enter-made rows and the one ID commit. Enter
        // in row 0 adds nothing.
        QCOMPARE(changed.count(), 6);
    }

    // Five ticked, two of them started: three go, the two stay and are reported. No changes nothing.
    void deleteKeepsStarted() {
        for (int i = 0; i < 6; ++i)
            AddStudent(*FEvent, QStringLiteral("S%1").arg(i), QString(), i == 1 || i == 4);
        Open(omAdd);
        QVERIFY(!Button("btnDelete")->isEnabled());
        Tick({0, 1, 2, 3, 4});
        QVERIFY(Button("btnDelete")->isEnabled());
        // The first answer is No and nothing goes. The question defaults to No, since deleting
        // cannot be undone.
        FUi->QueueNo();
        Button("btnDelete")->click();
        QCOMPARE(FEvent->Students().Count(), 6);
        QCOMPARE(
            FUi->Questions().last().Text,
            QStringLiteral(
                "You are about to delete 5 students from this event.\nThis cannot be undone.\n\nProceed?"));
        QVERIFY(!FUi->Questions().last().DefaultYes);
        FUi->QueueYes();
        Button("btnDelete")->click();
        // Only the unstarted S0, S2 and S3 are removed. The started two stay ticked, now as rows 0
        // and 1, and one error reports them.
        QCOMPARE(IDs(*FEvent),
                 (QStringList{QStringLiteral("S1"), QStringLiteral("S4"), QStringLiteral("S5")}));
        QCOMPARE(Model().rowCount(), 3);
        QCOMPARE(Model().CheckedRows(), (QList<int>{0, 1}));
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().last().Kind, mkError);
        QCOMPARE(LastMessage(), QStringLiteral("Unable to delete 2 students who have already started."));
    }

    void passwordActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("prompt"); // null: no prompt
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result"); // "PIN": a random PIN each
        const QString replace = QStringLiteral("You are about to replace the password on 2 students in this "
                                               "event.\nThis cannot be undone.\n\nProceed?");
        QTest::newRow("set") << "actPasswordSet"
                             << "secret" << replace << "secret";
        // A null prompt means no dialog opens before the question; "PIN" means each student gets
        // its own random PIN, not a fixed value.
        QTest::newRow("generate") << "actPasswordGenerate" << QString() << replace << "PIN";
        QTest::newRow("clear") << "actPasswordClear" << QString()
                               << QStringLiteral(
                                      "You are about to remove the password from 2 students in this "
                                      "event.\nThis cannot be undone.\n\nProceed?")
                               << "";
    }
    void passwordActions() {
        QFETCH(QString, action);
        QFETCH(QString, prompt);
        QFETCH(QString, question);
        QFETCH(QString, result);
        AddStudent(*FEvent, QStringLiteral("a"), QStringLiteral("old"));
        AddStudent(*FEvent, QStringLiteral("b"), QStringLiteral("old"));
        AddStudent(*FEvent, QStringLiteral("c"), QStringLiteral("old"));
        Open(omAdd);
        Tick({0, 2});
        // The same ticks are run twice, answering No and then Yes. Row 1 is never ticked and must
        // keep "old" both times.
        for (bool yes : {false, true}) {
            if (!prompt.isNull())
                WhenModal<TdlgPasswordPrompt>([prompt](TdlgPasswordPrompt *p) { AnswerPrompt(p, prompt); });
            FUi->QueueYesNo(yes);
            std::unique_ptr<QMenu> menu = FFrame->CreateContextMenu();
            QAction *a = menu->findChild<QAction *>(action);
            QVERIFY(a && a->isEnabled());
            a->trigger();
            QCOMPARE(FUi->Questions().last().Text, question);
            QVERIFY(!FUi->Questions().last().DefaultYes);
            const auto &s = FEvent->Students().Entries();
            QCOMPARE(s[1]->Password(), QStringLiteral("old"));
            for (size_t i : {size_t(0), size_t(2)}) {
                if (!yes)
                    QCOMPARE(s[i]->Password(), QStringLiteral("old"));
                else if (result == QLatin1String("PIN"))
                    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]{3}$"))
                                     .match(s[i]->Password())
                                     .hasMatch() &&
                                 s[i]->Password() != QLatin1String("9999"),
                             qPrintable(s[i]->Password()));
                else
                    QCOMPARE(s[i]->Password(), result);
            }
        }
        // A cancelled prompt asks nothing further.
        if (!prompt.isNull()) {
            // The prompt is cancelled here and no answer is queued, so a question would both
            // change the count and leave cleanup without an answer.
            WhenModal<TdlgPasswordPrompt>([](TdlgPasswordPrompt *p) { AnswerPrompt(p, QString()); });
            const qsizetype asked = FUi->Questions().size();
            FFrame->actPasswordSetExecute();
            QCOMPARE(FUi->Questions().size(), asked);
        }
    }

    void randomPINRange() {
        // A fixed seed keeps the check deterministic; enough draws to reach both ends of the range.
        QRandomGenerator generator(20240704);
        QSet<QString> seen;
        int lowest = 10000, highest = 0;
        for (int i = 0; i < 200000; ++i) {
            const QString pin = TframeEventStudents::RandomPIN(generator);
            const int v = pin.toInt();
            QVERIFY2(pin.size() == 4 && v >= 1000 && v <= 9998, qPrintable(pin));
            lowest = qMin(lowest, v);
            highest = qMax(highest, v);
            seen.insert(pin);
        }
        QCOMPARE(lowest, 1000);
        QCOMPARE(highest, 9998);
        QCOMPARE(seen.size(), 8999);
        // The program's own generator stays within the range too.
        for (int i = 0; i < 1000; ++i) {
            // The overload without a generator is the one the frame uses for its own PINs.
            const int v = TframeEventStudents::RandomPIN().toInt();
            QVERIFY(v >= 1000 && v <= 9998);
        }
    }

    // Pasted lines: duplicates asked about (blank lines are neither students nor duplicates), sorted order.
    void importFromClipboard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("duplicates"); // 0: no question
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("ids");
        // Lines split on "\n", "\r\n" and "\r" alike: b, a, b, a holds two repeats. Answering No
        // imports nothing at all, not even the unique IDs.
        QTest::newRow("duplicates, yes") << "b\na\r\nb\ra" << 2 << true << QStringList{"old", "a", "b"};
        QTest::newRow("duplicates, no") << "b\na\nb\na" << 2 << false << QStringList{"old"};
        QTest::newRow("one duplicate") << "b\na\nb" << 1 << true << QStringList{"old", "a", "b"};
        QTest::newRow("blank lines skipped") << "\n  c \n\n\t\nd\n"
                                             << 0 << true << QStringList{"old", "c", "d"};
        // "OLD" matches the existing "old" regardless of letter case. It is skipped without
        // counting as a duplicate and so raises no question.
        QTest::newRow("existing in other case") << "OLD\nnew" << 0 << true << QStringList{"old", "new"};
        // New IDs are added in sorted order after the existing students, not in pasted order.
        QTest::newRow("sorted") << "b\nA\nc" << 0 << true << QStringList{"old", "A", "b", "c"};
        QTest::newRow("nothing but blanks") << " \n\n" << 0 << true << QStringList{"old"};
    }
    void importFromClipboard() {
        QFETCH(QString, text);
        QFETCH(int, duplicates);
        QFETCH(bool, answer);
        QFETCH(QStringList, ids);
        AddStudent(*FEvent, QStringLiteral("old"), QStringLiteral("keep"));
        Open(omAdd);
        FUi->SetClipboardContent(text);
        // An answer is queued only when a question is expected, since cleanup fails on an unused
        // one.
        if (duplicates > 0)
            FUi->QueueYesNo(answer);
        FFrame->actImportClipboardExecute();
        if (duplicates > 0) {
            QCOMPARE(FUi->Questions().size(), 1);
            const QString count = duplicates == 1 ? QStringLiteral("1 duplicate entry")
                                                  : QStringLiteral("%1 duplicate entries").arg(duplicates);
            QCOMPARE(FUi->Questions().first().Text,
                     QStringLiteral("Data contains %1\n(which will be ignored).\n\nProceed?").arg(count));
            // Unlike delete and the password actions, this question defaults to Yes.
            QVERIFY(FUi->Questions().first().DefaultYes);
        } else {
            QVERIFY(FUi->Questions().isEmpty());
        }
        QCOMPARE(IDs(*FEvent), ids);
        QCOMPARE(Model().rowCount(), ids.size());
        // Without PINs: the existing password stays, new students get none.
        QCOMPARE(FEvent->Students().Entries()[0]->Password(), QStringLiteral("keep"));
        for (size_t i = 1; i < FEvent->Students().Entries().size(); ++i)
            QVERIFY(FEvent->Students().Entries()[i]->Password().isEmpty());
    }

    void importWithoutClipboardText() {
        Open(omAdd);
        // A clipboard with no text adds no one and asks nothing.
        FUi->SetClipboardContent(std::nullopt);
        FFrame->actImportClipboardWithPINsExecute();
        QCOMPARE(FEvent->Students().Count(), 0);
    }

    // PINs onto six students who have passwords: four IDs listed, then the rest counted.
    void importWithPINsAsksBeforeOverwriting() {
        for (const char *id : {"f", "B", "d", "a", "e", "C"})
            AddStudent(*FEvent, QLatin1String(id), QStringLiteral("pw"));
        AddStudent(*FEvent, QStringLiteral("nopw"));
        Open(omAdd);
        // a to f match the six stored students regardless of letter case. NOPW matches "nopw",
        // which has no password, so it is not listed, and "new" is new.
        FUi->SetClipboardContent(QStringLiteral("a\nb\nc\nd\ne\nf\nNOPW\nnew"));
        FUi->QueueNo();
        FFrame->actImportClipboardWithPINsExecute();
        // The listed IDs are in sorted order and keep their stored capitals. After four, the rest
        // are counted: e and f make "(2 more)".
        QCOMPARE(
            FUi->Questions().last().Text,
            QStringLiteral("The following IDs already exist and \nhave data which will be overwritten:\n\n"
                           "a\nB\nC\nd\n... (2 more)\n\nProceed?"));
        QVERIFY(FUi->Questions().last().DefaultYes);
        QCOMPARE(FEvent->Students().Count(), 7);
        QCOMPARE(FEvent->Students().Entries()[0]->Password(), QStringLiteral("pw"));

        FUi->QueueYes();
        // With Yes, "new" is appended, and every student, old and new, gets a four-digit PIN.
        FFrame->actImportClipboardWithPINsExecute();
        QCOMPARE(IDs(*FEvent), (QStringList{"f", "B", "d", "a", "e", "C", "nopw", "new"}));
        for (const auto &s : FEvent->Students().Entries())
            QVERIFY2(s->Password().size() == 4 && s->Password().toInt() >= 1000, qPrintable(s->ID()));
    }

    // Another event's students arrive with their passwords; the question names the existing IDs only.
    void cloneFromEvent() {
        AddStudent(*FEvent, QStringLiteral("k1"), QStringLiteral("mine"));
        AddStudent(*FEvent, QStringLiteral("k2"));
        Open(omEdit);
        int asked = 0;
        // The fetcher stands in for choosing another event and is called once per action. A null
        // event means the choice was cancelled.
        FFrame->SetEventFetcher([&](QWidget *) {
            ++asked;
            auto other = std::make_unique<TDO_Event>();
            AddStudent(*other, QStringLiteral("K1"), QStringLiteral("theirs"));
            AddStudent(*other, QStringLiteral("K2"), QStringLiteral("t2"));
            AddStudent(*other, QStringLiteral("n3"), QString());
            return other;
        });
        FUi->QueueYes();
        FFrame->actCloneFromEventExecute();
        QCOMPARE(asked, 1);
        // K2 matches k2, but k2 has no password to lose, so only k1 is listed.
        QCOMPARE(
            FUi->Questions().last().Text,
            QStringLiteral("The following IDs already exist and \nhave data which will be overwritten:\n\n"
                           "k1\n\nProceed?"));
        // Existing students keep their stored capitals while taking the other event's passwords,
        // and n3 is appended.
        QCOMPARE(IDs(*FEvent), (QStringList{"k1", "k2", "n3"}));
        QCOMPARE(FEvent->Students().Entries()[0]->Password(), QStringLiteral("theirs"));
        QCOMPARE(FEvent->Students().Entries()[1]->Password(), QStringLiteral("t2"));

        FFrame->SetEventFetcher([](QWidget *) { return std::unique_ptr<TDO_Event>(); }); // cancelled
        FFrame->actCloneFromEventExecute();
        QCOMPARE(FEvent->Students().Count(), 3);
    }

    // Edit mode: the PIN (letter case counts), no PIN, and create mode's direct switch.
    void accommodationMode_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("eventPIN");
        QTest::addColumn<QString>("typed"); // null: no prompt expected
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("columns");
        QTest::newRow("right PIN") << int(omEdit) << "AbC1"
                                   << "AbC1"
                                   << "" << 10;
        QTest::newRow("other letter case") << int(omEdit) << "AbC1"
                                           << "abc1"
                                           << "Invalid PIN" << 3;
        // In edit mode with no PIN there is nothing to prompt for, so the error comes without a
        // dialog.
        QTest::newRow("no PIN") << int(omEdit) << "" << QString()
                                << "This event does not support accommodations." << 3;
        QTest::newRow("create mode") << int(omAdd) << "" << QString() << "" << 10;
    }
    void accommodationMode() {
        QFETCH(int, operation);
        QFETCH(QString, eventPIN);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(int, columns);
        FEvent->SetAccommPIN(eventPIN);
        AddStudent(*FEvent, QStringLiteral("a"));
        Open(TOperationMode(operation));
        QCOMPARE(Model().columnCount(), 3);
        QCOMPARE(Button("btnAccomm")->text(), QStringLiteral("Show Accommodations..."));
        // The button is usable in add mode, or in edit mode only when the event has a PIN.
        QCOMPARE(Button("btnAccomm")->isEnabled(), operation == omAdd || !eventPIN.isEmpty());
        if (!typed.isNull())
            WhenModal<TdlgAccommodationPINPrompt>(
                [typed](TdlgAccommodationPINPrompt *p) { AnswerPrompt(p, typed); });
        // The action is called directly, even with the button disabled, so the refusal message
        // path is exercised.
        FFrame->actShowAccommExecute();
        QCOMPARE(LastMessage(), error);
        QCOMPARE(Model().columnCount(), columns);
        if (columns == 10) {
            QCOMPARE(Button("btnAccomm")->text(), QStringLiteral("Hide Accommodations"));
            // Ten grid columns stand against nine export headings.
            QCOMPARE(Model().ExportHeadings(),
                     (QStringList{"Student ID", "Password", "Accommodation (in minutes)",
                                  "Question OPEN Date", "Question OPEN Time", "Question CLOSE Date",
                                  "Question CLOSE Time", "Check Out Date", "Check Out Time"}));
            // The same button hides them again and brings back three columns.
            Button("btnAccomm")->click();
            QCOMPARE(Model().columnCount(), 3);
        }
    }

    // The menu in its order, with the submenus.
    void contextMenuOrder() {
        AddStudent(*FEvent, QStringLiteral("a"));
        Open(omAdd);
        auto texts = [](QMenu *AMenu) {
            QStringList result;
            for (QAction *a : AMenu->actions()) {
                // Only visible actions are listed, with separators as "-", so the menu shows
                // either the Show entry or the Hide entry.
                if (a->isVisible())
                    result.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            }
            return result;
        };
        std::unique_ptr<QMenu> menu = FFrame->CreateContextMenu();
        QCOMPARE(texts(menu.get()),
                 (QStringList{"Add...", "Edit...", "-", "Delete...", "-", "Password", "-",
                              "Show Accommodations...", "-", "Import Student IDs", "Export..."}));
        QCOMPARE(texts(menu->findChild<QMenu *>("mnuPassword")),
                 (QStringList{"Set...", "Generate... (random 4-digit PIN)", "-", "Clear..."}));
        QCOMPARE(texts(menu->findChild<QMenu *>("mnuImport")),
                 (QStringList{"From Clipboard", "From File...", "From Event"}));
        QCOMPARE(texts(menu->findChild<QMenu *>("mnuFromClipboard")),
                 (QStringList{"List of IDs...", "List of IDs... (generate PINs)"}));
        QCOMPARE(texts(menu->findChild<QMenu *>("mnuFromEvent")), QStringList{"Clone from Event..."});
        // Edit needs a tick. The menu reflects the state at creation, so it is rebuilt after each
        // change.
        QVERIFY(!menu->findChild<QAction *>("actEdit")->isEnabled());
        Tick({0});
        menu = FFrame->CreateContextMenu();
        QVERIFY(menu->findChild<QAction *>("actEdit")->isEnabled());
        FFrame->actShowAccommExecute();
        menu = FFrame->CreateContextMenu();
        QVERIFY(texts(menu.get()).contains(QStringLiteral("Hide Accommodations")));
        QVERIFY(!texts(menu.get()).contains(QStringLiteral("Show Accommodations...")));
    }

    // The title box ticks all / none and shows "some"; ticks follow their students through a sort.
    void ticksAndSorting() {
        // As text, "200" would sort before "30", so the order 4, 30, 200 shows these IDs are
        // sorted by number.
        for (const char *id : {"30", "4", "200"})
            AddStudent(*FEvent, QLatin1String(id));
        Open(omAdd);
        QCOMPARE(Model().TitleCheckState(), Qt::Unchecked);
        Tick({0});
        QCOMPARE(Model().TitleCheckState(), Qt::PartiallyChecked);
        QCOMPARE(Model().headerData(0, Qt::Horizontal, Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::PartiallyChecked);
        auto *header = FFrame->Grid()->horizontalHeader();
        // The point is the centre of header section 0, where the title check box sits.
        const QPoint box(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                         header->height() / 2);
        // One click turns the partial state into all ticked, and a second clears every tick.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(Model().TitleCheckState(), Qt::Checked);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(Model().CheckedCount(), 0);

        Tick({0}); // "30"
        // Sorting reorders the event's own list. The tick on "30" moves with it to row 1 in both
        // directions.
        FFrame->Grid()->sortByColumn(TStudentListModel::colID, Qt::AscendingOrder);
        QCOMPARE(IDs(*FEvent), (QStringList{"4", "30", "200"}));
        QCOMPARE(Model().CheckedRows(), QList<int>{1});
        FFrame->Grid()->sortByColumn(TStudentListModel::colID, Qt::DescendingOrder);
        QCOMPARE(IDs(*FEvent), (QStringList{"200", "30", "4"}));
        QCOMPARE(Model().CheckedRows(), QList<int>{1});
    }

    // The editor on ticked students: started students keep their window, and the count is reported.
    // Columns fit their widest text up to a cap: a long ID shows whole, a longer one cannot push the password
    // column out of the window.
    void columnsFitTheirTexts() {
        const QString longID = QStringLiteral("maximilian.sch\u00f6nberger-wei\u00dfenfels");
        AddStudent(*FEvent, QStringLiteral("a"), QStringLiteral("1"));
        AddStudent(*FEvent, longID, QStringLiteral("2"));
        // This 64-letter ID is wider than the cap, so the ID column stops at MaxColumnWidth and
        // the full text is left to the tooltip.
        AddStudent(*FEvent, QString(64, QLatin1Char('W')), QStringLiteral("3"));
        Open(omAdd);
        const QFontMetrics fm(FFrame->Grid()->font());
        auto *header = FFrame->Grid()->horizontalHeader();
        QVERIFY(fm.horizontalAdvance(longID) < TframeEventStudents::MaxColumnWidth);
        QVERIFY(header->sectionSize(TStudentListModel::colID) >= fm.horizontalAdvance(longID));
        QCOMPARE(header->sectionSize(TStudentListModel::colID), TframeEventStudents::MaxColumnWidth);
        QCOMPARE(Model().index(2, TStudentListModel::colID).data(Qt::ToolTipRole).toString(),
                 QString(64, QLatin1Char('W')));
        AddStudent(*FEvent, QStringLiteral("b"), QStringLiteral("4"));
        // The entry is erased behind the frame's back, so Rebuild is needed before the widths are
        // measured again.
        FEvent->Students().Entries().erase(FEvent->Students().Entries().begin() + 2);
        FFrame->Rebuild();
        // Once the widest ID fits under the cap, the column is that text's width plus 16.
        QCOMPARE(header->sectionSize(TStudentListModel::colID), fm.horizontalAdvance(longID) + 16);
    }

    void editKeepsStartedWindows() {
        // The PIN only gives the event accommodations; in add mode the view switches without a
        // prompt.
        FEvent->SetAccommPIN(QStringLiteral("1"));
        TDO_Event_StudentEntry &started =
            AddStudent(*FEvent, QStringLiteral("st"), QStringLiteral("p"), true);
        AddStudent(*FEvent, QStringLiteral("fresh"), QStringLiteral("q"));
        AddStudent(*FEvent, QStringLiteral("untouched"), QStringLiteral("r"));
        Open(omAdd);
        FFrame->actShowAccommExecute();
        // Rows 0 and 1 are the started and the fresh student; "untouched" stays unticked.
        Tick({0, 1});
        WhenModal<TdlgEventEdit_Student>([](TdlgEventEdit_Student *d) {
            QCOMPARE(d->Students().size(), size_t(2));
            QVERIFY(d->IncludeAccommodations());
            auto *password = d->findChild<QLineEdit *>("txtPassword");
            password->setText(QStringLiteral("new"));
            // setText does not raise textEdited, so it is emitted by hand to make the dialog treat
            // the password as edited.
            emit password->textEdited(password->text());
            d->findChild<QCheckBox *>("chkDeferred")->click();
            d->findChild<QDateEdit *>("dtOpenDate")->setDate(QDate(2026, 6, 1));
            d->findChild<QDateEdit *>("dtCloseDate")->setDate(QDate(2026, 6, 2));
            d->findChild<QPushButton *>("btnOK")->click();
        });
        Button("btnEdit")->click();
        const auto &s = FEvent->Students().Entries();
        QCOMPARE(s[0]->Password(), QStringLiteral("new"));
        QCOMPARE(s[1]->Password(), QStringLiteral("new"));
        QCOMPARE(s[2]->Password(), QStringLiteral("r"));
        // The started student gets the new password but keeps its unset window, and the one
        // skipped student is reported.
        QVERIFY(!started.AvailabilityStartUTC().IsSet());
        QVERIFY(s[1]->AvailabilityStartUTC().IsSet());
        QCOMPARE(LastMessage(),
                 QStringLiteral("Unable to edit the deferral of 1 students who have already started."));
        // The grid cell shows the stored new password without reopening the frame.
        QCOMPARE(Model().data(Model().index(1, TStudentListModel::colPassword)).toString(),
                 QStringLiteral("new"));
    }

    // Cells in local time; an unset check-out leaves both cells empty.
    void dateCells() {
        TDO_Event_StudentEntry &s = AddStudent(*FEvent, QStringLiteral("a"));
        s.SetAvailabilityStartUTC(TDateTime::Encode(2026, 7, 4, 12, 30, 15));
        Open(omAdd);
        Model().SetAccommMode(amShow);
        // The expected cell is the stored UTC time converted to local time, which is what the
        // cells show.
        const QDateTime local =
            QDateTime(QDate(2026, 7, 4), QTime(12, 30, 15), QTimeZone::utc()).toLocalTime();
        // The C locale's short date.
        QCOMPARE(Model().data(Model().index(0, TStudentListModel::colOpenDate)).toString(),
                 local.date().toString(QStringLiteral("d MMM yyyy")));
        QVERIFY(Model()
                    .data(Model().index(0, TStudentListModel::colOpenTime))
                    .toString()
                    .startsWith(local.time().toString(QStringLiteral("HH:mm:ss "))));
        // No check-out time was set, so both check-out cells are empty.
        QVERIFY(Model().data(Model().index(0, TStudentListModel::colCheckOutDate)).toString().isEmpty());
        QVERIFY(Model().data(Model().index(0, TStudentListModel::colCheckOutTime)).toString().isEmpty());
    }

    // The export: proposed name, the list element, the columns of the current view.
    void exportList() {
        QTemporaryDir dir;
        // A fixed clock makes the proposed file name predictable; cleanup resets it.
        TClock::SetFixedUTC(TDateTime::Encode(2026, 2, 3, 4, 5));
        AddStudent(*FEvent, QStringLiteral("Ren\u00e9e"), QStringLiteral("a,\"b\""));
        AddStudent(*FEvent, QStringLiteral("\u4e2d"));
        Open(omAdd);
        // The upper-case ".XML" extension still selects XML output.
        FUi->QueueSaveFileName(dir.filePath(QStringLiteral("out.XML")));
        FFrame->actExportExecute();
        const QString stamp = QDateTime(QDate(2026, 2, 3), QTime(4, 5), QTimeZone::utc())
                                  .toLocalTime()
                                  .toString(QStringLiteral("yyyyMMdd-HHmm"));
        // The save prompt is recorded among the questions. The proposed name ends with the event
        // ID and the fixed time in local form.
        QVERIFY(FUi->Questions().first().Text.endsWith(QStringLiteral("Tavix ABC123 Students ") + stamp));
        const TXmlReadBack xml = ReadBackXml(dir.filePath(QStringLiteral("out.XML")));
        QCOMPARE(xml.ListName, QStringLiteral("students_ABC123"));
        QCOMPARE(xml.Records.size(), 2);
        QCOMPARE(xml.Records.at(0),
                 (QList<QPair<QString, QString>>{{"StudentID", "Ren\u00e9e"}, {"Password", "a,\"b\""}}));
        // The second student has no password, and its record holds only the ID field.
        QCOMPARE(xml.Records.at(1), (QList<QPair<QString, QString>>{{"StudentID", "\u4e2d"}}));

        FUi->QueueSaveFileName(dir.filePath(QStringLiteral("out.txt")));
        FFrame->actExportExecute();
        const QList<QStringList> csv = ReadBackGrid(dir.filePath(QStringLiteral("out.txt")), gefCSV);
        // The CSV follows the current view, so with accommodations hidden it has only ID and
        // password. The comma and quotes survive the round trip, and an empty password becomes an
        // empty cell.
        QCOMPARE(csv,
                 (QList<QStringList>{{"Student ID", "Password"}, {"Ren\u00e9e", "a,\"b\""}, {"\u4e2d", ""}}));
    }
};

QTEST_MAIN(TestEventStudents)
#include "tst_EventStudents.moc"
