// Class list files into students: the same list as CSV and TSV in several encodings, as XLSX written by
// libxlsxwriter and as ODS written here (and by LibreOffice when installed), with the header guessed, leading
// zeros, accents and CJK text kept, duplicates and refused values named by their rows.
#include "import/TClassListImport.h"
#include "import/TClassListReader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <xlsxwriter.h>

namespace {

using TRows = QList<QStringList>;

// The list as an instructor's school system exports it. Rows 5 and 6 are blank, 7 repeats 2 with blanks
// around it, 8 is too long for the service, 11 has an extra time that is no number, 12 repeats 4 in other
// letter case, 13 has no ID and 14 two blank cells between its ID and its extra time. ALatin swaps the CJK
// row for one Windows-1252 can hold (with two of its 0x80..0x9F letters).
TRows ClassList(bool ALatin = false) {
    // Rows are numbered from 1 as a spreadsheet shows them, so the header is row 1 and Müller row
    // 2. CheckClassList expects rows 2, 3, 4, 9, 10 and 14 to become students, rows 8 and 11 to be
    // refused, and rows 7 and 12 to be named as duplicates.
    return {
        {u"Student ID"_qs, u"Name"_qs, u"PIN"_qs, u"Extra minutes"_qs},
        {u"00123"_qs, u"Müller, Jürgen"_qs, u"4711"_qs, u"15"_qs},
        {u"00456"_qs, ALatin ? u"Lee \"Bruce\""_qs : u"Lee \"Bruce\" 李小龙"_qs, u"0042"_qs, QString()},
        {u"A-77"_qs, u"Zoë Ångström"_qs, QString(), u"30"_qs},
        {QString(), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString()},
        {u" 00123 "_qs, u"Müller again"_qs, u"9999"_qs, QString()},
        {QString(70, u'X'), u"Too long"_qs, QString(), QString()},
        ALatin ? QStringList{u"ÉCOLE-08"_qs, u"Œuvre"_qs, u"€uro"_qs, QString()}
               : QStringList{u"学生０１"_qs, u"Лиза"_qs, u"пароль"_qs, QString()},
        {u"ab cd"_qs, u"Spaced"_qs, QString(), QString()},
        {u"Q-1"_qs, u"Bad time"_qs, QString(), u"abc"_qs},
        {u"a-77"_qs, u"Case twin"_qs, QString(), QString()},
        {QString(), u"No ID"_qs, QString(), QString()},
        {u"Z-9"_qs, QString(), QString(), u"5"_qs},
    };
}

// ID|password|minutes of each imported student, in order.
QStringList Expected(bool ALatin = false) {
    // Missing extra time reads as 0, the PIN 0042 keeps its leading zero, and "ab cd" from row 10
    // comes back with its inner blank removed as "abcd". Row 14's minutes stay 5 although two
    // blank cells stand before them.
    return {u"00123|4711|15"_qs, u"00456|0042|0"_qs,
            u"A-77||30"_qs,      ALatin ? u"ÉCOLE-08|€uro|0"_qs : u"学生０１|пароль|0"_qs,
            u"abcd||0"_qs,       u"Z-9||5"_qs};
}

// Only the euro sign and Œ are mapped by hand to bytes above 0x7F and below 0xA0. Every other
// character below U+0100 becomes the byte of the same value, and anything else stops the test
// through qFatal. ClassList(true) therefore must hold no other characters.
QByteArray Windows1252(const QString &AText) {
    QByteArray bytes;
    for (QChar c : AText) {
        if (c == u'€')
            bytes += char(0x80);
        else if (c == u'Œ')
            bytes += char(0x8C);
        else if (c.unicode() < 0x100)
            bytes += char(c.unicode());
        else
            qFatal("not in Windows-1252");
    }
    return bytes;
}

// With A1252 the ABom flag is ignored and the text goes through Windows1252. Otherwise the text is
// UTF-8, preceded by EF BB BF when ABom is set. Every line ends in CR LF when ACrLf is set and in
// LF otherwise.
QByteArray Delimited(const TRows &ARows, QChar ADelimiter, bool ABom, bool ACrLf, bool A1252 = false) {
    QString text;
    for (const QStringList &row : ARows) {
        QStringList cells;
        // A row whose cells are all empty becomes an empty line, not a line of bare delimiters, so
        // rows 5 and 6 give two empty lines.
        if (std::all_of(row.begin(), row.end(), [](const QString &C) { return C.isEmpty(); })) {
            text += ACrLf ? u"\r\n"_qs : u"\n"_qs;
            continue;
        }
        // The cell is taken by value, so replace() edits a copy and leaves ARows untouched.
        for (QString cell : row) {
            // Lee "Bruce" becomes "Lee ""Bruce""" under any delimiter, while "Müller, Jürgen" is
            // quoted only when the delimiter is a comma. A leading blank also forces quotes, so "
            // 00123 " keeps both of its blanks.
            if (cell.contains(ADelimiter) || cell.contains(u'"') || cell.contains(u'\n') ||
                cell.startsWith(u' '))
                cell = u'"' + cell.replace(u"\""_qs, u"\"\""_qs) + u'"';
            cells.append(cell);
        }
        text += cells.join(ADelimiter) + (ACrLf ? u"\r\n"_qs : u"\n"_qs);
    }
    if (A1252)
        return Windows1252(text);
    return (ABom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

// A whole number without leading zeros is what a spreadsheet stores as a number; the rest is text.
bool IsPlainNumber(const QString &ACell) {
    // 4711, 15 and 30 match and become numeric cells. 00123, 0042 and a lone 0 do not match, so
    // they stay text and keep their zeros.
    static const QRegularExpression number(u"^[1-9][0-9]*$"_qs);
    return number.match(ACell).hasMatch();
}

// An XLSX workbook with the rows on sheet AListSheet (others hold a note).
QByteArray Xlsx(const QString &APath, const TRows &ARows, int ASheets = 1, int AListSheet = 0) {
    // Sheets are named "Sheet 1", "Sheet 2" and so on. Each sheet other than AListSheet gets a
    // single string in its first cell, which is the one row chosenSheet reads from sheet index 0.
    // Rows and columns are 0-based, and empty cells are never written, so rows 5 and 6 are simply
    // absent from the workbook.
    lxw_workbook *book = workbook_new(QFile::encodeName(APath).constData());
    for (int s = 0; s < ASheets; ++s) {
        const QByteArray name = QStringLiteral("Sheet %1").arg(s + 1).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
        if (s != AListSheet) {
            worksheet_write_string(sheet, 0, 0, "Notes, not students", nullptr);
            continue;
        }
        for (int r = 0; r < ARows.size(); ++r)
            for (int c = 0; c < ARows[r].size(); ++c) {
                const QString &cell = ARows[r][c];
                if (cell.isEmpty())
                    continue;
                // A matching cell is stored as a double, for example 4711 as the number 4711.0.
                // The reader must give it back as "4711" for Expected to match.
                if (IsPlainNumber(cell))
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), nullptr);
                else
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                           nullptr);
            }
    }
    // The file is only written when the workbook is closed. On any failure the result is an empty
    // array, which classList rejects through its !bytes.isEmpty() check.
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString XmlEscaped(QString AText) {
    // The ampersand is replaced first so that the ampersands added by the later replacements are
    // not escaped a second time.
    return AText.replace(u'&', u"&amp;"_qs).replace(u'<', u"&lt;"_qs).replace(u'"', u"&quot;"_qs);
}

// content.xml of an ODS file as office suites write it: numbers as floats with their value, blank cells and
// rows compressed into repeats, and the sheet padded to its full size at the end.
QByteArray OdsContent(const TRows &ARows) {
    // The one list sheet, "Class 7B", declares four columns. The second sheet, "Empty", is added
    // at the end.
    QString xml = uR"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">
<office:body><office:spreadsheet>
<table:table table:name="Class 7B">
<table:table-column table:number-columns-repeated="4"/>
)"_qs;
    const auto blankRow = [](const QStringList &ARow) {
        return std::all_of(ARow.begin(), ARow.end(), [](const QString &C) { return C.isEmpty(); });
    };
    for (qsizetype r = 0; r < ARows.size(); ++r) {
        const QStringList &row = ARows[r];
        if (blankRow(row)) {
            // Rows 5 and 6 collapse into one row element with number-rows-repeated="2". The reader
            // has to count both for row 7 and the rows after it to keep their numbers in the
            // expected results.
            int run = 1;
            while (r + 1 < ARows.size() && blankRow(ARows[r + 1])) {
                ++r;
                ++run;
            }
            xml +=
                uR"(<table:table-row table:number-rows-repeated="%1"><table:table-cell/></table:table-row>)"_qs
                    .arg(run);
            continue;
        }
        xml += u"<table:table-row>"_qs;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString &cell = row[c];
            if (cell.isEmpty()) {
                // Row 14 {Z-9, "", "", 5} gives a single cell with number-columns-repeated="2".
                // The reader must expand it for the 5 to land in column 3, the extra-time column.
                int run = 1;
                while (c + 1 < row.size() && row[c + 1].isEmpty()) {
                    ++c;
                    ++run;
                }
                xml += uR"(<table:table-cell table:number-columns-repeated="%1"/>)"_qs.arg(run);
            } else if (IsPlainNumber(cell)) {
                // Shown with digit grouping, as a number format would; the value is the number itself.
                xml +=
                    uR"(<table:table-cell office:value-type="float" office:value="%1"><text:p>%2</text:p></table:table-cell>)"_qs
                        .arg(cell, QLocale(QLocale::English).toString(cell.toInt()));
            } else if (cell.startsWith(u' ')) {
                // Leading blanks are kept as <text:s/> elements.
                xml +=
                    uR"(<table:table-cell office:value-type="string"><text:p><text:s/>%1</text:p></table:table-cell>)"_qs
                        .arg(XmlEscaped(cell.mid(1)));
            } else {
                xml +=
                    uR"(<table:table-cell office:value-type="string"><text:p>%1</text:p></table:table-cell>)"_qs
                        .arg(XmlEscaped(cell));
            }
        }
        // Each filled row is padded to 16384 columns: its four cells, with blank runs counted,
        // plus 16380 repeated blank cells.
        xml += u"<table:table-cell table:number-columns-repeated=\"16380\"/></table:table-row>\n"_qs;
    }
    // Expanding the repeats of the second sheet literally would mean 1048576 × 16384 cells, over
    // 17 billion.
    xml +=
        uR"(<table:table-row table:number-rows-repeated="1048564"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
