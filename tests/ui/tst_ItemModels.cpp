// Every grid model under QAbstractItemModelTester: the student list, the upload list, the student activity
// and the import preview, while they are filled, sorted by every column both ways, edited, grown and shrunk.
// A selection kept across a sort must still show the same student.
#include "data/TDO_Event.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "import/TClassListImport.h"
#include "ui/TClassListPreviewModel.h"
#include "ui/TEventFilesModel.h"
#include "ui/TStudentListModel.h"
#include "ui/TdlgEventFiles_Students.h"
#include "util/TDateTime.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Builds a student entry with the given ID, password, accommodation minutes and check-out time,
// which is a default-constructed TDateTime when omitted. Only students with more than 20 minutes
// get an availability window, so a fill mixes entries with and without one; the stop hour is 10
// plus whole hours of accommodation, e.g. 45 minutes gives 10 + 45/60 = 10.
std::unique_ptr<TDO_Event_StudentEntry> Student(const QString &AID, const QString &APassword, int AMinutes,
                                                TDateTime ACheckedOut = {}) {
    auto s = std::make_unique<TDO_Event_StudentEntry>();
    s->SetID(AID);
    s->SetPassword(APassword);
    s->SetAccomodation_Time_InMinutes(AMinutes);
    s->SetCheckedOutUTC(ACheckedOut);
    if (AMinutes > 20) {
        s->SetAvailabilityStartUTC(TDateTime::Encode(2026, 5, 1, 8));
        s->SetAvailabilityStopUTC(TDateTime::Encode(2026, 5, 1, 10 + AMinutes / 60));
    }
    return s;
}

// Sorts by every column both ways; a persistent index on the row showing AFollowedID must keep showing it.
void SortEveryColumn(QAbstractItemModel &AModel, int AIDColumn, const QString &AFollowedID) {
    // For each column and both orders, it pins a persistent index to the row showing AFollowedID,
    // sorts, and reads the index again; this passes only if sort() moves persistent indexes along
    // with the rows it reorders.
    for (int column = 0; column < AModel.columnCount(); ++column)
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QPersistentModelIndex followed;
            for (int r = 0; r < AModel.rowCount(); ++r)
                if (AModel.index(r, AIDColumn).data().toString() == AFollowedID)
                    followed = AModel.index(r, AIDColumn);
            // Fails when no row shows the ID, so callers must follow an ID present in the model;
            // if several rows match, the last one is followed.
            QVERIFY(followed.isValid());
            AModel.sort(column, order);
            QCOMPARE(followed.data().toString(), AFollowedID);
        }
}

} // namespace

