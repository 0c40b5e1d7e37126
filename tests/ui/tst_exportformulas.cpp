// Texts students typed that a spreadsheet would run (formulas, links) reach every CSV and HTML export and the
// bulk download's manifest as text: read back by Python's readers and, where installed, by LibreOffice.
#include "TExportReadBack.h"
#include "TScriptedUi.h"
#include "TServiceFixture.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TGridExport.h"
#include "ui/TTransferProgress.h"
#include "ui/TdlgEventFiles.h"
#include "ui/TdlgEventFiles_Students.h"
#include "ui/TdlgEventOpen.h"
#include "ui/TframeEventStudents.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The seeded event's ID and instructor password, which the initTestCase fetch reuses.
const QString EventID = QStringLiteral("FORMULA42");
const QString Password = QStringLiteral("instructor-pw");
// Student IDs that start with =, @ and -. "-2+3" starts with a minus but is no plain number, so a
// spreadsheet would compute it.
const QString LinkID = QStringLiteral("=HYPERLINK(\"http://evil.example/?a\",\"Open\")");
const QString AtID = QStringLiteral("@SUM(1+1)");
const QString MinusID = QStringLiteral("-2+3");
// Protected information and a file name that start with + and =; EqualsInfo also serves as every
// student's password.
const QString PlusInfo = QStringLiteral("+cmd|' /C calc'!A0");
const QString EqualsInfo = QStringLiteral("=1+2");
const QString FormulaName = QStringLiteral("=SUM(1+1) late.txt");

// What a spreadsheet would evaluate: a leading = + - @ tab or CR, unless the whole text is a plain number.
bool WouldRun(const QString &ACell) {
    // Optional sign, digits, optional fraction: "-1" and "+3.5" match, "-2+3" does not.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    // An empty cell never counts as runnable; otherwise the first character decides, unless the
    // number pattern covers the whole text.
    return !ACell.isEmpty() && QStringLiteral("=+-@\t\r").contains(ACell.at(0)) &&
           !number.match(ACell).hasMatch();
}

// Every cell of the read-back file is inert, and each hostile text that appears does so with its apostrophe.
void VerifyNeutralised(const QList<QStringList> &ARows, const QStringList &AHostile) {
    // More than one row, so at least one data row follows the header.
    QVERIFY(ARows.size() > 1);
    QStringList cells;
    for (const QStringList &row : ARows)
        cells << row;
    for (const QString &cell : cells)
        QVERIFY2(!WouldRun(cell), qPrintable(cell));
    for (const QString &text : AHostile)
        QVERIFY2(cells.contains(QLatin1Char('\'') + text), qPrintable(text + " not found as text"));
}
} // namespace

class TestExportFormulas : public QObject {
    Q_OBJECT
private:
    // One service and one fetched event shared by all tests; the exported files all go into FDir.
    TServiceFixture FService;
    TDO_ClientConfig FConfig;
    // A copy of the event the dialog fetched, so it outlives that dialog; every export starts from
    // it.
    std::unique_ptr<TDO_Event_WithUploadedList> FEvent;
    TScriptedUi *FUi = nullptr;
    QTemporaryDir FDir;

    QString Path(const QString &AName) const { return FDir.filePath(AName); }

