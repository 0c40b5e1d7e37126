// The download files dialogs against the local service: an event whose deadline falls in a daylight-saving
// change, with on-time, late, 30-seconds-late, unstarted and second-copy uploads.
#include "TExportReadBack.h"
#include "TScriptedUi.h"
#include "TServiceFixture.h"

#include "app/TfrmMain.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TEventFilesModel.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgAccommodationPINPrompt.h"
#include "ui/TdlgEventFiles.h"
#include "ui/TdlgEventFiles_Students.h"
#include "ui/TdlgEventOpen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {
const QString EventID = QStringLiteral("EVF246810");
const QString Password = QStringLiteral("instructor-pw");
const QString PIN = QStringLiteral("Pin42");
// Half an hour after New York's clocks sprang forward (2026-03-08 07:00 UTC).
const TDateTime Due = TDateTime::Encode(2026, 3, 8, 7, 30);

struct TSeedUpload {
    const char *Student;
    const char *Info;
    int Copy;
    qint64 ReceivedOffsetSecs; // against Due
    const char *Filename;
};
// In the list's order (student, protected information, received time).
const TSeedUpload Uploads[] = {
    {"s1", "a", 1, -600, "essay.pdf"},         // on time
    {"s1", "a", 2, 90 * 60 + 30, "essay.pdf"}, // 90.5 minutes late
    {"s2", "b", 1, 30, "answer-b.txt"},        // 30 seconds late
    {"s5", "c", 1, -300, "late start.txt"},    // on time, never checked out
};

QByteArray Content(int AIndex) {
    return QByteArray("answer ") + QByteArray::number(AIndex) + QByteArray(200, 'z');
}

// Local date and time as a person reads them, through Qt's zone database rather than the program's path.
// The tests run under the C locale, whose short forms are "d MMM yyyy" and "HH:mm:ss".
QString LocalDate(TDateTime AUTC) {
    // An unset time maps to an empty string, which is what the wide grid shows for a student who
    // never checked out. Row 3 (s5) relies on this for its check-out cells.
    if (!AUTC.IsSet())
        return QString();
    // The expected values go through the machine's own zone, so the test passes in any zone.
    // Around the daylight-saving change the date and offset come from Qt's rules, not from the
    // dialog's conversion.
    return AUTC.ToQDateTimeUTC()
        .toTimeZone(QTimeZone::systemTimeZone())
        .toString(QStringLiteral("d MMM yyyy"));
}
QString LocalTime(TDateTime AUTC) {
    if (!AUTC.IsSet())
        return QString();
    // The zone abbreviation is appended after the clock time. When the system zone is New York,
    // s1's check-out (60 minutes before Due) and s2's (50 minutes before) fall before the clock
    // change and Due falls after it, so their abbreviations differ and a wrong offset would show.
    const QDateTime local = AUTC.ToQDateTimeUTC().toTimeZone(QTimeZone::systemTimeZone());
    return local.toString(QStringLiteral("HH:mm:ss ")) + local.timeZoneAbbreviation();
}

// Returns the identifiers of the ticked rows in the order the model gives them. The selection
// tests compare these against lists written in the list's order.
QStringList TickedIdentifiers(const TEventFilesModel &AModel) {
    QStringList result;
    for (const TDO_UploadedFile *entry : AModel.CheckedEntries())
        result << entry->FormattedUniqueIdentifier();
    return result;
}
} // namespace

// QtTest runs the private slots in declaration order, with init and cleanup around each one. The
// service is seeded and FEvent fetched once in initTestCase. Tests that need a changed event copy
// FEvent first rather than editing it.
class TestEventFiles : public QObject {
    Q_OBJECT
private:
    // The local service is started once; the tests seed through it and query its tables directly.
    TServiceFixture FService;
    // Only the server base URL is set on this config; every dialog under test gets it through
    // Prepare.
    TDO_ClientConfig FConfig;
    // Kept after seeding so refresh can seed one more upload against the same event and read its
    // ID.
    std::unique_ptr<TDO_Event> FSeeded;
    // The event as fetched through the event open dialog. It holds the four seeded uploads, and
    // tests that alter it work on a copy.
    std::unique_ptr<TDO_Event_WithUploadedList> FEvent;
    // Replaced in init for each test. It answers queued directory, save-name and yes/no prompts,
    // and records messages, questions and opened URLs for the checks.
    TScriptedUi *FUi = nullptr;
    // Shared destination for downloads and exports; each test or data tag writes under a different
    // file name.
    QTemporaryDir FTarget;

    // Check-out times by student: s1 60 minutes before Due, s2 50 and s3 40. Any other ID (s4, s5)
    // gets an unset time, meaning never started. The same function feeds the seeded students, the
    // uploads and the expected grid cells.
    static TDateTime CheckOut(const char *AStudent) {
        const QString id = QString::fromLatin1(AStudent);
        if (id == "s1")
            return Due.AddMinutes(-60);
        if (id == "s2")
            return Due.AddMinutes(-50);
        if (id == "s3")
            return Due.AddMinutes(-40);
        return TDateTime();
    }

    // Builds one upload from a seed row. Its received time is Due plus the offset and its due time
    // is Due. AIndex picks the body, so the index passed here must be the row's position for the
    // manifest check to match Content(i).
    std::unique_ptr<TDO_UploadedFile> MakeUpload(const TSeedUpload &ASeed, int AIndex) const {
        auto upload = std::make_unique<TDO_UploadedFile>();
        upload->SetEventID(EventID);
        upload->SetStudentID(QString::fromLatin1(ASeed.Student));
        upload->SetProtectedInfo(QString::fromLatin1(ASeed.Info));
        upload->SetCopyNumber(ASeed.Copy);
        upload->SetFilename(QString::fromLatin1(ASeed.Filename));
        upload->SetFileData(Content(AIndex));
        upload->SetSubmitDueUTC(Due);
        upload->SetCreatedUTC(Due.AddSeconds(ASeed.ReceivedOffsetSecs));
        upload->SetCheckedOutUTC(CheckOut(ASeed.Student));
        return upload;
    }