</table:table>
<table:table table:name="Empty"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384"/></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>
)"_qs;
    return xml.toUtf8();
}

// close runs before the && so the child is closed and unreferenced even when the write failed. The
// result is true only if both the write and the close succeeded.
bool WriteMember(GsfOutfile *AZip, const char *AName, const QByteArray &AData, bool AStored) {
    GsfOutput *child =
        AStored ? gsf_outfile_new_child_full(AZip, AName, FALSE, "compression-level", GSF_ZIP_STORED, nullptr)
                : gsf_outfile_new_child(AZip, AName, FALSE);
    if (!child)
        return false;
    bool ok =
        gsf_output_write(child, size_t(AData.size()), reinterpret_cast<const guint8 *>(AData.constData()));
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
    return ok;
}

// gsf_init must run before the first gsf call. If the output file or the zip cannot be created,
// the result is an empty array.
QByteArray Ods(const QString &APath, const TRows &ARows) {
    gsf_init();
    GError *error = nullptr;
    GsfOutput *file = gsf_output_stdio_new(QFile::encodeName(APath).constData(), &error);
    GsfOutfile *zip = file ? gsf_outfile_zip_new(file, &error) : nullptr;
    if (!zip)
        return {};
    // The mimetype member is written first and uncompressed, as the ODF packaging standard
    // requires. The package holds only this member and content.xml.
    bool ok = WriteMember(zip, "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
    ok = WriteMember(zip, "content.xml", OdsContent(ARows), false) && ok;
    // Closing the zip writes its directory. It runs first in the expression so that it also
    // happens after an earlier failure, and the zip is unreferenced before the file it writes to.
    ok = gsf_output_close(GSF_OUTPUT(zip)) && ok;
    g_object_unref(zip);
    g_object_unref(file);
    QFile f(APath);
    // The file's bytes are returned only when every member and the zip were written without error.
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Students(const TClassListImportResult &AResult) {
    QStringList list;
    for (const auto &s : AResult.Students)
        list.append(
            QStringLiteral("%1|%2|%3").arg(s->ID(), s->Password()).arg(s->Accomodation_Time_InMinutes()));
    return list;
}

QStringList Refused(const TClassListImportResult &AResult) {
    QStringList list;
    for (const TClassListRefusal &r : AResult.Refused)
        list.append(QStringLiteral("%1:%2").arg(r.Row).arg(r.Reason));
    return list;
}

QStringList Duplicates(const TClassListImportResult &AResult) {
    QStringList list;
    for (const TClassListDuplicate &d : AResult.Duplicates)
        list.append(QStringLiteral("%1=%2:%3").arg(d.Row).arg(d.FirstRow).arg(d.ID));
    return list;
}

} // namespace

// FDir holds every XLSX, ODS and CSV file the tests write. It lives as long as the test object.
class TestClassListReader : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Reads, guesses and imports; checks the outcome every format must give.
    void CheckClassList(const QByteArray &ABytes, const QString &AName, bool ALatin, int ASheet = 0) {
        // ASheet is the 0-based sheet index handed to ReadBytes. Guess must find the header row
        // and map the ID to column 0, PIN to column 2 and extra minutes to column 3, leaving Name
        // unmapped. Apply then imports with those columns. The fully blank rows 5 and 6 appear in
        // neither Rows, Refused nor Duplicates.
        TClassListBook book;
        QString error;
        // On failure the reader's own error text is printed.
        QVERIFY2(TClassListReader::ReadBytes(ABytes, AName, ASheet, book, &error), qPrintable(error));
        const TClassListColumns columns = TClassListImport::Guess(book.Table);
        QVERIFY(columns.HeaderRow);
        QCOMPARE(columns.ID, 0);
        QCOMPARE(columns.Password, 2);
        QCOMPARE(columns.ExtraTime, 3);
        const TClassListImportResult result = TClassListImport::Apply(book.Table, columns);
        QCOMPARE(Students(result), Expected(ALatin));
        QCOMPARE(result.Rows, (std::vector<int>{2, 3, 4, 9, 10, 14}));
        QCOMPARE(
            Refused(result),
            (QStringList{u"8:the ID is longer than 64 characters"_qs,
                         u"11:the extra time \"abc\" is not a whole number of minutes from 0 to 100000"_qs}));
        QCOMPARE(Duplicates(result), (QStringList{u"7=2:00123"_qs, u"12=4:a-77"_qs}));
        QCOMPARE(result.BlankRows, 1);
    }

private slots:
    // Stops the run before any data function tries to write its files into a directory that could
    // not be made.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // encoding and delimiter are what the reader must report. Both are empty strings for XLSX and
    // ODS.
    void classList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("latin");
        const TRows list = ClassList();
        QTest::newRow("comma") << Delimited(list, u',', false, false) << "UTF-8"
                               << "," << false;
        QTest::newRow("comma, BOM, CRLF") << Delimited(list, u',', true, true) << "UTF-8"
                                          << "," << false;
        QTest::newRow("semicolon") << Delimited(list, u';', false, true) << "UTF-8"
                                   << ";" << false;
        QTest::newRow("semicolon, BOM") << Delimited(list, u';', true, false) << "UTF-8"
                                        << ";" << false;
        QTest::newRow("tab") << Delimited(list, u'\t', false, false) << "UTF-8"
                             << "\t" << false;
        QTest::newRow("tab, BOM") << Delimited(list, u'\t', true, true) << "UTF-8"
                                  << "\t" << false;
        // The UTF-16 case reuses the semicolon and CR LF rendering. It appends the QString's code
        // units after the FF FE mark in host byte order, which matches that mark on a
        // little-endian machine.
        QByteArray utf16("\xFF\xFE");
        const QString text = QString::fromUtf8(Delimited(list, u';', false, true));
        // Every character of the list lies in the Basic Multilingual Plane, so each takes one code
        // unit, two bytes.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with BOM") << utf16 << "UTF-16"
                                         << ";" << false;
        // Both Windows-1252 rows use ClassList(true), because the CJK and Cyrillic row cannot be
        // encoded in it.
        QTest::newRow("Windows-1252, semicolon")
            << Delimited(ClassList(true), u';', false, true, true) << "Windows-1252"
            << ";" << true;
        QTest::newRow("Windows-1252, comma")
            << Delimited(ClassList(true), u',', false, false, true) << "Windows-1252"
            << "," << true;
        QTest::newRow("xlsx") << Xlsx(FDir.filePath(u"list.xlsx"_qs), list) << QString() << QString()
                              << false;
        QTest::newRow("ods") << Ods(FDir.filePath(u"list.ods"_qs), list) << QString() << QString() << false;
    }
    void classList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, delimiter);
        QFETCH(bool, latin);
        QVERIFY(!bytes.isEmpty());
        TClassListBook book;
        // The first read only checks the reported encoding and delimiter. CheckClassList then
        // reads the same bytes again.
        QVERIFY(TClassListReader::ReadBytes(bytes, u"list"_qs, 0, book, nullptr));
        QCOMPARE(book.Encoding, encoding);
        // Delimiter is a null QChar for spreadsheets. Comparing it as text lets the empty string
        // in the data stand for "no delimiter".
        QCOMPARE(QString(book.Delimiter.isNull() ? QString() : QString(book.Delimiter)), delimiter);
        CheckClassList(bytes, u"list"_qs, latin);
    }

    // The same list saved as ODS by LibreOffice itself, when it is installed.
    void odsFromLibreOffice() {
        // findExecutable searches PATH.
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_qs);
        if (soffice.isEmpty())
            QSKIP("soffice is not installed: the ODS file made by LibreOffice is not tested (the ODS written "
                  "by "
                  "this test is)");
        const QString csv = FDir.filePath(u"office.csv"_qs);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Delimited(ClassList(), u',', false, true));
        f.close();
        QProcess p;
        // UTF-8 (76), comma-separated, every column as text so leading zeros stay.
        p.start(soffice, {u"--headless"_qs, u"--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2"_qs,
                          u"--convert-to"_qs, u"ods"_qs, u"--outdir"_qs, FDir.path(), csv});
        // Waits up to 120000 ms, two minutes, for the conversion.
        QVERIFY(p.waitForFinished(120000));
        QFile ods(FDir.filePath(u"office.ods"_qs));
        // soffice names its output after the CSV, office.ods in FDir. If that file is missing,
        // soffice's error output becomes the failure message.
        QVERIFY2(ods.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
        CheckClassList(ods.readAll(), u"office.ods"_qs, false);
    }

    // The list on the second of three sheets: the first is read by default, the chosen one on request.
    void chosenSheet() {
        // Three sheets with the list on index 1. Sheets 0 and 2 hold only the note.
        const QByteArray bytes = Xlsx(FDir.filePath(u"sheets.xlsx"_qs), ClassList(), 3, 1);
        TClassListBook book;
        QVERIFY(TClassListReader::ReadBytes(bytes, u"sheets.xlsx"_qs, 0, book, nullptr));
        QCOMPARE(book.SheetNames, (QStringList{u"Sheet 1"_qs, u"Sheet 2"_qs, u"Sheet 3"_qs}));
        // Sheet 0 of the XLSX holds just the note, so exactly one row is read. SheetNames still
        // lists all three sheets.
        QCOMPARE(book.Table.Rows.size(), size_t(1));
        QVERIFY(TClassListReader::ReadBytes(bytes, u"sheets.xlsx"_qs, 1, book, nullptr));
        // book.Sheet reports the index that was actually read.
        QCOMPARE(book.Sheet, 1);
        CheckClassList(bytes, u"sheets.xlsx"_qs, false, 1);
        // The office suite's padding of an empty sheet to its full size is counted, never made into cells.
        const QByteArray ods = Ods(FDir.filePath(u"sheets.ods"_qs), ClassList());
        QVERIFY(TClassListReader::ReadBytes(ods, u"sheets.ods"_qs, 1, book, nullptr));
        QCOMPARE(book.SheetNames, (QStringList{u"Class 7B"_qs, u"Empty"_qs}));
        QVERIFY(book.Table.Rows.empty());
    }

    // The byte-order mark is no part of the first ID when there is no header row.
    void byteOrderMark_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF"
                                             "00001;Ann\n00002;Bob\n");
        // The length 18 must be given because the literal holds NUL bytes: the two-byte mark plus
        // eight characters of two bytes each.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE"
                                                "0\0"
                                                "0\0"
                                                "0\0"
                                                "0\0"
                                                "1\0"
                                                ";\0"
                                                "A\0"
                                                "\n\0",
                                                18);
    }
    void byteOrderMark() {
        QFETCH(QByteArray, bytes);
        TClassListBook book;
        QVERIFY(TClassListReader::ReadBytes(bytes, u"bom"_qs, 0, book, nullptr));
        // A mark left in the text would make the first cell differ from "00001". A numeric first
        // row also means no header row.
        QCOMPARE(book.Table.Rows.front().Cells.constFirst(), u"00001"_qs);
        QVERIFY(!TClassListImport::Guess(book.Table).HeaderRow);
    }

    // A control character inside an ID is refused with its row, never dropped silently into another ID.
    void controlCharacterRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // BEL (\a) sits inside the second ID. In the XLSX, 1001 and 1003 become numeric cells,
        // while the third ID stays a string.
        const TRows rows{{u"ID"_qs}, {u"1001"_qs}, {u"10\a02"_qs}, {u"1003"_qs}};
        // The ID with the control character is quoted, so the CSV reader keeps it as one cell.
        QTest::newRow("csv") << QByteArray("ID\n1001\n\"10\a02\"\n1003\n");
        QTest::newRow("xlsx") << Xlsx(FDir.filePath(u"control.xlsx"_qs), rows);
    }
    void controlCharacterRefused() {
        QFETCH(QByteArray, bytes);
        TClassListBook book;
        QVERIFY(TClassListReader::ReadBytes(bytes, u"control"_qs, 0, book, nullptr));
        const TClassListImportResult result =
            TClassListImport::Apply(book.Table, TClassListImport::Guess(book.Table));
        // Both IDs that remain get an empty password and 0 minutes. Row 3 is refused by its
        // spreadsheet row number.
        QCOMPARE(Students(result), (QStringList{u"1001||0"_qs, u"1003||0"_qs}));
        QCOMPARE(Refused(result), QStringList{u"3:the ID contains a control character"_qs});
    }

    void delimiter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("firstRow");
        // Each line holds one semicolon and one comma, so their counts tie, and the semicolon must
        // win.
        QTest::newRow("semicolon beats commas in names") << u"00001;Müller, Hans\n00002;Li, Wei\n"_qs << ";"
                                                         << QStringList{u"00001"_qs, u"Müller, Hans"_qs};
        // Only the third line has a comma, so no delimiter is reported and each line stays a
        // single cell.
        QTest::newRow("one stray comma is no delimiter")
            << u"1001\n1002\nSmith, J\n"_qs << QString() << QStringList{u"1001"_qs};
        // The comma wins even though the first field quotes a semicolon. The quoted line break
        // stays inside the second cell instead of ending the row.
        QTest::newRow("quoted delimiter and line break")
            << u"\"a;b\",\"x\ny\"\n1,2\n"_qs << "," << QStringList{u"a;b"_qs, u"x\ny"_qs};
        // The doubled quotes inside the quoted cell become single ones.
        QTest::newRow("doubled quote")
            << u"\"say \"\"hi\"\"\"\t2\n3\t4\n"_qs << "\t" << QStringList{u"say \"hi\""_qs, u"2"_qs};
    }
    void delimiter() {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, firstRow);
        TClassListTable table;
        QChar found;
        // ParseText takes decoded text, so no encoding is guessed here. The delimiter comes back
        // through the pointer and is a null QChar when none was found.
        QVERIFY(TClassListReader::ParseText(text, table, &found, nullptr));
        QCOMPARE(found.isNull() ? QString() : QString(found), delimiter);
        QCOMPARE(table.Rows.front().Cells, firstRow);
    }

    void headerGuess_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("idColumn");
        // A title naming the ID in the second column moves the ID column to 1.
        QTest::newRow("ID after a name") << u"Name;student_id\nAnn;001\n"_qs << true << 1;
        QTest::newRow("no titles, numbers") << u"00123;Ann\n00124;Bob\n"_qs << false << 0;
        QTest::newRow("one titled column") << u"Matriculation number\n001\n002\n"_qs << true << 0;
        // Kennung is no English title, yet a word above a number still counts as a header.
        QTest::newRow("words above numbers") << u"Kennung\n1001\n"_qs << true << 0;
        // A column of plain words with no numbers under them gives no header.
        QTest::newRow("names only") << u"alice\nbob\n"_qs << false << 0;
    }
    void headerGuess() {
        QFETCH(QString, text);
        QFETCH(bool, header);
        QFETCH(int, idColumn);
        TClassListTable table;
        QVERIFY(TClassListReader::ParseText(text, table, nullptr, nullptr));
        const TClassListColumns columns = TClassListImport::Guess(table);
        QCOMPARE(columns.HeaderRow, header);
        QCOMPARE(columns.ID, idColumn);
    }

    // Files that are no class list give a reason instead of rows or a crash.
    void unreadable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The data starts like a zip file but has no valid archive behind it.
        QTest::newRow("broken zip") << QByteArray("PK\x03\x04 not really a zip", 24) << "damaged zip";
        // The reader has to recognise these eight leading bytes and name the old Excel format in
        // its error instead of parsing them as text.
        QTest::newRow("Excel 97") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "Excel 97";
        // The length 6 is needed because constructing a QByteArray from a plain string stops at
        // the first NUL. The three NUL bytes after "ID\n" must mark the data as binary.
        QTest::newRow("binary") << QByteArray("ID\n\0\0\0", 6) << "not a text file";
    }
    void unreadable() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TClassListBook book;
        QString error;
        // The failure must carry a message, and that message must contain the expected wording.
        QVERIFY(!TClassListReader::ReadBytes(bytes, u"x"_qs, 0, book, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

// The main function builds a QCoreApplication, so no display is needed. The moc include provides
// the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestClassListReader)
#include "tst_ClassListReader.moc"
