// glib's headers use names that Qt defines as macros (signals, slots), so they come first.
#include "TGridExport.h"

#include "ui/TUiServices.h"
#include "util/TDateTime.h"
#include "util/TSpreadsheetText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <mutex>
#include <xlsxwriter.h>

namespace {

// Characters XML 1.0 cannot carry at all, not even as references.
bool IsXmlChar(char32_t C) {
    // Tab, LF and CR are the only control characters allowed; 0x01, a lone surrogate such as
    // 0xD800 and 0xFFFE all fail, and callers drop them.
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}

// Calls AFn(code point) for each character; a lone surrogate arrives as itself (not an XML character).
template <typename F> void ForEachCodePoint(const QString &AText, F AFn) {
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        // A valid pair is merged and both units consumed, so 0xD83D followed by 0xDE00 arrives as
        // 0x1F600; a high surrogate at the end, or one before a unit that is not a low surrogate,
        // passes through alone.
        if (c.isHighSurrogate() && i + 1 < n && AText.at(i + 1).isLowSurrogate()) {
            AFn(QChar::surrogateToUcs4(c, AText.at(i + 1)));
            ++i;
        } else {
            AFn(char32_t(c.unicode()));
        }
    }
}

// Text for a workbook cell: no characters its XML cannot hold, and LF as the one line break (a CR would be
// stored as an escape that not every reader undoes).
QString WorkbookCellText(const QString &AText) {
    QString text = AText;
    // CRLF is replaced first so that it becomes one LF rather than two, then any lone CR becomes
    // LF: "a\r\nb\rc" gives "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString result;
    result.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t C) {
        if (IsXmlChar(C)) {
            // ForEachCodePoint merged each surrogate pair into one code point, so characters above
            // 0xFFFF are split back into two UTF-16 units.
            if (C >= 0x10000) {
                result.append(QChar::highSurrogate(C));
                result.append(QChar::lowSurrogate(C));
            } else {
                result.append(QChar(char16_t(C)));
            }
        }
    });
    return result;
}

// A row shorter than the headings reads as empty cells; callers stop at the heading count, so
// cells beyond it are dropped.
QString CellAt(const QStringList &ARow, qsizetype AColumn) {
    return AColumn < ARow.size() ? ARow.at(AColumn) : QString();
}

void AppendCsvValue(QString &AOut, const QString &AValue, TCsvQuoting AQuoting) {
    // Quotes are needed when cqAlways is asked for or when the value holds a comma, a double
    // quote, LF or CR; a,b is written as "a,b".
    const bool quote = AQuoting == cqAlways || AValue.contains(QLatin1Char(',')) ||
                       AValue.contains(QLatin1Char('"')) || AValue.contains(QLatin1Char('\n')) ||
                       AValue.contains(QLatin1Char('\r'));
    if (!quote) {
        AOut += AValue;
        return;
    }
    AOut += QLatin1Char('"');
    QString inner = AValue;
    // Quotes inside the value are doubled, so a"b is written as "a""b".
    AOut += inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    AOut += QLatin1Char('"');
}

void AppendCsvRow(QString &AOut, const QStringList &ARow, qsizetype AColumns, TCsvQuoting AQuoting) {
    for (qsizetype c = 0; c < AColumns; ++c) {
        if (c > 0)
            AOut += QLatin1Char(',');
        // Each cell passes through TSpreadsheetText::Neutralised before the quoting test, so
        // quoting is decided on the neutralised text.
        AppendCsvValue(AOut, TSpreadsheetText::Neutralised(CellAt(ARow, c)), AQuoting);
    }
    // Every row ends in CRLF, the heading row and the last row included.
    AOut += QLatin1String("\r\n");
}

// Latin-1 bytes for the characters that have one, references for the rest; & < > escaped; CR as a
// reference so that a reader's line-end normalisation keeps it.
void AppendXmlText(QByteArray &AOut, const QString &AText) {
    // Characters XML cannot hold are dropped without notice; quotes and apostrophes stay as they
    // are, because the text only appears as element content.
    ForEachCodePoint(AText, [&](char32_t C) {
        if (!IsXmlChar(C))
            return;
        switch (C) {
        case U'&':
            AOut += "&amp;";
            return;
        case U'<':
            AOut += "&lt;";
            return;
        case U'>':
            AOut += "&gt;";
            return;
        case U'\r':
            AOut += "&#13;";
            return;
        default:
            break;
        }
        // Below 0x100 the code point is also its ISO-8859-1 byte, so 0xE9 is written as one byte,
        // while 0x20AC becomes &#x20AC;.
        if (C < 0x100)
            AOut += char(C);
        else
            AOut += "&#x" + QByteArray::number(quint32(C), 16).toUpper() + ';';
    });
}

