// Grid exports read back by independent readers; quoting, names, the chooser flow and failed saves.
#include "TExportReadBack.h"
#include "TScriptedUi.h"

#include "ui/TGridExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a later comparison with "old" fails
// instead of the test crashing.
QByteArray ReadAll(const QString &AFileName) {
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written; failedExportKeepsOldFile relies on
// this being false when the target folder does not exist.
bool WriteAll(const QString &AFileName, const QByteArray &AData) {
    QFile f(AFileName);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

// Names from three scripts, separators and markup in every column, an empty cell, a character beyond the
// 16-bit range.
TGridExportTable Sample() {
    TGridExportTable t;
    t.Headings = {QStringLiteral("Student ID"), QStringLiteral("Password"),
                  QStringLiteral("Accommodation (in minutes)")};
    t.Rows = {
        {QStringLiteral("Ren\u00e9e"), QStringLiteral("a,b"), QStringLiteral("30")},
        {QStringLiteral("\u0141ukasz"), QStringLiteral("say \"hi\""), QString()},
        {QStringLiteral("\u4e2d\u6587"), QStringLiteral("two\nlines"), QStringLiteral("0")},
        {QStringLiteral("<b>x</b>"), QStringLiteral("a & b < c"), QStringLiteral("\U0001F600")},
        {QStringLiteral("crlf"), QStringLiteral("one\r\ntwo"), QStringLiteral("'; DROP")},
    };
    // Becomes the XML list element name, which xmlIsLatin1 reads back as ListName.
    t.XmlListElement = QStringLiteral("students_ABC123");
    t.Title = QStringLiteral("Tavix ABC123 Students");
    return t;
}

} // namespace

// Each test function drives TGridExport either directly or through Execute, with the scripted UI
// answering the file chooser and the overwrite question.
class TestGridExport : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole test object, so files from earlier rows remain; each row
    // therefore writes under its own name or subfolder.
    QTemporaryDir FDir;
    TScriptedUi *FUi = nullptr;
    QString Path(const QString &AName) const { return FDir.filePath(AName); }

private slots:
    // Runs before every test function, so each starts with a freshly installed scripted UI and its
    // own queued answers and records.
    void init() { FUi = &TScriptedUi::Install(); }

    void readBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("quoting");
        // Quoting travels as an int and is cast back to TCsvQuoting; the non-CSV rows pass
        // cqWhenNeeded.
        QTest::newRow("csv quoted when needed") << "list.csv" << int(cqWhenNeeded);
        QTest::newRow("csv always quoted") << "always.csv" << int(cqAlways);
        QTest::newRow("web page") << "list.html" << int(cqWhenNeeded);
        QTest::newRow("excel 97") << "list.xls" << int(cqWhenNeeded);
        QTest::newRow("excel workbook") << "list.xlsx" << int(cqWhenNeeded);
    }
    void readBack() {
        QFETCH(QString, name);
        QFETCH(int, quoting);
        const TGridExportTable table = Sample();
        QString error;
        // On failure, the error text filled in by Save is printed with the test result.
        QVERIFY2(TGridExport::Save(table, Path(name), TCsvQuoting(quoting), &error), qPrintable(error));
        const QList<QStringList> rows = ReadBackGrid(Path(name), TGridExport::FormatForFileName(name));
        // One extra row for the headings, which must come back first and unchanged.
        QCOMPARE(rows.size(), table.Rows.size() + 1);
        QCOMPARE(rows.first(), table.Headings);
        // A web page and a workbook cell know one line break; CR LF arrives as LF.
        const TGridExportFormat format = TGridExport::FormatForFileName(name);
        // CSV and XLS must return CR LF exactly; only HTML and XLSX are allowed to fold it into
        // LF, and a lone LF must survive in every format.
        const bool oneBreak = format == gefHTML || format == gefXLSX;
        for (qsizetype r = 0; r < table.Rows.size(); ++r) {
            QStringList expected = table.Rows.at(r);
            if (oneBreak)
                expected.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(rows.at(r + 1), expected);
        }
    }

    // The two rules side by side, as the raw text shows them.
    void csvQuoting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("whenNeeded");
        QTest::addColumn<QString>("always");
        QTest::newRow("plain") << "abc"
                               << "abc"
                               << "\"abc\"";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\""
                               << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\""
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\""
                                         << "\"a\rb\"";
        // An empty value is written as nothing when quoting only when needed, but as two quote
        // marks when always quoting.
        QTest::newRow("empty") << ""
                               << ""
                               << "\"\"";
        // A blank alone does not trigger quoting.
        QTest::newRow("blank inside") << "a b"
                                      << "a b"
                                      << "\"a b\"";
    }
    void csvQuoting() {
        QFETCH(QString, value);
        QFETCH(QString, whenNeeded);
        QFETCH(QString, always);
        TGridExportTable t;
        t.Headings = {QStringLiteral("H")};
        t.Rows = {{value}};
        // Every CSV begins with a UTF-8 byte order mark and ends each line, the last included,
        // with CR LF.
        const QByteArray bom("\xEF\xBB\xBF");
        QCOMPARE(TGridExport::ToCsv(t, cqWhenNeeded), bom + "H\r\n" + whenNeeded.toUtf8() + "\r\n");
        // With cqAlways the heading is quoted too, not only the data cells.
        QCOMPARE(TGridExport::ToCsv(t, cqAlways), bom + "\"H\"\r\n" + always.toUtf8() + "\r\n");
    }

    // Declared ISO-8859-1 and encoded so: Latin-1 letters as single bytes, everything else as references.
    void xmlIsLatin1() {
        const TGridExportTable table = Sample();
        QVERIFY(TGridExport::Save(table, Path(QStringLiteral("list.xml")), cqWhenNeeded));
        const QByteArray raw = ReadAll(Path(QStringLiteral("list.xml")));
        QVERIFY(raw.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        // The literal is split so the hex escape stops after E9; written as one literal, the
        // following "e" would be read as part of the escape.
        QVERIFY(raw.contains("Ren\xe9"
                             "e"));
        QVERIFY(!raw.contains("\xc3\xa9"));        // no UTF-8 é
        QVERIFY(raw.contains("&#x4E2D;&#x6587;")); // 中文
        // In QString the emoji is a surrogate pair; it must come out as one character reference
        // for the whole code point.
        QVERIFY(raw.contains("&#x1F600;"));        // one reference for the pair, not two halves
        // Cell markup must be escaped rather than emitted as elements.
        QVERIFY(!raw.contains("<b>"));

        const TXmlReadBack back = ReadBackXml(Path(QStringLiteral("list.xml")));
        QCOMPARE(back.Encoding, QStringLiteral("ISO-8859-1"));
        QCOMPARE(back.ListName, QStringLiteral("students_ABC123"));
        // Every record element is named "file", one per data row.
        QCOMPARE(back.RecordNames, QStringList(table.Rows.size(), QStringLiteral("file")));
        // Element names are the headings passed through XmlName, so blanks and parentheses are
        // dropped.
        const QStringList names = {QStringLiteral("StudentID"), QStringLiteral("Password"),
                                   QStringLiteral("Accommodationinminutes")};
        for (qsizetype r = 0; r < table.Rows.size(); ++r) {
            QList<QPair<QString, QString>> expected;
            for (qsizetype c = 0; c < names.size(); ++c) {
                // Łukasz's row has an empty third cell, so its record holds only two pairs.
                if (!table.Rows.at(r).at(c).isEmpty()) // empty cells are left out
                    expected.append({names.at(c), table.Rows.at(r).at(c)});
            }
            QCOMPARE(back.Records.at(r), expected);
        }
    }

    void xmlNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "Check Out Date"
                                << "CheckOutDate";
        QTest::newRow("parentheses") << "Accommodation (in minutes)"
                                     << "Accommodationinminutes";
        // An underscore is prefixed when the name would otherwise start with a digit.
        QTest::newRow("leading digit") << "1st"
                                       << "_1st";
        QTest::newRow("latin-1 letter") << "Fr\u00e9d"
                                        << "Fr\u00e9d";
        // A title made only of characters beyond Latin-1 comes out as a single underscore.
        QTest::newRow("beyond latin-1") << "\u4e2d"
                                        << "_";
        QTest::newRow("list name") << "students_ABC123"
                                   << "students_ABC123";
    }
    void xmlNames() {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(TGridExport::XmlName(title), name);
    }

    // Many rows and a long 16-bit text push the shared strings over several continuation records.
    void xlsLargeTable() {
        TGridExportTable t;
        t.Headings = {QStringLiteral("Student ID"), QStringLiteral("Note")};
        // 5000 data rows whose IDs contain ł, making them 16-bit strings; odd rows repeat "x",
        // even rows carry their own number.
        for (int i = 0; i < 5000; ++i)
            t.Rows.append(
                {QStringLiteral("S%1\u0142").arg(i), i % 2 ? QStringLiteral("x") : QString::number(i)});
        // 9000 CJK characters with a readable tail; "end" proves the text survives being split
        // across continuation records.
        t.Rows[2500][1] = QString(9000, QChar(0x4e2d)) + QStringLiteral("end");
        // The same length in 8-bit characters, which splits at different byte offsets.
        t.Rows[2501][1] = QString(9000, QLatin1Char('a')) + QStringLiteral("end");
        QVERIFY(TGridExport::Save(t, Path(QStringLiteral("large.xls")), cqWhenNeeded));
        const QList<QStringList> rows = ReadBackGrid(Path(QStringLiteral("large.xls")), gefXLS);
        QCOMPARE(rows.size(), t.Rows.size() + 1);
        for (qsizetype r = 0; r < t.Rows.size(); ++r)
            QCOMPARE(rows.at(r + 1), t.Rows.at(r));
    }

    void formatByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << "a.csv" << int(gefCSV);
        // Extension matching ignores letter case.
        QTest::newRow("capital XML") << "a.XML" << int(gefXML);
        QTest::newRow("html") << "a.Html" << int(gefHTML);
        QTest::newRow("xls") << "a.xls" << int(gefXLS);
        QTest::newRow("xlsx") << "a.XLSX" << int(gefXLSX);
        // Any unknown extension, or none at all, falls back to CSV.
        QTest::newRow("txt") << "a.txt" << int(gefCSV);
        QTest::newRow("none") << "a" << int(gefCSV);
        // Only the file name's own suffix counts, not a dot in a folder name.
        QTest::newRow("dotted folder") << "x.xml/a" << int(gefCSV);
    }
    void formatByExtension() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(TGridExport::FormatForFileName(name)), format);
    }

    // The chooser flow: the caption and filters, ".csv" for a bare name, the overwrite question.
    void executeAsksBeforeOverwriting() {
        const QString bare = Path(QStringLiteral("bare"));
        // The chooser answer is queued before Execute, which consumes it when it asks for a file
        // name.
        FUi->QueueSaveFileName(bare);
        QVERIFY(TGridExport::Execute(nullptr, Sample(), QStringLiteral("Tavix X Students"), cqWhenNeeded));
        // The chooser is the first recorded question; its Text is the proposed name, which ends
        // with the title passed to Execute.
        QCOMPARE(FUi->Questions().first().Title, QStringLiteral("Export..."));
        QVERIFY(
            FUi->Questions().first().Filter.startsWith(QStringLiteral("Comma Separated Values (*.csv);;")));
        QVERIFY(FUi->Questions().first().Text.endsWith(QStringLiteral("/Tavix X Students")));
        // A bare name gets ".csv" appended, and nothing is written under the bare name itself.
        QVERIFY(QFile::exists(bare + QStringLiteral(".csv")));
        QVERIFY(!QFile::exists(bare));

        const QString target = Path(QStringLiteral("kept.html"));
        QVERIFY(WriteAll(target, "old"));
        // After the records are cleared, index 0 is the chooser and index 1 is the overwrite
        // question.
        FUi->ClearRecords();
        FUi->QueueSaveFileName(target);
        // Answering No makes Execute return false and leaves the old content as it was.
        FUi->QueueNo();
        QVERIFY(!TGridExport::Execute(nullptr, Sample(), QStringLiteral("x"), cqWhenNeeded));
        QCOMPARE(FUi->Questions().at(1).Text, QStringLiteral("File %1 already exists\nOk to overwrite ?")
                                                  .arg(QDir::toNativeSeparators(target)));
        // The overwrite question defaults to No.
        QVERIFY(!FUi->Questions().at(1).DefaultYes);
        QCOMPARE(ReadAll(target), QByteArray("old"));

        FUi->QueueSaveFileName(target);
        FUi->QueueYes();
        QVERIFY(TGridExport::Execute(nullptr, Sample(), QStringLiteral("x"), cqWhenNeeded));
        // Answering Yes replaces "old" with an HTML table.
        QVERIFY(ReadAll(target).contains("<table"));

        // An empty name counts as cancelling, which returns false and shows no message.
        FUi->QueueSaveFileName(QString()); // cancelled
        QVERIFY(!TGridExport::Execute(nullptr, Sample(), QStringLiteral("x"), cqWhenNeeded));
        QVERIFY(FUi->Messages().isEmpty());
    }

    // A failed export reports why and leaves the file that was there untouched.
    void failedExportKeepsOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        // 65536 data rows plus the heading row make 65537 rows, one more than an Excel 97 sheet
        // holds.
        QTest::newRow("too many rows for excel 97") << "big.xls" << 65536;
        QTest::newRow("workbook in a missing folder") << "missing/list.xlsx" << 1;
        QTest::newRow("csv in a missing folder") << "missing/list.csv" << 1;
    }
    void failedExportKeepsOldFile() {
        QFETCH(QString, name);
        QFETCH(int, rows);
        TGridExportTable t;
        t.Headings = {QStringLiteral("Student ID")};
        for (int i = 0; i < rows; ++i)
            t.Rows.append({QString::number(i)});
        // Each row uses a subfolder named after its data tag, so the file count at the end sees
        // only that row's files.
        const QString target = Path(QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('/') + name);
        // Creates the folder with "/missing" removed. For the xls row the whole path exists, while
        // the "missing" folder itself is never created.
        QDir().mkpath(QFileInfo(target).absolutePath().replace(QStringLiteral("/missing"), QString()));
        // Only the xls row gets an existing file; in a missing folder the write fails and existed
        // stays false.
        const bool existed = WriteAll(target, "old");
        FUi->QueueSaveFileName(target);
        // The overwrite question is asked only when the file exists, so Yes is queued only then.
        if (existed)
            FUi->QueueYes();
        QVERIFY(!TGridExport::Execute(nullptr, t, QStringLiteral("x"), cqWhenNeeded));
        // Exactly one error message, whose first line names the target with native separators.
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Kind, mkError);
        QCOMPARE(FUi->Messages().first().FirstLine(),
                 QStringLiteral("Unable to export to \"%1\".").arg(QDir::toNativeSeparators(target)));
        // A reason must follow on the lines after the first.
        QVERIFY(!FUi->Messages().first().Text.section(QLatin1Char('\n'), 1).isEmpty());
        if (existed)
            QCOMPARE(ReadAll(target), QByteArray("old"));
        // Hidden files are counted too, so any leftover from the failed save would be caught. The
        // folder holds only the old file, or nothing when it does not exist.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
                 existed ? 1 : 0);
    }
};

// Generates main(); because the Q_OBJECT class lives in this .cpp, its moc output is included
// below.
QTEST_MAIN(TestGridExport)
#include "tst_GridExport.moc"