    // The bulk download of every upload; the manifest's path. AProgress: the progress line's last words.
    QString DownloadAll(QString *AProgress = nullptr) {
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        dlg.actCheckAllExecute();
        // The target folder is created before it is offered as the answer.
        QDir(FDir.path()).mkpath(QStringLiteral("download"));
        FUi->QueueDirectory(Path(QStringLiteral("download")));
        FUi->QueueYes();
        QSignalSpy finished(&dlg, &TdlgEventFiles::DownloadFinished);
        dlg.btnDownloadClick();
        // An empty path means the download timed out or never opened its result folder.
        if (!finished.wait(20000) || FUi->OpenedUrls().isEmpty())
            return QString();
        if (AProgress)
            *AProgress = dlg.findChild<TTransferProgress *>()->Text();
        // The manifest sits in the folder the dialog opened, taken from the first URL it opened.
        return QDir(FUi->OpenedUrls().first().toLocalFile()).filePath(QStringLiteral("manifest.csv"));
    }

private slots:
    void initTestCase() {
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        FConfig.SetServerBaseURL(FService.BaseURL());
        TDO_Event seeded;
        seeded.SetID(EventID);
        seeded.SetName(QStringLiteral("Formulas"));
        seeded.SetPassword(Password);
        seeded.Covid19().SetAvailabilityStartUTC(TDateTime::Encode(2026, 1, 1, 8, 0));
        seeded.Covid19().SetAvailabilityStopUTC(TDateTime::Encode(2026, 1, 1, 10, 0));
        // Four students: the three hostile IDs, plus "plain", which gets no upload.
        for (const QString &id : {LinkID, AtID, MinusID, QStringLiteral("plain")}) {
            auto student = std::make_unique<TDO_Event_StudentEntry>();
            student->SetID(id);
            student->SetPassword(EqualsInfo);
            seeded.Students().AddEntry(std::move(student));
        }
        QVERIFY(FService.SeedEvent(seeded));
        // Three uploads, each pairing a student with protected information and a file name;
        // "-1.txt" starts with a minus but never appears in the hostile lists.
        const struct {
            QString Student, Info, Name;
        } uploads[] = {{LinkID, PlusInfo, QStringLiteral("answer.pdf")},
                       {AtID, EqualsInfo, FormulaName},
                       {MinusID, QStringLiteral("plain"), QStringLiteral("-1.txt")}};
        for (const auto &seed : uploads) {
            TDO_UploadedFile upload;
            upload.SetEventID(EventID);
            upload.SetStudentID(seed.Student);
            upload.SetProtectedInfo(seed.Info);
            upload.SetCopyNumber(1);
            upload.SetFilename(seed.Name);
            upload.SetFileData(QByteArray("answer ") + seed.Student.toUtf8());
            upload.SetSubmitDueUTC(TDateTime::Encode(2026, 1, 1, 10, 0));
            // Created before its due time, so the manifest's minutes_late for this row stays a
            // plain number.
            upload.SetCreatedUTC(TDateTime::Encode(2026, 1, 1, 9, 0));
            QVERIFY(FService.SeedUpload(seeded, upload));
        }
        TdlgEventOpen open;
        QTimer::singleShot(20000, &open, &QDialog::reject);
        // The event is fetched with its uploads through the same dialog the application uses; the
        // timer ends a hung fetch after 20 s.
        const TDO_Event_WithUploadedList *event = open.GetEvent_WithUploadList(FConfig, EventID, Password);
        QVERIFY(event);
        FEvent = std::make_unique<TDO_Event_WithUploadedList>(*event);
    }
    void init() { FUi = &TScriptedUi::Install(); }
    void cleanup() {
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        SetUiServices(nullptr);
    }

