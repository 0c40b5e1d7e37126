// The student editor: one and several students, mixed values left alone, the duration lists, the personal
// window in local time and its validation. Runs once per test zone.
#include "TScriptedUi.h"

#include "data/TDO_Event.h"
#include "ui/TdlgEventEdit_Student.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Builds one owned student for a test list. The default TDateTime arguments leave the personal
// window unset, which is how B in mixedValuesLeftAlone and every student in durationLists come
// without a window.
std::unique_ptr<TDO_Event_StudentEntry> Student(const QString &AID, const QString &APassword,
                                                int AMinutes = 0, TDateTime AStart = {},
                                                TDateTime AStop = {}) {
    auto s = std::make_unique<TDO_Event_StudentEntry>();
    s->SetID(AID);
    s->SetPassword(APassword);
    s->SetAccomodation_Time_InMinutes(AMinutes);
    s->SetAvailabilityStartUTC(AStart);
    s->SetAvailabilityStopUTC(AStop);
    return s;
}

// Prepare takes raw pointers, so this collects them from the owning list. The list keeps ownership
// and must outlive the vector. durationLists shows the dialog edits its own copies, since the
// caller's entry keeps 90 minutes after the edit.
std::vector<const TDO_Event_StudentEntry *> Pointers(const TDO_Event_StudentEntries &AList) {
    std::vector<const TDO_Event_StudentEntry *> result;
    for (const auto &s : AList)
        result.push_back(s.get());
    return result;
}

// The dialog marks a label by its dynamic "alert" property rather than by a colour the test could
// read. A label that never had the property set reads as false, so not red.
bool IsRed(const QLabel *ALabel) { return ALabel->property("alert").toBool(); }

} // namespace

class TestEventEditStudent : public QObject {
    Q_OBJECT
private:
    // A missing or renamed control stops the whole run through qFatal instead of handing back
    // null. Without this, a later member call on null would crash with no hint of which name was
    // wrong.
    template <typename T> static T *Find(QWidget &ADlg, const char *AName) {
        T *w = ADlg.findChild<T *>(QLatin1String(AName));
        if (!w)
            qFatal("missing control %s", AName);
        return w;
    }
    // Picks an entry by its visible text, as a user would. A text not in the list fails the test
    // with that text as the message, and the index stays as it was.
    static void Choose(QComboBox *AList, const QString &AText) {
        const int i = AList->findText(AText);
        QVERIFY2(i >= 0, qPrintable(AText));
        AList->setCurrentIndex(i);
    }
    // Writes a local QDateTime into either the open pair or the close pair of pickers. The date
    // and the time are separate widgets, so each is set on its own.
    static void SetPickers(TdlgEventEdit_Student &ADlg, bool AOpen, const QDateTime &ALocal) {
        Find<QDateEdit>(ADlg, AOpen ? "dtOpenDate" : "dtCloseDate")->setDate(ALocal.date());
        Find<QTimeEdit>(ADlg, AOpen ? "tmOpenTime" : "tmCloseTime")->setTime(ALocal.time());
    }

private slots:
    // Runs before every test function, so each test starts with a freshly installed scripted UI.
    void init() { TScriptedUi::Install(); }

    // One student: the lists show the split of the minutes; a new choice applies.
    void durationLists() {
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A1"), QStringLiteral("pw"), 90));
        TdlgEventEdit_Student dlg;
        // The second argument includes the accommodation controls; severalWithoutAccommodations
        // passes false and expects grpAccommodations hidden.
        dlg.Prepare(Pointers(list), true);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Student"));
        // 90 minutes splits into 0 days, 1 hour and 30 minutes, each shown as two digits.
        QCOMPARE(Find<QComboBox>(dlg, "cbDays")->currentText(), QStringLiteral("00"));
        QCOMPARE(Find<QComboBox>(dlg, "cbHours")->currentText(), QStringLiteral("01"));
        QCOMPARE(Find<QComboBox>(dlg, "cbMinutes")->currentText(), QStringLiteral("30"));
        // There are 15 day entries, and the minute list steps by five, so item 11 is 11 × 5 = 55.
        QCOMPARE(Find<QComboBox>(dlg, "cbDays")->count(), 15);
        QCOMPARE(Find<QComboBox>(dlg, "cbMinutes")->itemText(11), QStringLiteral("55"));
        QCOMPARE(Find<QLineEdit>(dlg, "txtID")->text(), QStringLiteral("A1"));
        QCOMPARE(Find<QLineEdit>(dlg, "txtPassword")->text(), QStringLiteral("pw"));
        Choose(Find<QComboBox>(dlg, "cbHours"), QStringLiteral("02"));
        Choose(Find<QComboBox>(dlg, "cbMinutes"), QStringLiteral("15"));
        // Choosing in the lists applies at once, with no OK click: 2 hours and 15 minutes give 2 ×
        // 60 + 15 = 135.
        QCOMPARE(dlg.Students().front()->Accomodation_Time_InMinutes(), 135);
        QCOMPARE(list.front()->Accomodation_Time_InMinutes(), 90); // the caller's student is untouched
    }