// ---- BIFF8
// -------------------------------------------------------------------------------------------------

// Record payloads are at most 8224 bytes; longer data continues in CONTINUE records.
constexpr int KBiffMaxData = 8224;
constexpr quint16 KRecBOF = 0x0809, KRecEOF = 0x000A, KRecCodePage = 0x0042, KRecWindow1 = 0x003D,
                  KRecDateMode = 0x0022, KRecFont = 0x0031, KRecXF = 0x00E0, KRecStyle = 0x0293,
                  KRecBoundSheet = 0x0085, KRecSST = 0x00FC, KRecContinue = 0x003C, KRecDimensions = 0x0200,
                  KRecWindow2 = 0x023E, KRecLabelSST = 0x00FD, KRecColInfo = 0x007D;
// BIFF8 can address 65536 rows, 256 columns and 32767 characters in a cell.
constexpr int KXlsMaxRows = 65536, KXlsMaxColumns = 256, KXlsMaxChars = 32767;
// Cell formats: 0..14 style formats, 15 the plain cell format, 16 the bold title cell.
constexpr quint16 KXfPlain = 15, KXfTitle = 16;

// Builds BIFF records in a byte array, writing every multi-byte value little-endian with the low
// byte first.
class TBiffWriter {
public:
    QByteArray Data;

    void U8(quint8 V) { Data.append(char(V)); }
    void U16(quint16 V) {
        U8(quint8(V & 0xFF));
        U8(quint8(V >> 8));
    }
    void U32(quint32 V) {
        U16(quint16(V & 0xFFFF));
        U16(quint16(V >> 16));
    }
    // The header is the type followed by a 16-bit payload length; a payload over KBiffMaxData has
    // to be split by the caller, as SharedStringTable does.
    void Record(quint16 AType, const QByteArray &APayload) {
        U16(AType);
        U16(quint16(APayload.size()));
        Data += APayload;
    }
};

// Packs 16-bit words little-endian: Payload({1200}) yields the bytes 0xB0 0x04.
QByteArray Payload(std::initializer_list<quint16> AWords) {
    TBiffWriter w;
    for (quint16 v : AWords)
        w.U16(v);
    return w.Data;
}

