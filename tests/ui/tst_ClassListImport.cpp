// Importing a class list into the event's students through the preview: from a file by the visible button and
// the menu, from pasted tables, with the column choices, the sheet choice, the duplicate and overwrite
// questions, and the rows left out named after the import.
#include "TScriptedUi.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"
#include "ui/TClassListPreviewModel.h"
#include "ui/TdlgClassListImport.h"
#include "ui/TframeEventStudents.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// A school system's export: BOM, semicolons, a header row, a blank line, a duplicate, a refused ID and an
// extra time that is no number.
const QByteArray ClassListCsv = "\xEF\xBB\xBF"
                                "Student ID;Name;PIN;Extra minutes\r\n"
                                "00123;M\xC3\xBCller, J\xC3\xBCrgen;4711;15\r\n"
                                "00456;\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99;0042;\r\n"
                                "A-77;Zo\xC3\xAB;;30\r\n"
                                "\r\n"
                                "00123;again;9999;\r\n" +
                                QByteArray(70, 'X') +
                                ";too long;;\r\n"
                                "Q-1;bad time;;abc\r\n";

QStringList StudentsOf(const TDO_Event &AEvent) {
    QStringList list;
    for (const auto &s : AEvent.Students().Entries())
        list.append(
            QStringLiteral("%1|%2|%3").arg(s->ID(), s->Password()).arg(s->Accomodation_Time_InMinutes()));
    return list;
}

// Runs AFn on the import preview once it is up; any other modal dialog is closed and fails the test.
template <typename F> void WhenPreview(F AFn) {
    QTimer::singleShot(0, qApp, [AFn] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dlg = qobject_cast<TdlgClassListImport *>(modal)) {
            AFn(dlg);
            return;
        }
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        QFAIL("the import preview did not open");
    });
}

template <typename T> T *Child(QWidget *AParent, const char *AName) {
    return AParent->findChild<T *>(QLatin1String(AName));
}

void ChooseData(QComboBox *ABox, int AData) {
    const int index = ABox->findData(AData);
    QVERIFY(index >= 0);
    ABox->setCurrentIndex(index);
}

} // namespace

class TestClassListImport : public QObject {
    Q_OBJECT
    TScriptedUi *FUi = nullptr;
    TDO_ClientConfig FConfig;
    std::unique_ptr<TDO_Event> FEvent;
    std::unique_ptr<TframeEventStudents> FFrame;
    QTemporaryDir FDir;