    // The event with its lists as the event open dialog fetches it for this choice.
    std::unique_ptr<TDO_Event_WithUploadedList> Fetch() {
        // The 20-second timer rejects the open dialog if the fetch never ends, so a stalled
        // service fails the test instead of hanging it. Passing the dialog as context drops the
        // timer once the dialog is gone.
        TdlgEventOpen open;
        QTimer::singleShot(20000, &open, &QDialog::reject);
        const TDO_Event_WithUploadedList *event = open.GetEvent_WithUploadList(FConfig, EventID, Password);
        // The event is copied before the open dialog goes out of scope at return. A null result
        // means the fetch failed, and initTestCase stops on it.
        return event ? std::make_unique<TDO_Event_WithUploadedList>(*event) : nullptr;
    }

    // Answers the next accommodation PIN prompt with APIN (empty: cancels it).
    void AnswerPinPrompt(const QString &APIN) {
        // Must be queued before the action is called, because the prompt runs modally. The
        // zero-delay timer fires inside the prompt's own event loop, where the prompt is the
        // active modal widget.
        QTimer::singleShot(0, this, [APIN] {
            auto *prompt = qobject_cast<TdlgAccommodationPINPrompt *>(QApplication::activeModalWidget());
            // A failed QVERIFY here only returns from the lambda; QtTest still records the failure
            // for the running test.
            QVERIFY(prompt);
            if (APIN.isEmpty())
                return prompt->reject();
            prompt->EntryEdit()->setText(APIN);
            prompt->OKButton()->click();
        });
    }