    // The three lists an instructor exports, as CSV and as a web page.
    void gridExports_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("extension");
        // Three lists times two formats give six rows, named for example "uploads csv".
        for (const char *list : {"uploads", "activity", "students"})
            for (const char *extension : {"csv", "html"})
                QTest::addRow("%s %s", list, extension) << list << extension;
    }
    void gridExports() {
        QFETCH(QString, list);
        QFETCH(QString, extension);
        const QString file = Path(list + QLatin1Char('.') + extension);
        QString error;
        // The student IDs by default; the uploads list replaces them, and the students list adds
        // the passwords.
        QStringList hostile{LinkID, AtID, MinusID};
        if (list == QStringLiteral("uploads")) {
            TdlgEventFiles dlg;
            dlg.Prepare(FConfig, *FEvent);
            QVERIFY2(dlg.ExportTo(file, error), qPrintable(error));
            // Student IDs are shown with the protected information; the file names as received.
            hostile = QStringList{LinkID + QStringLiteral(" (") + PlusInfo + QLatin1Char(')'), FormulaName};
        } else if (list == QStringLiteral("activity")) {
            TdlgEventFiles_Students dlg;
            dlg.Prepare(FConfig, *FEvent, true);
            QVERIFY2(dlg.ExportTo(file, error), qPrintable(error));
        } else {
            TDO_Event event(*FEvent);
            TframeEventStudents frame;
            frame.Setup(&event, omEdit, &FConfig);
            // The export asks for a file name, and the queued answer points it at this test's
            // file.
            FUi->QueueSaveFileName(file);
            frame.actExportExecute();
            QVERIFY(QFile::exists(file));
            hostile << EqualsInfo; // the passwords
        }
        // The reader is chosen from the extension, so CSV and HTML go through the same check.
        VerifyNeutralised(ReadBackGrid(file, TGridExport::FormatForFileName(file)), hostile);
    }

    // Names, protected information and received file names in the manifest; numbers stay numbers.
    void manifest() {
        QString progress;
        const QString file = DownloadAll(&progress);
        QVERIFY(!file.isEmpty());
        // The download said how far it got: every file, and the bytes the HTTP layer moved.
        QVERIFY2(progress.startsWith(QStringLiteral("3 of 3 files, ")) &&
                     progress.endsWith(QStringLiteral(" received")),
                 qPrintable(progress));
        // A byte count of zero in the progress line fails the test, so the transfer must report
        // bytes actually moved.
        QVERIFY2(!progress.contains(QStringLiteral(" 0 bytes")), qPrintable(progress));
        const QList<QStringList> rows = ReadBackGrid(file, gefCSV);
        // All six hostile texts must come back with an apostrophe.
        VerifyNeutralised(rows, {LinkID, AtID, MinusID, PlusInfo, EqualsInfo, FormulaName});
        // Every data row's minutes_late must still parse as an integer, so the number exception in
        // the neutralising keeps numbers unprefixed.
        const int minutes = int(rows.first().indexOf(QStringLiteral("minutes_late")));
        QVERIFY(minutes >= 0);
        for (qsizetype r = 1; r < rows.size(); ++r) {
            bool isNumber = false;
            rows.at(r).at(minutes).toInt(&isNumber);
            QVERIFY(isNumber);
        }
    }

    // LibreOffice opens the CSV as a sheet of text cells: no formula survives the conversion.
    void libreOfficeSeesText() {
        // An empty result means soffice was not found on PATH.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the spreadsheet check is skipped; the Python "
                  "readers checked the same files");
        const QString csv = Path(QStringLiteral("lo.csv"));
        TdlgEventFiles dlg;
        dlg.Prepare(FConfig, *FEvent);
        QString error;
        QVERIFY2(dlg.ExportTo(csv, error), qPrintable(error));
        const QString manifest = DownloadAll();
        QVERIFY(!manifest.isEmpty());
        // The manifest is copied under a known name next to lo.csv, so one loop converts both
        // files with the same arguments.
        QVERIFY(QFile::copy(manifest, Path(QStringLiteral("manifest_lo.csv"))));
        const QString out = Path(QStringLiteral("lo-out"));
        for (const QString &name : {QStringLiteral("lo"), QStringLiteral("manifest_lo")}) {
            QProcess convert;
            // A headless conversion to xlsx, with a user profile inside the temporary folder and
            // output in lo-out.
            convert.start(soffice, {QStringLiteral("--headless"),
                                    QStringLiteral("-env:UserInstallation=file://") +
                                        Path(QStringLiteral("lo-profile")),
                                    QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                    QStringLiteral("--outdir"), out, Path(name + QStringLiteral(".csv"))});
            QVERIFY(convert.waitForFinished(120000));
            // The sheet's XML: a formula would be an <f> element; the hostile texts are string cells.
            QProcess python;
            // The script prints "formula" if the sheet XML holds any <f element and "text"
            // otherwise, then whether HYPERLINK appears among the shared strings. "text True"
            // means the link text survived as a string and not as a formula.
            python.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys,zipfile\n"
                                         "z=zipfile.ZipFile(sys.argv[1])\n"
                                         "s=z.read('xl/worksheets/sheet1.xml').decode()\n"
                                         "t=z.read('xl/sharedStrings.xml').decode()\n"
                                         "print('formula' if '<f' in s else 'text', 'HYPERLINK' in t)"),
                          QDir(out).filePath(name + QStringLiteral(".xlsx"))});
            QVERIFY(python.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                     QStringLiteral("text True"));
        }
    }
};

QTEST_MAIN(TestExportFormulas)
#include "tst_exportformulas.moc"