    QString WriteFile(const QString &AName, const QByteArray &ABytes) {
        const QString path = FDir.filePath(AName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
            return QString();
        return path;
    }

private slots:
    void init() {
        FUi = &TScriptedUi::Install();
        FEvent = std::make_unique<TDO_Event>();
        FEvent->SetID(u"ABC123"_qs);
        FFrame = std::make_unique<TframeEventStudents>();
        FFrame->Setup(FEvent.get(), omAdd, &FConfig);
        FFrame->show();
    }
    void cleanup() {
        FFrame.reset();
        QCOMPARE(FUi->PendingAnswers(), 0);
        QVERIFY2(FUi->Errors().isEmpty(), qPrintable(FUi->Errors().join(u'\n')));
    }

    // The whole path from the visible button: preview with guessed columns, the duplicate question naming its
    // rows, the overwrite question for a student who has a password, and the rows left out reported.
    void fileThroughButton() {
        auto existing = std::make_unique<TDO_Event_StudentEntry>();
        existing->SetID(u"a-77"_qs);
        existing->SetPassword(u"old"_qs);
        FEvent->Students().AddEntry(std::move(existing));
        FFrame->Rebuild();

        auto *button = Child<QPushButton>(FFrame.get(), "btnImportFile");
        QVERIFY(button && button->isVisible() && button->isEnabled());
        FUi->QueueOpenFileName(WriteFile(u"class.csv"_qs, ClassListCsv));
        FUi->QueueYes(); // duplicates
        FUi->QueueYes(); // a-77's password and extra time are overwritten
        bool previewed = false;
        WhenPreview([&previewed](TdlgClassListImport *ADlg) {
            previewed = true;
            QVERIFY(Child<QLabel>(ADlg, "lblSource")->text().contains(u"semicolon"_qs));
            QVERIFY(Child<QCheckBox>(ADlg, "chkHeader")->isChecked());
            QCOMPARE(Child<QComboBox>(ADlg, "cboID")->currentText(), u"A: Student ID"_qs);
            QCOMPARE(Child<QComboBox>(ADlg, "cboPassword")->currentText(), u"C: PIN"_qs);
            QCOMPARE(Child<QComboBox>(ADlg, "cboExtraTime")->currentText(), u"D: Extra minutes"_qs);
            QCOMPARE(ADlg->Model()->rowCount(), 6);
            const QString leftOut = Child<QPlainTextEdit>(ADlg, "memLeftOut")->toPlainText();
            QVERIFY2(leftOut.contains(u"Row 7: XXXX"_qs) && leftOut.contains(u"Row 8: Q-1"_qs),
                     qPrintable(leftOut));
            Child<QPushButton>(ADlg, "btnOK")->click();
        });
        button->click();
        QVERIFY(previewed);

        QCOMPARE(StudentsOf(*FEvent), (QStringList{u"a-77||30"_qs, u"00123|4711|15"_qs, u"00456|0042|0"_qs}));
        QCOMPARE(FUi->Questions().size(), 3); // the file chooser and the two questions
        QVERIFY(FUi->Questions()[1].Text.startsWith(u"Data contains 1 duplicate entry\n"_qs));
        QVERIFY2(FUi->Questions()[1].Text.contains(u"Row 6: 00123 (as row 2)"_qs),
                 qPrintable(FUi->Questions()[1].Text));
        QVERIFY(FUi->Questions()[2].Text.contains(u"a-77"_qs));
        QCOMPARE(FUi->Messages().size(), 1);
        const QString report = FUi->Messages().constFirst().Text;
        QVERIFY2(report.contains(u"Row 7: "_qs) && report.contains(u"longer than 64 characters"_qs) &&
                     report.contains(u"Row 8: Q-1"_qs),
                 qPrintable(report));
    }

    // The menu offers the same import; No to the duplicate question changes nothing.
    void menuAndDuplicateNo() {
        std::unique_ptr<QMenu> menu = FFrame->CreateContextMenu();
        auto *action = menu->findChild<QMenu *>(u"mnuImport"_qs)->findChild<QAction *>(u"actImportFile"_qs);
        QVERIFY(action && action->isEnabled());
        FUi->QueueOpenFileName(WriteFile(u"class.csv"_qs, ClassListCsv));
        FUi->QueueNo();
        WhenPreview([](TdlgClassListImport *ADlg) { Child<QPushButton>(ADlg, "btnOK")->click(); });
        action->trigger();
        QVERIFY(FEvent->Students().Entries().empty());
        QVERIFY(FUi->Messages().isEmpty());
    }

    // A file that is no class list is refused with its reason; nothing opens.
    void unreadableFile() {
        FUi->QueueOpenFileName(WriteFile(u"old.xls"_qs, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
        FFrame->actImportFileExecute();
        QCOMPARE(FUi->Messages().size(), 1);
        QVERIFY(FUi->Messages().constFirst().Text.contains(u"Excel 97"_qs));
    }

    // The choices of the preview: the sheet, the header row, no password, generated PINs.
    void previewChoices() {
        const QString path = FDir.filePath(u"book.xlsx"_qs);
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        worksheet_write_string(workbook_add_worksheet(book, "Notes"), 0, 0, "Not a list", nullptr);
        lxw_worksheet *list = workbook_add_worksheet(book, "Class 7B");
        const char *rows[][2] = {{"ID", "Password"}, {"007", "pw-a"}, {"008", "pw-b"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                worksheet_write_string(list, lxw_row_t(r), lxw_col_t(c), rows[r][c], nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        TdlgClassListImport dlg;
        QString error;
        QVERIFY2(dlg.LoadFile(path, &error), qPrintable(error));
        auto *sheet = Child<QComboBox>(&dlg, "cboSheet");
        QVERIFY(!sheet->isHidden());
        QCOMPARE(dlg.Result().Students.size(), size_t(1));
        sheet->setCurrentIndex(1);
        QCOMPARE(dlg.Book().Sheet, 1);
        QVERIFY(dlg.Columns().HeaderRow);
        QCOMPARE(dlg.Columns().Password, 1);
        QCOMPARE(dlg.Result().Students.size(), size_t(2));
        QCOMPARE(dlg.Result().Students[0]->ID(), u"007"_qs);
        QCOMPARE(dlg.Result().Students[0]->Password(), u"pw-a"_qs);

        Child<QCheckBox>(&dlg, "chkHeader")->setChecked(false);
        QCOMPARE(dlg.Result().Students.size(), size_t(3));
        QCOMPARE(dlg.Result().Students[0]->ID(), u"ID"_qs);
        QCOMPARE(Child<QComboBox>(&dlg, "cboID")->currentText(), u"Column A"_qs);
        QCOMPARE(dlg.Columns().Password, 1); // the choice survives the new titles

        ChooseData(Child<QComboBox>(&dlg, "cboPassword"), TdlgClassListImport::NoPassword);
        QCOMPARE(dlg.Columns().Password, -1);
        QVERIFY(dlg.Result().Students[1]->Password().isEmpty());
        ChooseData(Child<QComboBox>(&dlg, "cboPassword"), TdlgClassListImport::GeneratePINs);
        QVERIFY(dlg.GeneratePINsChosen());
        ChooseData(Child<QComboBox>(&dlg, "cboID"), 1);
        QCOMPARE(dlg.Result().Students[0]->ID(), u"Password"_qs);
    }

    // Pasted tables (several columns, or a title row) go through the preview; a plain list of IDs does not.
    void clipboard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("generatePINs");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("CSV with header") << u"student_id;name\n00001;Müller\n00002;李\n"_qs << false << true
                                         << QStringList{u"00001"_qs, u"00002"_qs};
        QTest::newRow("one titled column")
            << u"Student ID\r\n001\r\n002\r\n"_qs << false << true << QStringList{u"001"_qs, u"002"_qs};
        QTest::newRow("CSV, generate PINs")
            << u"ID,Name\n9,Ann\n8,Bob\n"_qs << true << true << QStringList{u"9"_qs, u"8"_qs};
        QTest::newRow("plain list") << u"b\na\n"_qs << false << false << QStringList{u"a"_qs, u"b"_qs};
    }
    void clipboard() {
        QFETCH(QString, text);
        QFETCH(bool, generatePINs);
        QFETCH(bool, preview);
        QFETCH(QStringList, ids);
        FUi->SetClipboardContent(text);
        bool previewed = false;
        if (preview)
            WhenPreview([&previewed](TdlgClassListImport *ADlg) {
                previewed = true;
                Child<QPushButton>(ADlg, "btnOK")->click();
            });
        if (generatePINs)
            FFrame->actImportClipboardWithPINsExecute();
        else
            FFrame->actImportClipboardExecute();
        QCOMPARE(previewed, preview);
        QStringList got;
        for (const auto &s : FEvent->Students().Entries()) {
            got.append(s->ID());
            if (generatePINs)
                QVERIFY2(s->Password().size() == 4 && s->Password().toInt() >= 1000,
                         qPrintable(s->Password()));
            else
                QVERIFY(s->Password().isEmpty());
        }
        QCOMPARE(got, ids);
    }
};

QTEST_MAIN(TestClassListImport)
#include "tst_ClassListImport.moc"