    static QPushButton *Button(QWidget &ADlg, const char *AName) {
        return ADlg.findChild<QPushButton *>(AName);
    }
    static QString LabelText(QWidget &ADlg, const char *AName) {
        return ADlg.findChild<QLabel *>(AName)->text();
    }
    static QAction *Action(TdlgEventFiles &ADlg, const char *AName) {
        // ContextMenu runs before every lookup, so each check reads the action after the menu has
        // been prepared for the dialog's current state.
        ADlg.ContextMenu();
        return ADlg.findChild<QAction *>(AName);
    }
    // Reads the horizontal header titles left to right. Column 0 is the tick column and has an
    // empty title.
    static QStringList Titles(const QAbstractItemModel &AModel) {
        QStringList titles;
        for (int col = 0; col < AModel.columnCount(); ++col)
            titles << AModel.headerData(col, Qt::Horizontal).toString();
        return titles;
    }

private slots:
    void initTestCase() {
        // If the service does not start, the whole run stops with the service's own error text.
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        FConfig.SetServerBaseURL(FService.BaseURL());
        FSeeded = std::make_unique<TDO_Event>();
        FSeeded->SetID(EventID);
        // The name holds markup characters and quotes. headerAndCounts checks that the label shows
        // them as plain text rather than rendering them.
        FSeeded->SetName(QStringLiteral("Midterm <Chemistry> & \"Physics\""));
        FSeeded->SetPassword(Password);
        FSeeded->SetAccommPIN(PIN);
        // An availability window of two hours ending at Due, plus the 45-minute limit that the
        // header label reports as "45 (minutes)".
        FSeeded->Covid19().SetAvailabilityStartUTC(Due.AddMinutes(-120));
        FSeeded->Covid19().SetAvailabilityStopUTC(Due);
        FSeeded->Covid19().SetDurationLimit_InMinutes(45);
        // Five students, of whom only s1, s2 and s3 have check-out times.
        for (const char *id : {"s1", "s2", "s3", "s4", "s5"}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromLatin1(id));
            student->SetCheckedOutUTC(CheckOut(id));
            FSeeded->Students().AddEntry(std::move(student));
        }
        QVERIFY(FService.SeedEvent(*FSeeded));
        // Seed index i becomes the content index, so upload i's body is Content(i).
        for (int i = 0; i < int(std::size(Uploads)); ++i)
            QVERIFY(FService.SeedUpload(*FSeeded, *MakeUpload(Uploads[i], i)));
        FEvent = Fetch();
        QVERIFY(FEvent);
        // Confirms the service returned all four seeded uploads before any test relies on FEvent's
        // rows.
        QCOMPARE(FEvent->Uploads().size(), std::size(Uploads));
    }
    // A fresh scripted UI per test, so queued answers and recorded messages never carry over.
    void init() { FUi = &TScriptedUi::Install(); }
    void cleanup() {
        // Waits for all client agents to finish, so a request started by one test cannot answer
        // into the next. It then fails the test on any error the scripted UI logged, and removes
        // the UI services.
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        QVERIFY2(FUi->Errors().isEmpty(), qPrintable(FUi->Errors().join('\n')));
        SetUiServices(nullptr);
    }

    // Uses the seeded lists: s4 has neither a check-out nor an upload, s3 checked out without
    // uploading, and s1, s2 and s5 uploaded, out of five students.
    void headerAndCounts() {
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        QCOMPARE(LabelText(dlg, "lblEventCode"), TDO_Event::PrettifyID(EventID));
        QCOMPARE(LabelText(dlg, "lblEventName"), FSeeded->Name());
        QCOMPARE(dlg.findChild<QLabel *>("lblEventName")->textFormat(), Qt::PlainText);
        QCOMPARE(LabelText(dlg, "lblLimit"), QStringLiteral("45 (minutes)"));
        const QDateTime due = Due.ToQDateTimeUTC().toTimeZone(QTimeZone::systemTimeZone());
        // The closing time is Due shown in local date, time and zone abbreviation.
        QCOMPARE(LabelText(dlg, "lblClose"),
                 due.toString("d MMM yyyy HH:mm:ss ") + due.timeZoneAbbreviation());
        // Not started, started, submitted, total expected.
        QCOMPARE(LabelText(dlg, "lblNotStarted"), QStringLiteral("1"));
        // s3 is the only student who checked out without an upload.
        QCOMPARE(LabelText(dlg, "lblStarted"), QStringLiteral("1"));
        QCOMPARE(LabelText(dlg, "lblSubmitted"), QStringLiteral("3"));
        QCOMPARE(LabelText(dlg, "lblTotal"), QStringLiteral("5"));
        QVERIFY(!dlg.findChild<QWidget *>("pnlCounts")->isHidden());
        // Counts uploads, not students: four rows in all. On time are s1's first copy and s5's;
        // late are s1's second copy and s2's upload.
        QCOMPARE(Button(dlg, "btnCheckAll")->text(), QStringLiteral("ALL (4)"));
        QCOMPARE(Button(dlg, "btnCheckOnTime")->text(), QStringLiteral("ON-TIME (2)"));
        QCOMPARE(Button(dlg, "btnCheckLate")->text(), QStringLiteral("LATE (2)"));
        // With a PIN set and students present, the wide view is offered; its hide action stays
        // hidden until the view is shown.
        QVERIFY(Action(dlg, "actStudentStatus")->isEnabled());
        QVERIFY(Action(dlg, "actShowAccomm")->isVisible() && Action(dlg, "actShowAccomm")->isEnabled());
        QVERIFY(!Action(dlg, "actHideAccomm")->isVisible());
    }

    // Both layouts, row by row; the wide one only behind the right PIN.
    void layoutsBehindThePin() {
        // The narrow layout has five columns, including the empty-titled tick column.
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        const TEventFilesModel &model = dlg.Model();
        // Column 0 is the tick box; the cells checked below start at column 1.
        QCOMPARE(Titles(model), (QStringList{"", "Student ID", "Status", "Minutes Late", "Filename"}));
        const QStringList ids{"s1 (a)", "s1 (a-2)", "s2 (b)", "s5 (c)"};
        // s5 uploaded on time but has no check-out, so its status carries "(not started)". s2 is
        // LATE although only 30 seconds past Due.
        const QStringList statuses{"On-Time", "LATE", "LATE", "On-Time (not started)"};
        // Only s1's second copy, 5430 seconds late, shows a number (90). The 30-second late upload
        // shows " -" like the on-time rows.
        const QStringList minutes{" -", "90", " -", " -"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(model.CellText(row, 1), ids[row]);
            QCOMPARE(model.CellText(row, 2), statuses[row]);
            QCOMPARE(model.CellText(row, 3), minutes[row]);
            QCOMPARE(model.CellText(row, 4), QString::fromLatin1(Uploads[row].Filename));
        }

        // Wrong letter case is a wrong PIN; cancelling says nothing.
        AnswerPinPrompt(PIN.toLower());
        // PIN contains an upper-case letter, so its lower-case form differs; one "Invalid PIN"
        // message results and the layout stays at five columns.
        dlg.actShowAccommExecute();
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text, QStringLiteral("Invalid PIN"));
        QCOMPARE(model.columnCount(), 5);
        AnswerPinPrompt(QString());
        // Cancelling adds no message: the count stays at the one from the wrong PIN.
        dlg.actShowAccommExecute();
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(model.columnCount(), 5);

        AnswerPinPrompt(PIN);
        // With the right PIN the mode becomes amShow and six date and time columns appear between
        // Minutes Late and Filename, giving eleven.
        dlg.actShowAccommExecute();
        QCOMPARE(dlg.AccommMode(), TdlgEventFiles::amShow);
        QCOMPARE(Titles(model),
                 (QStringList{"", "Student ID", "Status", "Minutes Late", "Check Out Date", "Check Out Time",
                              "Received Date", "Received Time", "Due Date", "Due Time", "Filename"}));
        QVERIFY(!Action(dlg, "actShowAccomm")->isVisible());
        QVERIFY(Action(dlg, "actHideAccomm")->isVisible());
        for (int row = 0; row < 4; ++row) {
            const TSeedUpload &seed = Uploads[row];
            QCOMPARE(model.CellText(row, 1), ids[row]);
            // Expected values come from LocalDate and LocalTime, so the check-out, received and
            // due cells are compared in the machine's zone.
            QCOMPARE(model.CellText(row, 4), LocalDate(CheckOut(seed.Student)));
            QCOMPARE(model.CellText(row, 5), LocalTime(CheckOut(seed.Student)));
            QCOMPARE(model.CellText(row, 6), LocalDate(Due.AddSeconds(seed.ReceivedOffsetSecs)));
            QCOMPARE(model.CellText(row, 7), LocalTime(Due.AddSeconds(seed.ReceivedOffsetSecs)));
            QCOMPARE(model.CellText(row, 8), LocalDate(Due));
            QCOMPARE(model.CellText(row, 9), LocalTime(Due));
            QCOMPARE(model.CellText(row, 10), QString::fromLatin1(seed.Filename));
        }
        // Never checked out: empty, in every zone.
        QCOMPARE(model.CellText(3, 4), QString());
        // Row 3 is s5, whose check-out is unset. These two checks hold even where the loop's
        // expectations would also be empty.
        QCOMPARE(model.CellText(3, 5), QString());

        // Hiding needs no PIN and adds no message; the layout goes back to five columns.
        dlg.actHideAccommExecute();
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(FUi->Messages().size(), 1);
    }

    // Each row names an action, the identifiers expected ticked after it, and the download
    // button's text. "uncheck" expects no ticks and the idle text.
    void selectionActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("buttonText");
        QTest::newRow("all") << "actCheckAll" << QStringList{"s1 (a)", "s1 (a-2)", "s2 (b)", "s5 (c)"}
                             << "Download 4 Files";
        QTest::newRow("on time") << "actCheckOnTime" << QStringList{"s1 (a)", "s5 (c)"} << "Download 2 Files";
        QTest::newRow("late") << "actCheckLate" << QStringList{"s1 (a-2)", "s2 (b)"} << "Download 2 Files";
        QTest::newRow("unstarted") << "actCheckUnstarted" << QStringList{"s5 (c)"} << "Download 1 File";
        // With nothing ticked the button returns to its idle "Select files" text.
        QTest::newRow("uncheck") << "actUncheckAll" << QStringList{} << "Select files";
    }
    void selectionActions() {
        QFETCH(QString, action);
        QFETCH(QStringList, ticked);
        QFETCH(QString, buttonText);
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        QPushButton *download = Button(dlg, "btnDownload");
        // Before any tick the button is idle and disabled, and the download panel uses the
        // disabled colour.
        QCOMPARE(download->text(), QStringLiteral("Select files"));
        QVERIFY(!download->isEnabled());
        auto backing = [&] {
            return dlg.findChild<QWidget *>("pnlDownload")->palette().color(QPalette::Window);
        };
        QCOMPARE(backing(), TUiStyle::Color(TUiColor::ActionDisabled));

        // Every action starts from a different selection, so "clear all, then tick" is checked too.
        dlg.Model().SetChecked(2, true);
        // Row 2 (s2) is ticked first. The on-time and unstarted rows then expect s2 gone, so an
        // action that only added ticks would fail. The action name is converted to Latin-1 for
        // findChild.
        Action(dlg, action.toLatin1())->trigger();
        QCOMPARE(TickedIdentifiers(dlg.Model()), ticked);
        QCOMPARE(download->text(), buttonText);
        // The button is enabled exactly when something is ticked, and the panel switches between
        // the blue and disabled colours to match.
        QCOMPARE(download->isEnabled(), !ticked.isEmpty());
        QCOMPARE(backing(), ticked.isEmpty() ? TUiStyle::Color(TUiColor::ActionDisabled)
                                             : TUiStyle::Color(TUiColor::ActionBlue));
    }

    // The buttons and the title-row box; ticking one cell by hand.
    void selectionButtonsAndTitleBox() {
        // The dialog is shown and exposed so the header has real geometry for the mouse clicks
        // below. Each selection button replaces the previous ticks rather than adding to them.
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Button(dlg, "btnCheckLate")->click();
        QCOMPARE(TickedIdentifiers(dlg.Model()), (QStringList{"s1 (a-2)", "s2 (b)"}));
        Button(dlg, "btnCheckOnTime")->click();
        QCOMPARE(TickedIdentifiers(dlg.Model()), (QStringList{"s1 (a)", "s5 (c)"}));

        auto *grid = dlg.findChild<QTableView *>("gridUploads");
        QHeaderView *header = grid->horizontalHeader();
        // The centre of section 0 in header-viewport coordinates, i.e. the box in the tick
        // column's title. The first click ticks all four rows and the second clears them.
        const QPoint box(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(dlg.Model().CheckedCount(), 4);
        QCOMPARE(Button(dlg, "btnDownload")->text(), QStringLiteral("Download 4 Files"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(dlg.Model().CheckedCount(), 0);

        // Ticks row 1 the way a view does, through setData with the check-state role on column 0;
        // the call must report success.
        QVERIFY(dlg.Model().setData(dlg.Model().index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(TickedIdentifiers(dlg.Model()), QStringList{"s1 (a-2)"});
        QCOMPARE(Button(dlg, "btnDownload")->text(), QStringLiteral("Download 1 File"));
    }

    // No uploads and no students: nothing to tick, no counts, no activity list.
    void emptyEventAndNoStudents() {
        // The event has an ID only: no uploads, no students, no PIN and no duration limit. Every
        // selection action is disabled, and the counts panel and limit label are hidden.
        TDO_Event_WithUploadedList empty;
        empty.SetID(QStringLiteral("EMPTY1"));
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, empty);
        QCOMPARE(dlg.Model().rowCount(), 0);
        QCOMPARE(Button(dlg, "btnCheckAll")->text(), QStringLiteral("ALL (0)"));
        QCOMPARE(Button(dlg, "btnCheckOnTime")->text(), QStringLiteral("ON-TIME (0)"));
        QCOMPARE(Button(dlg, "btnCheckLate")->text(), QStringLiteral("LATE (0)"));
        for (const char *name : {"actCheckAll", "actCheckOnTime", "actCheckLate", "actCheckUnstarted",
                                 "actUncheckAll", "actStudentStatus", "actShowAccomm"})
            QVERIFY2(!Action(dlg, name)->isEnabled(), name);
        QVERIFY(!Button(dlg, "btnDownload")->isEnabled());
        // No accommodation PIN: the menu does not offer the accommodation view at all.
        QVERIFY(!Action(dlg, "actShowAccomm")->isVisible());
        QVERIFY(dlg.findChild<QWidget *>("pnlCounts")->isHidden());
        QVERIFY(dlg.findChild<QLabel *>("lblLimit")->isHidden());

        // An unstarted upload is not "(not started)" when the event has no list of students.
        TDO_Event_WithUploadedList open(*FEvent);
        // A copy of the fetched event with its student list initialized. The test expects row 3
        // (s5) to lose "(not started)" and the counts panel to hide.
        open.Students().Initialize();
        dlg.Prepare(FConfig, open);
        QCOMPARE(dlg.Model().CellText(3, 2), QStringLiteral("On-Time"));
        QVERIFY(dlg.findChild<QWidget *>("pnlCounts")->isHidden());
    }

    // The ticked files land in a new folder with the manifest, whose sizes and hashes match the files.
    void downloadTickedWithManifest() {
        // After all four rows are ticked, row 0 is unticked, leaving rows 1 to 3. The scripted UI
        // is given the target folder and a yes for opening the result.
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.actCheckAllExecute();
        dlg.Model().SetChecked(0, false);
        FUi->QueueDirectory(FTarget.path());
        FUi->QueueYes();
        QSignalSpy finished(&dlg, &TdlgEventFiles::DownloadFinished);
        Button(dlg, "btnDownload")->click();
        // While the download runs, the dialog is busy and both the download button and the refresh
        // action are disabled.
        QVERIFY(dlg.IsBusy());
        QVERIFY(!Button(dlg, "btnDownload")->isEnabled());
        QVERIFY(!Action(dlg, "actRefresh")->isEnabled());
        QVERIFY(finished.wait(20000));
        QVERIFY(!dlg.IsBusy());

        // Two questions: the folder choice, then the result with its offer to open the folder.
        // Answering yes opens one URL, the new folder.
        QCOMPARE(FUi->Questions().size(), 2);
        QCOMPARE(FUi->Questions()[0].Title, QStringLiteral("Select location for download"));
        const QString question = FUi->Questions()[1].Text;
        QCOMPARE(FUi->OpenedUrls().size(), 1);
        const QString folder = FUi->OpenedUrls().first().toLocalFile();
        // The folder in the message is written with native separators, so the expected text is
        // built the same way.
        QVERIFY2(question.startsWith(
                     QStringLiteral("3 files saved to \"%1").arg(QDir::toNativeSeparators(folder))),
                 qPrintable(question));
        QVERIFY(question.endsWith(QStringLiteral("\n\nOpen the folder?")));
        QVERIFY(!question.contains(QStringLiteral("could not")));

        QFile manifest(QDir(folder).filePath("manifest.csv"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // A header line plus one line per saved file gives four lines. The split on commas works
        // here because none of these values contains a comma.
        QList<QByteArray> lines = manifest.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QStringList listed;
        for (int i = 1; i < lines.size(); ++i) {
            // Cell 4 is the saved file name, cell 8 its size in bytes and cell 9 its SHA-256
            // digest in hex; each is checked against the file's actual bytes.
            const QStringList cells = QString::fromUtf8(lines[i].trimmed()).split(',');
            QFile file(QDir(folder).filePath(cells[4]));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(cells[4]));
            const QByteArray data = file.readAll();
            QCOMPARE(cells[8], QString::number(data.size()));
            QCOMPARE(cells[9].toLatin1(), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
            QCOMPARE(data, Content(i)); // rows 1 to 3 were ticked
            listed << cells[4];
        }
        // Saved names join student, protected information, copy number and original name with
        // underscores; the space in "late start.txt" is kept.
        QCOMPARE(listed, (QStringList{"s1_a_2_essay.pdf", "s2_b_1_answer-b.txt", "s5_c_1_late start.txt"}));
        // The three files plus manifest.csv make four files in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    // A file gone from the service is named in the message with the reason; the others are saved.
    void downloadNamesFailedFile() {
        // Row 1's copy number is changed only in the local copy, so its download fails at the
        // service while the other three rows succeed.
        TDO_Event_WithUploadedList event(*FEvent);
        event.Uploads()[1]->SetCopyNumber(7); // the service has no seventh copy
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, event);
        dlg.actCheckAllExecute();
        FUi->QueueDirectory(FTarget.path());
        // Answering no to the result question means no folder URL is opened.
        FUi->QueueNo();
        QSignalSpy finished(&dlg, &TdlgEventFiles::DownloadFinished);
        dlg.btnDownloadClick();
        QVERIFY(finished.wait(20000));
        const QString question = FUi->Questions().last().Text;
        QVERIFY2(question.startsWith(QStringLiteral("3 files saved to ")), qPrintable(question));
        // The failed row is named by its changed identifier and filename, followed by the
        // service's reason after the colon.
        QVERIFY2(question.contains(QStringLiteral("\n\n1 file could not be saved:\ns1 (a-7), essay.pdf: ")),
                 qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("s1 (a-7)")));
        QVERIFY(FUi->OpenedUrls().isEmpty());
    }

    // Cancelling the folder, or a folder that is gone, starts nothing and says nothing.
    void downloadNeedsFolder() {
        // An empty directory answer acts as a cancel, and a path that does not exist under the
        // target is refused. Neither leaves the dialog busy or shows a message.
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.actCheckAllExecute();
        FUi->QueueDirectory(QString());
        dlg.btnDownloadClick();
        FUi->QueueDirectory(FTarget.filePath("gone"));
        dlg.btnDownloadClick();
        QVERIFY(!dlg.IsBusy());
        QVERIFY(FUi->Messages().isEmpty());
    }

    // A new upload appears after a refresh; a failed refresh keeps the list and says why and how old it is.
    void refresh() {
        // The clock is fixed so ListFetchedUTC can be compared exactly; Prepare stamps the list
        // with the current fixed time.
        TDO_Event_WithUploadedList before(*FEvent);
        TdlgEventFiles dlg;
        const TDateTime opened = TDateTime::Encode(2026, 3, 8, 12, 0);
        TClock::SetFixedUTC(opened);
        dlg.Prepare(FConfig, before);
        QCOMPARE(dlg.ListFetchedUTC(), opened);

        // s3 already has a check-out time. This upload arrives an hour after Due, so after refresh
        // there are five rows, four submitted students and three late uploads.
        auto extra = MakeUpload({"s3", "d", 1, 3600, "new.txt"}, 9);
        QVERIFY(FService.SeedUpload(*FSeeded, *extra));
        dlg.actCheckAllExecute();
        TClock::SetFixedUTC(opened.AddMinutes(5));
        QSignalSpy finished(&dlg, &TdlgEventFiles::RefreshFinished);
        // Ticks made before the refresh are cleared by it (CheckedCount 0), and the fetch time
        // moves to the clock's new value.
        Action(dlg, "actRefresh")->trigger();
        QVERIFY(finished.wait(20000));
        // The signal's first argument tells whether the refresh succeeded.
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(FUi->Messages().isEmpty());
        QCOMPARE(dlg.Model().rowCount(), 5);
        QCOMPARE(dlg.Model().CheckedCount(), 0);
        QCOMPARE(dlg.ListFetchedUTC(), opened.AddMinutes(5));
        QCOMPARE(LabelText(dlg, "lblSubmitted"), QStringLiteral("4"));
        QCOMPARE(Button(dlg, "btnCheckLate")->text(), QStringLiteral("LATE (3)"));
        // Removes the extra upload so the service again holds only the four seeded ones for the
        // tests that follow. RETURNING 1 makes the query yield 1 only when a row was actually
        // deleted.
        QCOMPARE(FService.QueryInt(
                     "DELETE FROM uploads WHERE event_code = ? AND student_id = ? AND copy_number = ? "
                     "RETURNING 1",
                     {FSeeded->ID(), extra->StudentID(), qint64(extra->CopyNumber())}),
                 qint64(1));

        // The service refuses: wrong password (as after the instructor changed it elsewhere).
        TDO_Event_WithUploadedList stale(before);
        // The wrong password makes the service refuse, while the dialog still shows the four rows
        // of the earlier list.
        stale.SetPassword(QStringLiteral("old-password"));
        // Prepare runs while the clock is fixed at five minutes past opening, so the list's fetch
        // time is that value. The failed refresh at nine minutes must leave it unchanged.
        dlg.Prepare(FConfig, stale);
        finished.clear();
        TClock::SetFixedUTC(opened.AddMinutes(9));
        dlg.actRefreshExecute();
        QVERIFY(finished.wait(20000));
        // The clock is reset before any comparison, so a failing check cannot leave the fixed time
        // in place for later tests.
        TClock::Reset();
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(dlg.Model().rowCount(), 4);
        QCOMPARE(dlg.ListFetchedUTC(), opened.AddMinutes(5));
        QCOMPARE(FUi->Messages().size(), 1);
        const QString text = FUi->Messages().first().Text;
        // Expected shape of the error message: a fixed first line, the service's reason mentioning
        // the password, and a note on when the shown list was fetched.
        QCOMPARE(FUi->Messages().first().Kind, mkError);
        QVERIFY2(text.startsWith(QStringLiteral("Unable to refresh the list of uploaded files.\n")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("password")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("The list shown is the one fetched ")), qPrintable(text));
    }

    // Closing while a download runs abandons it: no message reaches the closed dialog.
    void closeWhileBusy() {
        // No yes/no answer is queued. Closing cancels the running download, and destroying the
        // dialog must not let a late result show a question or message.
        auto dlg = std::make_unique<TdlgEventFiles>();
        dlg->Prepare(FConfig, *FEvent);
        dlg->actCheckAllExecute();
        FUi->QueueDirectory(FTarget.path());
        dlg->btnDownloadClick();
        QVERIFY(dlg->IsBusy());
        Button(*dlg, "btnClose")->click();
        QVERIFY(!dlg->IsBusy());
        dlg.reset();
        // Waits for the abandoned agents to stop, then delivers any queued events before counting.
        // Only the folder question may have been recorded.
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        QCoreApplication::processEvents();
        QVERIFY(FUi->Questions().size() == 1 && FUi->Messages().isEmpty());
    }

    void studentActivity_data() {
        // The narrow layout shows ID and status; the wide layout adds the check-out date and time
        // columns.
        QTest::addColumn<bool>("showAccomm");
        QTest::newRow("narrow") << false;
        QTest::newRow("wide") << true;
    }
    // Rows come out in ID order s1 to s5. s1, s2 and s5 uploaded, s3 only checked out, and s4 did
    // neither.
    void studentActivity() {
        QFETCH(bool, showAccomm);
        TdlgEventFiles_Students dlg;
        dlg.Prepare(FConfig, *FEvent, showAccomm);
        const TEventStudentsModel &model = dlg.Model();
        const QStringList titles =
            showAccomm ? QStringList{"Student ID", "Status", "Check Out Date", "Check Out Time"}
                       : QStringList{"Student ID", "Status"};
        QCOMPARE(Titles(model), titles);
        QCOMPARE(model.rowCount(), 5);
        const QStringList statuses{"Uploaded", "Uploaded", "Started", "Not Started", "Uploaded"};
        for (int row = 0; row < 5; ++row) {
            const QString id = QStringLiteral("s%1").arg(row + 1);
            QCOMPARE(model.CellText(row, 0), id);
            QCOMPARE(model.CellText(row, 1), statuses[row]);
            if (showAccomm) {
                // qPrintable's pointer stays valid for the whole call expression, which is all
                // CheckOut needs.
                QCOMPARE(model.CellText(row, 2), LocalDate(CheckOut(qPrintable(id))));
                QCOMPARE(model.CellText(row, 3), LocalTime(CheckOut(qPrintable(id))));
            }
        }
    }

    // Sorting ignores letter case, and the header sorts either way.
    void studentActivitySort() {
        // Students come from two lists: three without an upload and one who uploaded. The dialog
        // merges them into one list.
        TDO_Event_WithUploadedList event;
        event.SetID(QStringLiteral("SORT1"));
        for (const char *id : {"bob", "Alice", "carol"}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(QString::fromLatin1(id));
            event.Students_WithoutAnUpload_AddEntry(std::move(student));
        }
        auto uploaded = std::make_unique<TDO_Event_StudentEntry>();
        uploaded->SetID(QStringLiteral("Zed"));
        event.Students_WhoHaveUploaded_AddEntry(std::move(uploaded));
        TdlgEventFiles_Students dlg;
        dlg.Prepare(FConfig, event, false);
        auto ids = [&] {
            QStringList result;
            for (int row = 0; row < dlg.Model().rowCount(); ++row)
                result << dlg.Model().CellText(row, 0);
            return result;
        };
        // The default order ignores letter case ("Alice" before "bob"), and the student from the
        // uploaded list sorts among the others by ID.
        QCOMPARE(ids(), (QStringList{"Alice", "bob", "carol", "Zed"}));
        // Sorting column 0 descending reverses the case-insensitive order.
        dlg.Model().sort(0, Qt::DescendingOrder);
        QCOMPARE(ids(), (QStringList{"Zed", "carol", "bob", "Alice"}));
    }

    // The upload list in every format, read back by readers of its own; the tick column is never written.
    void exportUploadList_data() {
        // The read-back format comes from the data row, not the file. A ".txt" name is expected to
        // have been written as CSV.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << "csv" << int(gefCSV);
        QTest::newRow("web page") << "html" << int(gefHTML);
        QTest::newRow("excel 97") << "xls" << int(gefXLS);
        QTest::newRow("excel workbook") << "xlsx" << int(gefXLSX);
        QTest::newRow("other extension") << "txt" << int(gefCSV);
    }
    void exportUploadList() {
        QFETCH(QString, extension);
        QFETCH(int, format);
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        const QString file =
            FTarget.filePath(QStringLiteral("uploads-%1.%2").arg(QTest::currentDataTag(), extension));
        QString error;
        QVERIFY2(dlg.ExportTo(file, error), qPrintable(error));
        // Five rows: the header plus four uploads. Each row has four cells, with no tick column.
        const QList<QStringList> grid = ReadBackGrid(file, TGridExportFormat(format));
        QCOMPARE(grid.size(), 5);
        QCOMPARE(grid[0], (QStringList{"Student ID", "Status", "Minutes Late", "Filename"}));
        QCOMPARE(grid[2], (QStringList{"s1 (a-2)", "LATE", "90", "essay.pdf"}));
        QCOMPARE(grid[3], (QStringList{"s2 (b)", "LATE", " -", "answer-b.txt"}));
        QCOMPARE(grid[4], (QStringList{"s5 (c)", "On-Time (not started)", " -", "late start.txt"}));
        if (format == gefCSV) {
            // This list quotes every value.
            QFile raw(file);
            QVERIFY(raw.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = raw.readAll().split('\n');
            QCOMPARE(lines[1].trimmed(), QByteArray("\"s1 (a)\",\"On-Time\",\" -\",\"essay.pdf\""));
        }
    }

    // The grid follows the user's locale, the export keeps its fixed forms whatever the locale: an English
    // date, "hh:mm:ss" without a zone in every time cell, and the zone named in the time columns' headings.
    void exportKeepsFixedForms_data() {
        // The wide layout is exported under a German default locale to check that the export
        // ignores the locale the grid uses.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("csv") << int(gefCSV) << "csv";
        QTest::newRow("html") << int(gefHTML) << "html";
        QTest::newRow("xlsx") << int(gefXLSX) << "xlsx";
    }
    void exportKeepsFixedForms() {
        QFETCH(int, format);
        QFETCH(QString, extension);
        // The previous default locale is saved here and restored before the first verification, so
        // a failure cannot leave German formatting in place.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.SetAccommMode(TdlgEventFiles::amShow);
        const QString file =
            FTarget.filePath(QStringLiteral("fixed-%1.%2").arg(QTest::currentDataTag(), extension));
        QString error;
        const bool saved = dlg.ExportTo(file, error);
        const QString shownDate = dlg.Model().CellText(0, 8);
        QLocale::setDefault(before);
        QVERIFY2(saved, qPrintable(error));
        const QDateTime due = Due.ToQDateTimeUTC().toTimeZone(QTimeZone::systemTimeZone());
        // The grid shows the due date in the German short form of the system-zone time.
        QCOMPARE(shownDate, due.toString(QStringLiteral("dd.MM.yy")));
        const QList<QStringList> grid = ReadBackGrid(file, TGridExportFormat(format));
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        // With the tick column left out, the export's wide columns run from index 3: check-out,
        // received and due, each as a date and a time, the time headings naming the system zone
        // ID.
        QCOMPARE(grid[0].mid(3, 6),
                 (QStringList{"Check Out Date", "Check Out Time (" + zone + ")", "Received Date",
                              "Received Time (" + zone + ")", "Due Date", "Due Time (" + zone + ")"}));
        // Cells 7 and 8 of the first upload are Due's date and time. The date uses C-locale month
        // names, and the time carries no zone.
        QCOMPARE(grid[1][7], QLocale::c().toString(due.date(), QStringLiteral("MMM d, yyyy")));
        QCOMPARE(grid[1][8], due.toString(QStringLiteral("HH:mm:ss")));
    }

    // XML (the extension in any letter case) in the wide layout: Latin-1, the list named after the event, one
    // "file" per upload, empty cells left out.
    void exportUploadListXml() {
        // The upper-case ".XML" extension still selects XML output. The wide layout supplies the
        // ten field names checked below.
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.SetAccommMode(TdlgEventFiles::amShow);
        const QString file = FTarget.filePath(QStringLiteral("uploads.XML"));
        QString error;
        QVERIFY2(dlg.ExportTo(file, error), qPrintable(error));
        const TXmlReadBack xml = ReadBackXml(file);
        QCOMPARE(xml.Encoding.toUpper(), QStringLiteral("ISO-8859-1"));
        QCOMPARE(xml.ListName, QStringLiteral("uploaded_") + EventID);
        // Four records, one per upload, each named "file".
        QCOMPARE(xml.RecordNames, QStringList(4, QStringLiteral("file")));
        QStringList names;
        for (const auto &[name, text] : xml.Records[0])
            names << name;
        QCOMPARE(names, (QStringList{"StudentID", "Status", "MinutesLate", "CheckOutDate", "CheckOutTime",
                                     "ReceivedDate", "ReceivedTime", "DueDate", "DueTime", "Filename"}));
        // Field 2 of the second record (s1's late copy) is MinutesLate, with the value 90.
        QCOMPARE(xml.Records[1][2], (QPair<QString, QString>("MinutesLate", "90")));
        names.clear();
        for (const auto &[name, text] : xml.Records[3])
            names << name;
        // s5 has no check-out, so its empty date and time fields are left out; the record keeps
        // eight of the ten fields.
        QVERIFY(!names.contains(QStringLiteral("CheckOutDate")));
        QCOMPARE(names.size(), 8);
    }

    // "Export...": the proposed name, ".csv" added to a bare name, and the file written.
    void exportActions() {
        // The clock is fixed so the proposed file name carries a known local stamp, built here
        // through Qt's local-time conversion.
        TClock::SetFixedUTC(TDateTime::Encode(2026, 7, 1, 12, 5));
        const QString stamp =
            QDateTime(QDate(2026, 7, 1), QTime(12, 5), Qt::UTC).toLocalTime().toString("yyyyMMdd-HHmm");
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        FUi->QueueSaveFileName(FTarget.filePath(QStringLiteral("by-action")));
        Action(dlg, "actExport")->trigger();
        // The proposed name in the save question ends with the event ID and the stamp. The bare
        // name returned by the scripted UI gets ".csv" added.
        QVERIFY(
            FUi->Questions().first().Text.endsWith(QStringLiteral("Tavix %1 Files %2").arg(EventID, stamp)));
        QVERIFY(QFileInfo::exists(FTarget.filePath(QStringLiteral("by-action.csv"))));

        // The activity list: the menu keeps the dialog open, the button closes it after writing.
        TdlgEventFiles_Students students;
        students.Prepare(FConfig, *FEvent, false);
        students.show();
        FUi->QueueSaveFileName(FTarget.filePath(QStringLiteral("activity-menu.csv")));
        // The first context-menu action of the activity dialog exports the list; the dialog stays
        // visible.
        students.ContextMenu()->actions().first()->trigger();
        QVERIFY(students.isVisible());
        QVERIFY(FUi->Questions().last().Text.endsWith(QStringLiteral("%1_Students_%2").arg(EventID, stamp)));
        FUi->QueueSaveFileName(FTarget.filePath(QStringLiteral("activity-button.csv")));
        // The export button writes the file, then accepts and closes the dialog. The clock is
        // reset before the checks that could fail.
        Button(students, "btnExport")->click();
        TClock::Reset();
        QVERIFY(!students.isVisible());
        QCOMPARE(students.result(), int(QDialog::Accepted));
        // Quotes only where a value needs them.
        QFile raw(FTarget.filePath(QStringLiteral("activity-button.csv")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = raw.readAll().split('\n');
        // The activity list quotes only where a value needs it, unlike the upload list's CSV,
        // which quotes every value.
        QCOMPARE(lines[1].trimmed(), QByteArray("s1,Uploaded"));
        const QList<QStringList> grid = ReadBackGrid(raw.fileName(), gefCSV);
        QCOMPARE(grid[0], (QStringList{"Student ID", "Status"}));
        // The header plus one row for each of the five students.
        QCOMPARE(grid.size(), 6);
    }

    // The main window's choice: the event open dialog with the upload list, then this dialog on that event.
    void mainWindowChoice() {
        // The main window keeps its settings under a temporary home folder and is pointed at the
        // local service; the download-files choice is selected before Select is clicked.
        QTemporaryDir home;
        TfrmMain window(home.path());
        window.ClientConfig().SetServerBaseURL(FService.BaseURL());
        window.findChild<QRadioButton *>("optDownloadFiles")->setChecked(true);
        int rowsShown = -1;
        QString opened;
        // Polls every 50 ms for the active modal dialog. It fills and confirms the event open
        // dialog, then records the row count of the files dialog that follows and closes it.
        // Closing ends the polling.
        std::function<void()> step = [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *open = qobject_cast<TdlgEventOpen *>(modal)) {
                // Records which kind of event the open dialog was asked for, so the check can
                // confirm the upload-list variant was requested.
                opened = QString::number(open->EventType());
                open->findChild<QLineEdit *>("txtID")->setText(EventID);
                open->findChild<QLineEdit *>("txtPassword")->setText(Password);
                open->btnOKClick();
            } else if (auto *files = qobject_cast<TdlgEventFiles *>(modal)) {
                rowsShown = files->Model().rowCount();
                files->findChild<QPushButton *>("btnClose")->click();
                return;
            }
            QTimer::singleShot(50, &window, step);
        };
        QTimer::singleShot(0, &window, step);
        // If a dialog is still open after 20 seconds, it is rejected so the blocking select call
        // returns and the test fails instead of hanging.
        QTimer::singleShot(20000, &window, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                static_cast<QDialog *>(modal)->reject();
        });
        // Runs the main window's choice synchronously; the timers above drive the nested modal
        // dialogs until it returns.
        window.btnSelectClick();
        QCOMPARE(opened, QString::number(TdlgEventOpen::etEvent_WithUploadList));
        // The files dialog showed the four seeded uploads, and no message appeared along the way.
        QCOMPARE(rowsShown, 4);
        QVERIFY(FUi->Messages().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEventFiles)
#include "tst_eventfiles.moc"