// True when every UTF-16 unit fits in one byte, which lets BIFF store the text compressed at one
// byte per character.
bool IsLatin1(const QString &AText) {
    return std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// A cell text cut to BIFF8's limit without splitting a surrogate pair.
QString XlsCellText(const QString &AText) {
    if (AText.size() <= KXlsMaxChars)
        return AText;
    // A 40000-unit text is cut to 32767 units, or to 32766 when the last kept unit is a high
    // surrogate, so that the pair is dropped whole.
    qsizetype n = KXlsMaxChars;
    if (AText.at(n - 1).isHighSurrogate())
        --n;
    return AText.left(n);
}

// A short string (sheet and font names): 8-bit length, option byte, then the characters.
QByteArray ShortString(const QString &AText) {
    TBiffWriter w;
    // The option byte covers the whole string: one character beyond Latin-1 makes every character
    // two bytes wide.
    const bool wide = !IsLatin1(AText);
    // The length is a single byte, which suits names shorter than 256 units such as the sheet
    // name, cut to 31, and the font name.
    w.U8(quint8(AText.size()));
    w.U8(wide ? 1 : 0);
    for (QChar c : AText) {
        if (wide)
            w.U16(c.unicode());
        else
            w.U8(quint8(c.unicode()));
    }
    return w.Data;
}

// The shared string table, split over CONTINUE records as BIFF8 requires: a string's header is never split,
// and a string continued in the next record starts it with a fresh option byte.
QByteArray SharedStringTable(const QStringList &AStrings, quint32 ATotalRefs) {
    TBiffWriter out;
    QByteArray rec;
    quint16 recType = KRecSST;
    // Writes the pending record and makes every later record a CONTINUE record.
    auto flush = [&]() {
        out.Record(recType, rec);
        rec.clear();
        recType = KRecContinue;
    };
    {
        // The SST record opens with the total number of cell references, then the number of
        // distinct strings.
        TBiffWriter head;
        head.U32(ATotalRefs);
        head.U32(quint32(AStrings.size()));
        rec = head.Data;
    }
    for (const QString &s : AStrings) {
        const bool wide = !IsLatin1(s);
        const int charSize = wide ? 2 : 1;
        // Flushes unless the 3-byte header and one character still fit, so a header is never
        // split; at 8220 bytes a Latin-1 string still starts here (8220+3+1=8224), but a UTF-16
        // one moves to the next record.
        if (rec.size() + 3 + charSize > KBiffMaxData)
            flush();
        TBiffWriter head;
        head.U16(quint16(s.size()));
        head.U8(wide ? 1 : 0);
        rec += head.Data;
        qsizetype pos = 0;
        while (pos < s.size()) {
            // Only whole characters are taken: with 8223 bytes used and UTF-16 text the room is 0,
            // so the record is flushed and the CONTINUE record starts with the option byte before
            // the rest of the string.
            const qsizetype room = (KBiffMaxData - rec.size()) / charSize;
            if (room <= 0) {
                flush();
                rec.append(char(wide ? 1 : 0));
                continue;
            }
            const qsizetype take = std::min(room, s.size() - pos);
            TBiffWriter chars;
            for (qsizetype i = pos; i < pos + take; ++i) {
                if (wide)
                    chars.U16(s.at(i).unicode());
                else
                    chars.U8(quint8(s.at(i).unicode()));
            }
            rec += chars.Data;
            pos += take;
        }
    }
    // The last record is always written, even when it holds only the 8-byte count header of a
    // table without text.
    flush();
    return out.Data;
}

// The kind tells the streams apart: the globals pass 0x0005 and the sheet 0x0010.
QByteArray BofPayload(quint16 AKind) {
    TBiffWriter w;
    w.U16(0x0600); // BIFF8
    w.U16(AKind);
    w.U16(0x0DBB); // build
    w.U16(0x07CC); // year
    w.U32(0);      // file history
    w.U32(0x0006); // lowest version that can read it
    return w.Data;
}

// Every font is 10-point Arial; only the weight differs, 700 for bold and 400 for normal.
QByteArray FontPayload(bool ABold) {
    TBiffWriter w;
    w.U16(200); // 10 points, in twentieths
    w.U16(0);
    w.U16(0x7FFF); // automatic colour
    w.U16(ABold ? 700 : 400);
    w.U16(0); // no super/subscript
    w.U8(0);  // no underline
    w.U8(0);  // family
    w.U8(0);  // character set
    w.U8(0);
    return w.Data + ShortString(QStringLiteral("Arial"));
}

// With AStyle set this builds one of the 15 style formats at indices 0..14; otherwise a cell
// format on font AFont, which gives KXfPlain on font 0 and KXfTitle on the bold font 5.
QByteArray XfPayload(quint16 AFont, bool AStyle) {
    TBiffWriter w;
    w.U16(AFont);
    w.U16(0);                        // General number format
    w.U16(AStyle ? 0xFFF5 : 0x0001); // locked; a style format has no parent, a cell format has style 0
    w.U8(0x20);                      // bottom aligned
    w.U8(0);
    w.U8(0);
    w.U8(AStyle ? 0xF4 : 0xF8); // which attributes this format sets itself
    w.U32(0);                   // no borders
    w.U32(0);
    w.U16(0x20C0); // default pattern colours
    return w.Data;
}

// Builds the BIFF8 workbook stream: the globals with the shared string table, then one sheet whose
// row 0 holds the headings, which is why rows is Rows + 1.
QByteArray XlsWorkbookStream(const TGridExportTable &ATable) {
    const int columns = int(ATable.Headings.size());
    const int rows = int(ATable.Rows.size()) + 1;

    // Shared strings, each text once.
    QStringList strings;
    QHash<QString, quint32> index;
    quint32 refs = 0;
    // Each cell holds its shared-string index, or -1 when empty; an empty cell gets no record at
    // all.
    std::vector<std::vector<qint32>> cells(size_t(rows), std::vector<qint32>(size_t(columns), -1));
    // Column widths in characters: at least 8, otherwise the text length plus 2, capped at 60, so
    // a 20-character cell makes 22.
    std::vector<int> widths(size_t(columns), 8);
    for (int r = 0; r < rows; ++r) {
        const QStringList &row = r == 0 ? ATable.Headings : ATable.Rows.at(r - 1);
        for (int c = 0; c < columns; ++c) {
            const QString text = XlsCellText(CellAt(row, c));
            if (text.isEmpty())
                continue;
            // Identical texts share one entry while refs counts every cell, so two cells with the
            // same text give 2 refs and 1 string.
            auto it = index.constFind(text);
            if (it == index.constEnd()) {
                it = index.insert(text, quint32(strings.size()));
                strings.append(text);
            }
            cells[size_t(r)][size_t(c)] = qint32(*it);
            ++refs;
            widths[size_t(c)] = std::max(widths[size_t(c)], std::min(int(text.size()) + 2, 60));
        }
    }

    // Globals. The sheet's position is only known afterwards, so BOUNDSHEET is patched in place.
    TBiffWriter g;
    g.Record(KRecBOF, BofPayload(0x0005));
    g.Record(KRecCodePage, Payload({1200})); // UTF-16
    g.Record(KRecWindow1, Payload({0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}));
    g.Record(KRecDateMode, Payload({0}));
    for (int i = 0; i < 4; ++i)
        g.Record(KRecFont, FontPayload(false));
    g.Record(KRecFont, FontPayload(true)); // font index 5 (index 4 does not exist in BIFF)
    for (int i = 0; i < 15; ++i)
        g.Record(KRecXF, XfPayload(0, true));
    g.Record(KRecXF, XfPayload(0, false));
    g.Record(KRecXF, XfPayload(5, false));
    g.Record(KRecStyle, Payload({0x8000, 0xFF00})); // built-in "Normal" on format 0
    // Offset of the BOUNDSHEET record within the globals, kept for the patch below.
    const qsizetype boundSheetAt = g.Data.size();
    // Characters a sheet name cannot hold are removed and the rest cut to 31; a title made only of
    // such characters falls back to Sheet1.
    QString sheetName = ATable.Title.isEmpty() ? QStringLiteral("Sheet1") : ATable.Title;
    sheetName.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    sheetName = sheetName.left(31);
    if (sheetName.isEmpty())
        sheetName = QStringLiteral("Sheet1");
    {
        TBiffWriter b;
        // A placeholder for the sheet's stream offset, followed by the option word.
        b.U32(0);
        b.U16(0);
        g.Record(KRecBoundSheet, b.Data + ShortString(sheetName));
    }
    g.Data += SharedStringTable(strings, refs);
    g.Record(KRecEOF, QByteArray());

    // The sheet.
    TBiffWriter s;
    s.Record(KRecBOF, BofPayload(0x0010));
    for (int c = 0; c < columns; ++c) {
        TBiffWriter ci;
        ci.U16(quint16(c));
        ci.U16(quint16(c));
        // COLINFO widths are in 1/256 of a character, so 22 becomes 5632, and 0xFF00 is the upper
        // bound.
        ci.U16(quint16(std::min(widths[size_t(c)] * 256, 0xFF00)));
        ci.U16(KXfPlain);
        ci.U16(0);
        ci.U16(0);
        s.Record(KRecColInfo, ci.Data);
    }
    {
        // Dimensions: first row 0 and one past the last row (rows), first column 0 and one past
        // the last column (columns).
        TBiffWriter d;
        d.U32(0);
        d.U32(quint32(rows));
        d.U16(0);
        d.U16(quint16(columns));
        d.U16(0);
        s.Record(KRecDimensions, d.Data);
    }
    s.Record(KRecWindow2, Payload({0x06B6, 0, 0, 64, 0, 0, 0, 0, 0}));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const qint32 sst = cells[size_t(r)][size_t(c)];
            if (sst < 0)
                continue;
            TBiffWriter l;
            l.U16(quint16(r));
            l.U16(quint16(c));
            // Row 0 holds the headings and uses the bold title format; data rows use the plain
            // one.
            l.U16(r == 0 ? KXfTitle : KXfPlain);
            l.U32(quint32(sst));
            s.Record(KRecLabelSST, l.Data);
        }
    }
    s.Record(KRecEOF, QByteArray());

    // The sheet follows the globals directly in the returned stream, so its offset is the length
    // of the globals.
    const quint32 sheetPos = quint32(g.Data.size());
    // Position field: after the 4-byte record header.
    for (int i = 0; i < 4; ++i)
        g.Data[boundSheetAt + 4 + i] = char((sheetPos >> (8 * i)) & 0xFF);
    return g.Data + s.Data;
}