    // The lists are extra time on top of the event's limit, and the line beside them says the total: 60
    // extra minutes on a 90-minute event are 150, not 60.
    void extraTimeSaysTheTotal() {
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A1"), QStringLiteral("pw"), 60));
        TdlgEventEdit_Student dlg;
        // The limit is set before Prepare, which builds the total line from it.
        dlg.SetEventDurationLimit(90);
        dlg.Prepare(Pointers(list), true);
        // isVisible needs the dialog itself shown; without show() both label checks would fail
        // even if the labels are meant to be seen.
        dlg.show();
        QCOMPARE(Find<QLabel>(dlg, "lblDuration")->text(), QStringLiteral("Duration LIMIT"));
        QVERIFY(Find<QLabel>(dlg, "lblExtraTime")->isVisible());
        QCOMPARE(Find<QLabel>(dlg, "lblExtraTime")->text(),
                 QStringLiteral("Extra time, added to the event's duration limit"));
        auto *total = Find<QLabel>(dlg, "lblExtraTimeTotal");
        QVERIFY(total->isVisible());
        QCOMPARE(total->text(), QStringLiteral("= 150 minutes in total (event 90 + extra 60)"));
        // Changing the lists updates the total line at once: 0 hours and 30 minutes make the extra
        // 30, so 90 + 30 = 120.
        Choose(Find<QComboBox>(dlg, "cbHours"), QStringLiteral("00"));
        Choose(Find<QComboBox>(dlg, "cbMinutes"), QStringLiteral("30"));
        QCOMPARE(total->text(), QStringLiteral("= 120 minutes in total (event 90 + extra 30)"));

        // Students whose extra time differs have no one total; an event without a limit has none at all.
        list.push_back(Student(QStringLiteral("A2"), QStringLiteral("pw"), 15));
        // The two students now carry 60 and 15 extra minutes, so no single total exists.
        TdlgEventEdit_Student several;
        several.SetEventDurationLimit(90);
        several.Prepare(Pointers(list), true);
        QCOMPARE(Find<QLabel>(several, "lblExtraTimeTotal")->text(),
                 QStringLiteral("(total differs per student)"));
        // SetEventDurationLimit is never called on this dialog, so the event counts as having no
        // limit.
        TdlgEventEdit_Student unlimited;
        unlimited.Prepare(Pointers(list), true);
        QCOMPARE(Find<QLabel>(unlimited, "lblExtraTimeTotal")->text(),
                 QStringLiteral("(the event has no duration limit)"));
    }