class TestItemModels : public QObject {
    Q_OBJECT
private slots:
    void studentList() {
        TDO_Event event;
        // Insertion order is b-2, A-1, c-3, d-4; student i gets password 9 - i and i * 15 minutes,
        // so c-3 (30) and d-4 (45) get windows, and odd rows A-1 and d-4 are checked out.
        const QStringList ids{u"b-2"_qs, u"A-1"_qs, u"c-3"_qs, u"d-4"_qs};
        for (int i = 0; i < ids.size(); ++i)
            event.Students().AddEntry(Student(ids[i], QString::number(9 - i), i * 15,
                                              i % 2 ? TDateTime::Encode(2026, 5, 1, 9, i) : TDateTime()));
        TStudentListModel model;
        // The tester is built before SetStudents so it sees the fill's signals, and it reports any
        // broken model rule as a QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetStudents(&event.Students());
        // Row 1 is A-1 in insertion order, the student whose tick is expected to survive every
        // sort.
        model.SetChecked(1, true);
        model.SetAccommMode(amShow);
        SortEveryColumn(model, TStudentListModel::colID, u"c-3"_qs);
        // The tick follows its student through the sorts.
        QCOMPARE(model.CheckedCount(), 1);
        QCOMPARE(model.EntryAt(model.CheckedRows().constFirst())->ID(), u"A-1"_qs);

        // Row 0 is whichever student the last sort left there; the edited ID loses its space.
        QVERIFY(model.setData(model.index(0, TStudentListModel::colID), u"z 9"_qs));
        QCOMPARE(model.index(0, TStudentListModel::colID).data().toString(), u"z9"_qs);
        QVERIFY(model.setData(model.index(0, TStudentListModel::colAccommodation), u"45"_qs));
        // An ID of blanks only is refused.
        QVERIFY(!model.setData(model.index(1, TStudentListModel::colID), u"   "_qs));
        // The new student goes after the four existing rows and shows the ID NewStudent_Copy,
        // which the next sorts follow.
        const int added = model.AddNewStudent();
        QCOMPARE(added, 4);
        SortEveryColumn(model, TStudentListModel::colID, u"NewStudent_Copy"_qs);
        model.SetAllChecked(true);
        // All five rows are ticked first, then three are removed, leaving two.
        model.RemoveRows({0, 2, 3});
        QCOMPARE(model.rowCount(), 2);
        model.SetAccommMode(amHide);
        SortEveryColumn(model, TStudentListModel::colID,
                        model.index(0, TStudentListModel::colID).data().toString());
        // A null student list empties the model.
        model.SetStudents(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    void uploadList() {
        TDO_Event_WithUploadedList event;
        // Three uploads for students s0 to s2 share one due time and were created an hour apart,
        // the first an hour before it; which ones count as late is up to IsLate.
        for (int i = 0; i < 3; ++i) {
            auto upload = std::make_unique<TDO_UploadedFile>();
            upload->SetStudentID(QStringLiteral("s%1").arg(i));
            upload->SetCopyNumber(1);
            upload->SetFilename(u"answer.pdf"_qs);
            upload->SetSubmitDueUTC(TDateTime::Encode(2026, 5, 1, 10));
            upload->SetCreatedUTC(TDateTime::Encode(2026, 5, 1, 9 + i));
            event.Upload_AddEntry(std::move(upload));
        }
        TEventFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetEvent(&event);
        QCOMPARE(model.rowCount(), 3);
        // A hand tick through the check-state role, made before CheckWhere.
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        model.CheckWhere([](const TDO_UploadedFile &AFile) { return AFile.IsLate(); });
        // The count must equal LateCount whatever the hand tick on row 1 was.
        QCOMPARE(model.CheckedCount(), model.LateCount());
        model.SetShowAccommodations(true);
        // Reads every cell with accommodations shown so data() and the tester run over all of
        // them; the values are not checked.
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                model.index(r, c).data();
        model.UncheckAll();
        model.SetEvent(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    void studentActivity() {
        TDO_Event_WithUploadedList event;
        // Two students have uploaded, both checked out; n-1 has no upload and no check-out, and
        // s-1 has no upload but has checked out.
        event.Students_WhoHaveUploaded_AddEntry(Student(u"u-2"_qs, {}, 0, TDateTime::Encode(2026, 5, 1, 9)));
        event.Students_WhoHaveUploaded_AddEntry(Student(u"u-1"_qs, {}, 0, TDateTime::Encode(2026, 5, 1, 8)));
        event.Students_WithoutAnUpload_AddEntry(Student(u"n-1"_qs, {}, 0));
        event.Students_WithoutAnUpload_AddEntry(Student(u"s-1"_qs, {}, 0, TDateTime::Encode(2026, 5, 1, 7)));
        TEventStudentsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.Fill(event, false);
        SortEveryColumn(model, 0, u"u-1"_qs);
        // Filling again with true gives four columns; this time s-1 is followed.
        model.Fill(event, true);
        QCOMPARE(model.columnCount(), 4);
        SortEveryColumn(model, 0, u"s-1"_qs);
    }

    void importPreview() {
        TClassListTable table;
        QVERIFY(
            TClassListReader::ParseText(u"ID;PIN\n001;1\n002;\n001;3\n\n;x\n"_qs, table, nullptr, nullptr));
        TClassListPreviewModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TClassListColumns columns = TClassListImport::Guess(table);
        TClassListImportResult result = TClassListImport::Apply(table, columns);
        model.SetContent(&table, columns, &result);
        // Four rows, so the empty line gets no row; the vertical header gives the row's number in
        // the text, 2 for the first data row since the header is number 1.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 2);
        // The second 001 refers back to the first by that number.
        QCOMPARE(model.index(2, model.ResultColumn()).data().toString(), u"Duplicate of row 2"_qs);
        QCOMPARE(model.index(3, model.ResultColumn()).data().toString(), u"Blank ID: skipped"_qs);
        // The header row turned off: the titles become a row (and a student).
        columns.HeaderRow = false;
        result = TClassListImport::Apply(table, columns);
        model.SetContent(&table, columns, &result);
        QCOMPARE(model.rowCount(), 5);
        // Null content empties the model.
        model.SetContent(nullptr, {}, nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestItemModels)
#include "tst_ItemModels.moc"