// Puts a stream into an OLE2 compound file, in memory.
QByteArray CompoundFile(const char *AStreamName, const QByteArray &AStream, QString *AError) {
    // gsf_init runs once per process, even when several threads export at the same time.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(memory);
    bool ok = ole != nullptr;
    if (ok) {
        // The stream is written as a single child; a failure at any step still closes and releases
        // whatever was opened.
        GsfOutput *child = gsf_outfile_new_child(ole, AStreamName, FALSE);
        ok = child && gsf_output_write(child, size_t(AStream.size()),
                                       reinterpret_cast<const guint8 *>(AStream.constData()));
        if (child) {
            // The close comes first in the expression, so it runs even after a failed write.
            ok = gsf_output_close(child) && ok;
            g_object_unref(child);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    QByteArray result;
    // The memory bytes are read only after the compound file has been closed.
    if (ok) {
        const gsf_off_t size = gsf_output_size(memory);
        const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
        if (bytes && size > 0)
            result = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    }
    g_object_unref(memory); // closed with the compound file

    // An empty result stands for every failure, so one message covers them all.
    if (result.isEmpty() && AError)
        *AError = TGridExport::tr("The spreadsheet container could not be written.");
    return result;
}

bool SaveBytes(const QByteArray &AData, const QString &AFileName, QString *AError) {
    QSaveFile file(AFileName);
    // QSaveFile writes beside the target and replaces it only on commit, so a failed or short
    // write leaves any existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size() || !file.commit()) {
        if (AError)
            *AError = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Five filters joined by ;; in the order CSV, XLS, XLSX, XML, HTML; FormatForFileName reads the
// chosen suffix back.
QString TGridExport::FilterText() {
    return tr("Comma Separated Values (*.csv)") + QStringLiteral(";;") + tr("Excel Spreadsheet (*.xls)") +
           QStringLiteral(";;") + tr("Excel Workbook (*.xlsx)") + QStringLiteral(";;") +
           tr("Extensible Markup (*.xml)") + QStringLiteral(";;") + tr("Web Page (*.html)");
}

TGridExportFormat TGridExport::FormatForFileName(const QString &AFileName) {
    // Only the part after the last dot counts, compared in lower case: Grid.XLSX gives gefXLSX,
    // while grid.htm and a name without a suffix give gefCSV.
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("xml"))
        return gefXML;
    if (ext == QLatin1String("html"))
        return gefHTML;
    if (ext == QLatin1String("xls"))
        return gefXLS;
    if (ext == QLatin1String("xlsx"))
        return gefXLSX;
    return gefCSV;
}

QString TGridExport::TimeStamp() {
    const TDateTime now = TClock::NowLocal();
    // The pattern is a four-digit year, month and day, a hyphen, then 24-hour hours and minutes,
    // all in local time.
    return QDateTime(now.Date(), now.Time()).toString(QStringLiteral("yyyyMMdd-HHmm"));
}

QString TGridExport::XmlName(const QString &ATitle) {
    // Latin-1 letters only: the file is ISO-8859-1 and a name cannot use character references.
    auto isStart = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
               (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
    };
    QString name;
    for (QChar ch : ATitle) {
        const char16_t c = ch.unicode();
        // Digits, hyphen, full stop and middle dot may follow the first character; anything else,
        // spaces included, is dropped.
        if (isStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7)
            name.append(ch);
    }
    // Student ID gives StudentID, 2nd gives _2nd and an empty title gives _.
    if (name.isEmpty() || !isStart(name.at(0).unicode()))
        name.prepend(QLatin1Char('_'));
    return name;
}

QByteArray TGridExport::ToCsv(const TGridExportTable &ATable, TCsvQuoting AQuoting) {
    // The headings fix the column count, and every row is padded or cut to it.
    const qsizetype columns = ATable.Headings.size();
    QString out;
    out.reserve((ATable.Rows.size() + 1) * columns * 12);
    AppendCsvRow(out, ATable.Headings, columns, AQuoting);
    for (const QStringList &row : ATable.Rows)
        AppendCsvRow(out, row, columns, AQuoting);
    // The UTF-8 byte order mark goes before the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray TGridExport::ToHtml(const TGridExportTable &ATable) {
    const qsizetype columns = ATable.Headings.size();
    QString out;
    out.reserve((ATable.Rows.size() + 1) * columns * 24 + 256);
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    // The title and the headings are escaped as given; only body cells also pass through
    // TSpreadsheetText::Neutralised.
    out += ATable.Title.toHtmlEscaped();
    out +=
        QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
                       "<thead>\n<tr>");
    for (const QString &h : ATable.Headings)
        out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const QStringList &row : ATable.Rows) {
        out += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < columns; ++c)
            out += QStringLiteral("<td>") + TSpreadsheetText::Neutralised(CellAt(row, c)).toHtmlEscaped() +
                   QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray TGridExport::ToXml(const TGridExportTable &ATable) {
    const qsizetype columns = ATable.Headings.size();
    QList<QByteArray> names;
    // Element names come from XmlName, so two headings that differ only in dropped characters give
    // the same element name.
    for (const QString &h : ATable.Headings)
        names.append(XmlName(h).toLatin1());
    const QByteArray list = XmlName(ATable.XmlListElement).toLatin1();
    const QByteArray record = XmlName(ATable.XmlRecordElement).toLatin1();
    QByteArray out;
    out.reserve(ATable.Rows.size() * columns * 40 + 128);
    // The declared ISO-8859-1 matches AppendXmlText, which writes Latin-1 bytes and character
    // references for everything else.
    out += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<" + list + ">\n";
    // Only data rows are written; the headings appear only as element names.
    for (const QStringList &row : ATable.Rows) {
        out += "  <" + record + ">\n";
        for (qsizetype c = 0; c < columns; ++c) {
            const QString value = CellAt(row, c);
            // An empty cell produces no element at all, not an empty one.
            if (value.isEmpty())
                continue;
            out += "    <" + names.at(c) + '>';
            AppendXmlText(out, value);
            out += "</" + names.at(c) + ">\n";
        }
        out += "  </" + record + ">\n";
    }
    out += "</" + list + ">\n";
    return out;
}

QByteArray TGridExport::ToXls(const TGridExportTable &ATable, QString *AError) {
    // The heading row counts against the row limit: 65535 data rows fit, 65536 do not.
    if (ATable.Rows.size() + 1 > KXlsMaxRows || ATable.Headings.size() > KXlsMaxColumns) {
        if (AError)
            *AError =
                tr("An Excel 97 spreadsheet holds at most %1 rows and %2 columns; use the Excel Workbook "
                   "(*.xlsx) format instead.")
                    .arg(KXlsMaxRows)
                    .arg(KXlsMaxColumns);
        return QByteArray();
    }
    return CompoundFile("Workbook", XlsWorkbookStream(ATable), AError);
}

bool TGridExport::WriteXlsxFile(const TGridExportTable &ATable, const QString &AFileName, QString *AError) {
    const QByteArray path = QFile::encodeName(AFileName);
    // The library's own temporary files go into the target's folder rather than the system
    // default.
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(AFileName).absolutePath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        if (AError)
            *AError = tr("The workbook could not be created.");
        return false;
    }
    QString sheetName = ATable.Title;
    // Unlike the XLS name, an apostrophe is removed too and the result is trimmed; an empty name
    // is passed as null so that the library picks its default.
    sheetName.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\']")));
    sheetName = sheetName.left(31).trimmed();
    const QByteArray sheet = sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, sheet.isEmpty() ? nullptr : sheet.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const qsizetype columns = ATable.Headings.size();
    std::vector<int> widths(size_t(columns), 8);
    lxw_error err = LXW_NO_ERROR;
    // Writes one row's cells up to the heading count, skipping empty texts and stopping at the
    // first error; each text is cut like an XLS cell before WorkbookCellText cleans it.
    auto write = [&](lxw_row_t ARow, const QStringList &ACells, lxw_format *AFormat) {
        for (qsizetype c = 0; c < columns && err == LXW_NO_ERROR; ++c) {
            const QString text = WorkbookCellText(XlsCellText(CellAt(ACells, c)));
            if (text.isEmpty())
                continue;
            widths[size_t(c)] = std::max(widths[size_t(c)], std::min(int(text.size()) + 2, 60));
            err = worksheet_write_string(ws, ARow, lxw_col_t(c), text.toUtf8().constData(), AFormat);
        }
    };
    if (ws) {
        write(0, ATable.Headings, bold);
        for (qsizetype r = 0; r < ATable.Rows.size() && err == LXW_NO_ERROR; ++r)
            write(lxw_row_t(r + 1), ATable.Rows.at(r), nullptr);
        for (qsizetype c = 0; c < columns; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr);
    } else {
        err = LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    // The workbook is closed and freed in every case, but its error is reported only when no write
    // failed before it.
    const lxw_error closeErr = workbook_close(book);
    if (err == LXW_NO_ERROR)
        err = closeErr;
    if (err != LXW_NO_ERROR && AError)
        *AError = QString::fromUtf8(lxw_strerror(err));
    return err == LXW_NO_ERROR;
}

bool TGridExport::Save(const TGridExportTable &ATable, const QString &AFileName, TCsvQuoting AQuoting,
                       QString *AError) {
    // Picks the writer from the file name's suffix; every format except XLSX is built in memory
    // and saved through SaveBytes.
    switch (FormatForFileName(AFileName)) {
    case gefXML:
        return SaveBytes(ToXml(ATable), AFileName, AError);
    case gefHTML:
        return SaveBytes(ToHtml(ATable), AFileName, AError);
    case gefXLS: {
        const QByteArray data = ToXls(ATable, AError);
        // An empty result means ToXls failed and has already set the message, so nothing is
        // written.
        return !data.isEmpty() && SaveBytes(data, AFileName, AError);
    }
    case gefXLSX: {
        // The library writes a file by name: write a temporary one beside the target, then rename it over
        // the target in one step.
        const QFileInfo target(AFileName);
        // A hidden name in the target's folder keeps the final rename within one folder:
        // report.xlsx is first written as .report.xlsx.XXXXXX, with the X's filled in.
        QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        if (!temp.open()) {
            if (AError)
                *AError = temp.errorString();
            return false;
        }
        // Closed so that the library can open it by name; the QTemporaryFile still owns the name
        // and removes the file if any step below fails.
        temp.close();
        if (!WriteXlsxFile(ATable, temp.fileName(), AError))
            return false;
        // A temporary file is private to its owner; the export gets the old file's or the usual permissions.
        temp.setPermissions(target.exists()
                                ? target.permissions()
                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                        QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
            if (AError)
                *AError = tr("The file could not be replaced.");
            return false;
        }
        // After the rename the file sits at the target, so it must not be removed when temp goes
        // out of scope.
        temp.setAutoRemove(false);
        return true;
    }
    case gefCSV:
        break;
    }
    return SaveBytes(ToCsv(ATable, AQuoting), AFileName, AError);
}

bool TGridExport::Execute(QWidget *AParent, const TGridExportTable &ATable, const QString &AProposedName,
                          TCsvQuoting AQuoting) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposed name starts in the user's documents folder when there is one; otherwise it is
    // used as given.
    const QString proposed = folder.isEmpty() ? AProposedName : QDir(folder).filePath(AProposedName);
    QString name =
        Ui().GetSaveFileName(AParent, tr("Export..."), proposed, FilterText(), DefaultSuffix(), false);
    if (name.isEmpty())
        return false;
    // A name typed without a suffix gets DefaultSuffix(), which then decides the format in Save.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + DefaultSuffix();
    // Asks before overwriting; a No answer ends the export as if it had been cancelled.
    if (QFileInfo::exists(name) &&
        !Ui().AskYesNo(AParent, tr("Export..."),
                       tr("File %1 already exists\nOk to overwrite ?").arg(QDir::toNativeSeparators(name))))
        return false;
    QString error;
    // False from Execute covers cancelling, refusing to overwrite and a failed save; only the
    // failed save shows an error.
    if (!Save(ATable, name, AQuoting, &error)) {
        Ui().ShowError(AParent, tr("Unable to export to \"%1\".").arg(QDir::toNativeSeparators(name)), error);
        return false;
    }
    return true;
}