    // Several students that differ: mixed fields show as such and are applied only when edited.
    void mixedValuesLeftAlone_data() {
        QTest::addColumn<QString>("edit");
        // An empty edit means nothing is touched. Each other row changes just one field before the
        // results are compared.
        QTest::newRow("nothing touched") << "";
        QTest::newRow("password") << "password";
        QTest::newRow("duration") << "duration";
        QTest::newRow("deferral cleared") << "deferral";
    }
    void mixedValuesLeftAlone() {
        QFETCH(QString, edit);
        // A and C share an open time, but C closes 30 minutes later and B has no window. Passwords
        // and durations (30, 60, 90) differ too, so every field is mixed.
        const TDateTime s1 = TDateTime::Encode(2026, 3, 2, 14), e1 = TDateTime::Encode(2026, 3, 2, 16);
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A"), QStringLiteral("p1"), 30, s1, e1));
        list.push_back(Student(QStringLiteral("B"), QStringLiteral("p2"), 60));
        list.push_back(Student(QStringLiteral("C"), QString(), 90, s1, e1.AddMinutes(30)));
        TdlgEventEdit_Student dlg;
        dlg.Prepare(Pointers(list), true);
        auto *password = Find<QLineEdit>(dlg, "txtPassword");
        // IDs cannot be shared among several students, so the box shows a fixed text and is
        // disabled.
        QCOMPARE(Find<QLineEdit>(dlg, "txtID")->text(), QStringLiteral("Multiple students"));
        QVERIFY(!Find<QLineEdit>(dlg, "txtID")->isEnabled());
        QVERIFY(password->text().isEmpty());
        // A mixed password shows as an empty box with a placeholder. An untouched empty box must
        // therefore not be applied as an empty password.
        QVERIFY(!password->placeholderText().isEmpty());
        for (const char *name : {"cbDays", "cbHours", "cbMinutes"})
            QCOMPARE(Find<QComboBox>(dlg, name)->currentText(), QStringLiteral("--"));
        // A and C have a window and B has none, so the box starts in the third, partial state.
        QCOMPARE(Find<QCheckBox>(dlg, "chkDeferred")->checkState(), Qt::PartiallyChecked);
        QVERIFY(Find<QPushButton>(dlg, "btnOK")->isEnabled());

        if (edit == QLatin1String("password")) {
            password->setFocus();
            QTest::keyClicks(password, QStringLiteral("new"));
        } else if (edit == QLatin1String("duration")) {
            // Choosing an hour turns the other lists from "--" into "00" and drops the "--" entry.
            // Every student then gets 2 × 60 = 120 minutes.
            Choose(Find<QComboBox>(dlg, "cbHours"), QStringLiteral("02"));
            QCOMPARE(Find<QComboBox>(dlg, "cbDays")->currentText(), QStringLiteral("00"));
            QCOMPARE(Find<QComboBox>(dlg, "cbDays")->findText(QStringLiteral("--")), -1);
        } else if (edit == QLatin1String("deferral")) {
            auto *box = Find<QCheckBox>(dlg, "chkDeferred");
            // The tri-state box cycles from partial to ticked to cleared. Clearing it writes an
            // unset window to all three students.
            box->click(); // partly -> ticked
            box->click(); // ticked -> cleared
            QCOMPARE(box->checkState(), Qt::Unchecked);
        }
        // Results are compared by index, so Students() must keep the order of the students passed
        // to Prepare.
        for (size_t i = 0; i < list.size(); ++i) {
            const TDO_Event_StudentEntry &before = *list[i];
            const TDO_Event_StudentEntry &after = *dlg.Students()[i];
            QCOMPARE(after.ID(), before.ID());
            QCOMPARE(after.Password(),
                     edit == QLatin1String("password") ? QStringLiteral("new") : before.Password());
            QCOMPARE(after.Accomodation_Time_InMinutes(),
                     edit == QLatin1String("duration") ? 120 : before.Accomodation_Time_InMinutes());
            const bool cleared = edit == QLatin1String("deferral");
            QCOMPARE(after.AvailabilityStartUTC(), cleared ? TDateTime() : before.AvailabilityStartUTC());
            QCOMPARE(after.AvailabilityStopUTC(), cleared ? TDateTime() : before.AvailabilityStopUTC());
        }
        // WindowEdited reports only an edit of the deferral, not changes to the password or
        // duration.
        QCOMPARE(dlg.WindowEdited(), edit == QLatin1String("deferral"));
    }

    // Equal values among several students show as for one; without accommodations only passwords change.
    void severalWithoutAccommodations() {
        // Both passwords are "same", so the box shows that value as for one student. Durations and
        // windows differ, but with accommodations excluded they are not applied.
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A"), QStringLiteral("same"), 30, TDateTime::Encode(2026, 1, 1),
                               TDateTime::Encode(2026, 1, 2)));
        list.push_back(Student(QStringLiteral("B"), QStringLiteral("same"), 60));
        TdlgEventEdit_Student dlg;
        dlg.Prepare(Pointers(list), false);
        QVERIFY(Find<QWidget>(dlg, "grpAccommodations")->isHidden());
        QCOMPARE(Find<QLineEdit>(dlg, "txtPassword")->text(), QStringLiteral("same"));
        Find<QLineEdit>(dlg, "txtPassword")->setFocus();
        // The key goes to the end of the shown text, giving "samex", which is applied to both
        // students.
        QTest::keyClick(Find<QLineEdit>(dlg, "txtPassword"), Qt::Key_X);
        for (size_t i = 0; i < list.size(); ++i) {
            QCOMPARE(dlg.Students()[i]->Password(), QStringLiteral("samex"));
            QCOMPARE(dlg.Students()[i]->Accomodation_Time_InMinutes(),
                     list[i]->Accomodation_Time_InMinutes());
            QCOMPARE(dlg.Students()[i]->AvailabilityStartUTC(), list[i]->AvailabilityStartUTC());
        }
    }

    // The window: both unset after ticking, an order check, equal times accepted; local time in, UTC stored.
    void deferralValidation() {
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A"), QString()));
        TdlgEventEdit_Student dlg;
        // The student has no window, so the pickers start disabled and OK is allowed.
        dlg.Prepare(Pointers(list), true);
        auto *ok = Find<QPushButton>(dlg, "btnOK");
        auto *lblOpen = Find<QLabel>(dlg, "lblOpen");
        auto *lblClose = Find<QLabel>(dlg, "lblClose");
        QVERIFY(!Find<QDateEdit>(dlg, "dtOpenDate")->isEnabled());
        QVERIFY(ok->isEnabled());

        // Ticking leaves both ends unset, so both labels turn red and OK is blocked until the
        // window is complete.
        Find<QCheckBox>(dlg, "chkDeferred")->click();
        QVERIFY(Find<QDateEdit>(dlg, "dtOpenDate")->isEnabled());
        QVERIFY(IsRed(lblOpen) && IsRed(lblClose));
        QVERIFY(!ok->isEnabled());

        // Summer and winter dates, so a zone with daylight saving converts each with its own offset.
        const QDateTime open(QDate(2026, 7, 15), QTime(10, 0));
        SetPickers(dlg, true, open);
        QVERIFY(!IsRed(lblOpen) && IsRed(lblClose));
        // A close of 9:00 before an open of 10:00 marks both labels, since the fault is in their
        // order.
        SetPickers(dlg, false, QDateTime(QDate(2026, 7, 15), QTime(9, 0)));
        QVERIFY(IsRed(lblOpen) && IsRed(lblClose));
        QVERIFY(!ok->isEnabled());
        // A close equal to the open is accepted.
        SetPickers(dlg, false, open);
        QVERIFY(!IsRed(lblOpen) && !IsRed(lblClose));
        QVERIFY(ok->isEnabled());
        // A December close against a July open: in a zone with daylight saving each end gets its
        // own offset. Qt's toUTC on the same local values gives the expected stored times.
        const QDateTime close(QDate(2026, 12, 15), QTime(9, 30));
        SetPickers(dlg, false, close);
        const TDO_Event_StudentEntry &s = *dlg.Students().front();
        QCOMPARE(s.AvailabilityStartUTC().ToQDateTimeUTC(), open.toUTC());
        QCOMPARE(s.AvailabilityStopUTC().ToQDateTimeUTC(), close.toUTC());

        // Reopened on the stored values, the pickers show the same local times.
        TdlgEventEdit_Student again;
        // The first dialog's results seed a second dialog, so dlg must still be alive here.
        again.Prepare(Pointers(dlg.Students()), true);
        QCOMPARE(Find<QCheckBox>(again, "chkDeferred")->checkState(), Qt::Checked);
        QCOMPARE(Find<QTimeEdit>(again, "tmCloseTime")->time(), QTime(9, 30));
        QCOMPARE(Find<QDateEdit>(again, "dtCloseDate")->date(), QDate(2026, 12, 15));

        // Unticking clears both stored ends back to an unset TDateTime.
        Find<QCheckBox>(again, "chkDeferred")->click();
        QCOMPARE(again.Students().front()->AvailabilityStartUTC(), TDateTime());
        QCOMPARE(again.Students().front()->AvailabilityStopUTC(), TDateTime());
    }

    void noStudentGivesBlankOne() {
        TdlgEventEdit_Student dlg;
        // With no students given, the dialog edits one blank student. Its empty ID blocks OK and
        // marks lblID red.
        dlg.Prepare({}, false);
        QCOMPARE(dlg.Students().size(), size_t(1));
        QVERIFY(dlg.Students().front()->ID().isEmpty());
        QVERIFY(!Find<QPushButton>(dlg, "btnOK")->isEnabled());
        QVERIFY(IsRed(Find<QLabel>(dlg, "lblID")));
    }

    void okAndCancel() {
        TDO_Event_StudentEntries list;
        list.push_back(Student(QStringLiteral("A"), QString()));
        list.push_back(Student(QStringLiteral("B"), QString()));
        TdlgEventEdit_Student dlg;
        // Execute runs its own event loop, so the zero-delay timer fires inside it. Focus is
        // expected on the password box, since with two students the ID box is disabled.
        QTimer::singleShot(0, &dlg, [&] {
            QCOMPARE(dlg.focusWidget(), Find<QLineEdit>(dlg, "txtPassword"));
            Find<QPushButton>(dlg, "btnOK")->click();
        });
        // Execute returns true for OK and false for Cancel. The same dialog object is prepared and
        // run twice.
        QVERIFY(dlg.Execute(Pointers(list), false));
        QTimer::singleShot(0, &dlg, [&] { Find<QPushButton>(dlg, "btnCancel")->click(); });
        QVERIFY(!dlg.Execute(Pointers(list), false));
    }
};

QTEST_MAIN(TestEventEditStudent)
#include "tst_EventEditStudent.moc"
