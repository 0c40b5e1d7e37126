/*
 * Turns a class list's bytes into numbered rows of cell text. ReadFile reads at most MaxFileBytes
 * + 1 bytes and passes them to ReadBytes, which checks the leading bytes. A zip goes through
 * libgsf to ReadZip, which picks ODS by its mimetype member or XLSX by xl/workbook.xml and parses
 * the XML parts with pugixml. Anything else is decoded by DecodeText and split by ParseText, after
 * DetectDelimiter has chosen tab, semicolon or comma. Every path hands its rows to AddRow, which
 * drops blank rows, trims trailing empty cells, widens ColumnCount and stops the read once MaxRows
 * rows are held.
 */
#include "TClassListReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>
#include <pugixml.hpp>

namespace {

// Gives the anonymous helpers tr() under the TClassListReader context, so their messages are
// translated with the class's own.
struct TText {
    Q_DECLARE_TR_FUNCTIONS(TClassListReader)
};

// Every reason passes through here, so callers may pass a null AError when only the yes/no answer
// matters; ReadXlsx and ReadZip pass null when probing optional members.
void SetError(QString *AError, const QString &AText) {
    if (AError)
        *AError = AText;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned bytes map to themselves.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to one UTF-16 unit, so the result has exactly as many characters as there are
// input bytes. Bytes 0x80..0x9F are looked up in Cp1252High at index b - 0x80, and every other
// byte keeps its own value, as in Latin-1. It cannot fail, which is why DecodeText uses it as the
// last resort.
QString FromWindows1252(QByteArrayView ABytes) {
    QString result(ABytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char c : ABytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return result;
}

// An empty list counts as blank, since all_of over nothing is true; cells holding only whitespace
// are blank too.
bool IsBlankRow(const QStringList &ACells) {
    return std::all_of(ACells.begin(), ACells.end(), [](const QString &C) { return C.trimmed().isEmpty(); });
}

// Appends a row unless blank; false (with the reason) once the list is longer than is read.
bool AddRow(TClassListTable &ATable, int ANumber, QStringList ACells, QString *AError) {
    // Only truly empty trailing cells are dropped, so "a,b,," keeps two cells and ColumnCount
    // reflects the last written cell; a trailing cell of spaces stays.
    while (!ACells.isEmpty() && ACells.constLast().isEmpty())
        ACells.removeLast();
    // Blank rows don't count toward MaxRows; their numbers are simply absent from the table.
    if (IsBlankRow(ACells))
        return true;
    // Checked before the push, so exactly MaxRows rows fit, and the next non-blank row fails the
    // whole read instead of being cut off.
    if (int(ATable.Rows.size()) >= TClassListReader::MaxRows) {
        SetError(AError, TText::tr("The list has more than %1 rows.").arg(TClassListReader::MaxRows));
        return false;
    }
    ATable.ColumnCount = std::max(ATable.ColumnCount, int(ACells.size()));
    ATable.Rows.push_back({ANumber, std::move(ACells)});
    return true;
}

// Delimited values as written by spreadsheets: a field in double quotes may hold the delimiter, line breaks
// and doubled quotes. Calls ARow(number, cells) per record; false stops.
template <typename TOnRow> bool SplitDelimited(const QString &AText, QChar ADelimiter, TOnRow ARow) {
    QStringList cells;
    QString cell;
    // True while inside a quoted field, where delimiters and line breaks are plain text.
    bool quoted = false;
    // True once the current cell has had a quoted part; it stops a second opening quote and drops
    // whitespace after the closing one.
    bool wasQuoted = false;
    // Counts records, not text lines: a line break inside quotes does not advance it, so later row
    // numbers can differ from an editor's line numbers.
    int record = 1;
    const qsizetype n = AText.size();
    auto endCell = [&] {
        cells.append(cell);
        cell.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside a quoted field is one literal quote: "a""b" gives a"b.
                if (i + 1 < n && AText.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens a field only at the start of a cell (blanks before it allowed); a quote
        // inside text, as in 5", stays a plain character.
        if (c == u'"' && cell.trimmed().isEmpty() && !wasQuoted) {
            // Blanks before an opening quote belong to no value.
            cell.clear();
            quoted = true;
            wasQuoted = true;
        } else if (!ADelimiter.isNull() && c == ADelimiter) {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            // CRLF counts as one break, and a lone CR or LF also ends a record. An empty line
            // yields a record of one empty cell, which AddRow drops, but the number still
            // advances.
            if (c == u'\r' && i + 1 < n && AText.at(i + 1) == u'\n')
                ++i;
            endCell();
            if (!ARow(record, std::exchange(cells, {})))
                return false;
            ++record;
        } else if (!wasQuoted) {
            cell += c;
        } else if (!c.isSpace()) {
            cell += c; // text after a closing quote is kept rather than lost
        }
    }
    // Emits a last record that has no line break after it; wasQuoted makes a final "" yield one
    // empty cell. Text ending in a line break leaves everything empty here, so no extra record
    // follows.
    if (!cell.isEmpty() || !cells.isEmpty() || wasQuoted) {
        endCell();
        return ARow(record, std::move(cells));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Zip containers through libgsf

struct TGsfUnref {
    // Deleter for the owning pointers below: it releases one GObject reference when the pointer
    // goes away and skips null.
    void operator()(gpointer AObject) const {
        if (AObject)
            g_object_unref(AObject);
    }
};
using TGsfInput = std::unique_ptr<GsfInput, TGsfUnref>;
using TGsfInfile = std::unique_ptr<GsfInfile, TGsfUnref>;

// The member at APath ("xl/workbook.xml") of the zip, read whole; false when absent or too large.
bool ReadMember(GsfInfile *AZip, const QString &APath, QByteArray &AData, QString *AError) {
    // The path is walked one part at a time, each part looked up as a child of the directory
    // reached so far.
    const QStringList parts = APath.split(u'/', Qt::SkipEmptyParts);
    TGsfInput current;
    GsfInfile *dir = AZip;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!dir)
            return false;
        const QByteArray name = parts.at(i).toUtf8();
        TGsfInput child(gsf_infile_child_by_name(dir, name.constData()));
        if (!child)
            return false;
        current = std::move(child);
        // Descends only while more parts remain and the child is itself a directory; a middle part
        // that is a plain member leaves dir null and fails the next step.
        dir = GSF_IS_INFILE(current.get()) && i + 1 < parts.size() ? GSF_INFILE(current.get()) : nullptr;
    }
    // An empty path has no parts, leaves current null and counts as absent.
    if (!current)
        return false;
    const gsf_off_t size = gsf_input_size(current.get());
    // A member's unpacked size can exceed the file's own limit, so it has its own cap, checked
    // before the buffer is allocated.
    if (size < 0 || size > TClassListReader::MaxXmlBytes) {
        SetError(AError, TText::tr("The part %1 of the file is too large.").arg(APath));
        return false;
    }
    AData.resize(qsizetype(size));
    // A zero-size member gives empty data and true without a read.
    if (size > 0 && !gsf_input_read(current.get(), size_t(size), reinterpret_cast<guint8 *>(AData.data()))) {
        SetError(AError, TText::tr("The part %1 of the file cannot be read.").arg(APath));
        return false;
    }
    return true;
}

bool ParseXml(const QByteArray &AData, pugi::xml_document &ADoc) {
    // parse_ws_pcdata keeps whitespace-only text nodes, so a cell of just spaces keeps them rather
    // than reading as empty.
    return ADoc.load_buffer(AData.constData(), size_t(AData.size()),
                            pugi::parse_default | pugi::parse_ws_pcdata)
               .status == pugi::status_ok;
}

QString Utf8(const char *AText) { return QString::fromUtf8(AText); }

// The local part of an element name ("x:row" and "row" both give "row").
const char *LocalName(const pugi::xml_node &ANode) {
    const char *name = ANode.name();
    // The last colon decides, so any namespace prefix is ignored.
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node &ANode, const char *ALocal) {
    return std::strcmp(LocalName(ANode), ALocal) == 0;
}

// ---------------------------------------------------------------------------------------------------------
// XLSX

// Workbooks write characters XML cannot hold as "_xHHHH_" (and a literal "_x" as "_x005F_x").
QString XlsxUnescape(const QString &AText) {
    // Fast path: most text holds no escape and is returned without running the pattern.
    if (!AText.contains(QStringLiteral("_x")))
        return AText;
    // Only "_x", four hex digits and "_" are replaced, left to right. For "_x005F_x0041_", the
    // match "_x005F_" becomes "_" and the rest "x0041_" no longer starts a match, giving
    // "_x0041_".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(AText).mid(last, m.capturedStart() - last);
        result += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    result += QStringView(AText).mid(last);
    return result;
}

// All the text of a shared or inline string: plain <t>, or the runs <r><t> of rich text (phonetic runs left
// out).
QString XlsxStringText(const pugi::xml_node &AItem) {
    // Reads children in file order and only <t> and <r>, which is how phonetic runs are skipped;
    // the escapes are undone once, after joining.
    QString text;
    for (pugi::xml_node child : AItem.children()) {
        if (Is(child, "t"))
            text += Utf8(child.text().get());
        else if (Is(child, "r"))
            for (pugi::xml_node t : child.children())
                if (Is(t, "t"))
                    text += Utf8(t.text().get());
    }
    return XlsxUnescape(text);
}

// Column index of a cell reference such as "AB12" (0-based), -1 when there is none.
int XlsxColumnOf(const char *ARef) {
    // Reads leading capital letters in base 26 with A as 1: "AB12" gives 1, then 1*26+2 = 28,
    // stops at '1' and returns 27. Lowercase letters or a leading digit give -1.
    int column = 0;
    bool any = false;
    for (const char *p = ARef; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + (c - 'A' + 1);
            any = true;
            // Ends the loop early on overlong letter runs before int could overflow; such columns
            // are far past MaxColumns anyway.
            if (column > 1 << 20)
                return -1;
        } else {
            break;
        }
    }
    return any ? column - 1 : -1;
}

// The path a relationship target names, relative to xl/ unless absolute.
QString XlsxPartPath(QString ATarget) {
    // "/xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; "worksheets/sheet2.xml" gets
    // "xl/" prepended.
    if (ATarget.startsWith(u'/'))
        return ATarget.mid(1);
    while (ATarget.startsWith(QStringLiteral("../")))
        ATarget = ATarget.mid(3);
    return ATarget.startsWith(QStringLiteral("xl/")) ? ATarget : QStringLiteral("xl/") + ATarget;
}

bool ReadXlsx(GsfInfile *AZip, int ASheet, TClassListBook &ABook, QString *AError) {
    const QString broken = TText::tr("The workbook is damaged or not an XLSX file.");
    QByteArray data;
    pugi::xml_document workbook;
    // A missing or unparsable workbook gives the generic reason, unless ReadMember has already set
    // a more exact one, such as too large.
    if (!ReadMember(AZip, QStringLiteral("xl/workbook.xml"), data, AError) || !ParseXml(data, workbook)) {
        if (AError && AError->isEmpty())
            *AError = broken;
        return false;
    }
    // Kept parallel to SheetNames, one entry per sheet (empty when the sheet has no id), so index
    // ASheet picks the same sheet in both.
    QStringList relIDs;
    for (pugi::xml_node n : workbook.document_element().children()) {
        if (!Is(n, "sheets"))
            continue;
        for (pugi::xml_node s : n.children()) {
            if (!Is(s, "sheet"))
                continue;
            ABook.SheetNames.append(Utf8(s.attribute("name").value()));
            QString rid;
            // Any attribute ending in ":id" is accepted, so a prefix other than r still works; the
            // last such attribute wins.
            for (pugi::xml_attribute a : s.attributes())
                if (std::strcmp(a.name(), "r:id") == 0 || QByteArray(a.name()).endsWith(":id"))
                    rid = Utf8(a.value());
            relIDs.append(rid);
        }
    }
    if (ABook.SheetNames.isEmpty()) {
        SetError(AError, TText::tr("The workbook has no sheet."));
        return false;
    }
    // An out-of-range sheet falls back to the first without error; ABook.Sheet reports which sheet
    // was read.
    if (ASheet < 0 || ASheet >= ABook.SheetNames.size())
        ASheet = 0;
    ABook.Sheet = ASheet;

    // The positional path is used when the relationships part is missing, unreadable or has no
    // matching Id; that part is optional, hence the null error.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet%1.xml").arg(ASheet + 1);
    pugi::xml_document rels;
    if (ReadMember(AZip, QStringLiteral("xl/_rels/workbook.xml.rels"), data, nullptr) &&
        ParseXml(data, rels)) {
        for (pugi::xml_node r : rels.document_element().children())
            if (Utf8(r.attribute("Id").value()) == relIDs.at(ASheet))
                sheetPath = XlsxPartPath(Utf8(r.attribute("Target").value()));
    }

    // Shared strings are optional: without them, cells of type "s" read as empty.
    QStringList shared;
    pugi::xml_document sst;
    if (ReadMember(AZip, QStringLiteral("xl/sharedStrings.xml"), data, nullptr) && ParseXml(data, sst)) {
        for (pugi::xml_node si : sst.document_element().children())
            if (Is(si, "si"))
                shared.append(XlsxStringText(si));
    }

    pugi::xml_document sheet;
    if (!ReadMember(AZip, sheetPath, data, AError) || !ParseXml(data, sheet)) {
        if (AError && AError->isEmpty())
            *AError = broken;
        return false;
    }
    pugi::xml_node sheetData;
    // The last sheetData wins. With none, sheetData stays a null node with no children, so the
    // sheet reads as an empty table and still succeeds.
    for (pugi::xml_node n : sheet.document_element().children())
        if (Is(n, "sheetData"))
            sheetData = n;
    int nextRow = 1;
    for (pugi::xml_node row : sheetData.children()) {
        if (!Is(row, "row"))
            continue;
        // Uses the row's r attribute, else one past the previous row; an unparsable r also falls
        // back to nextRow.
        const int number = row.attribute("r") ? row.attribute("r").as_int(nextRow) : nextRow;
        nextRow = number + 1;
        QStringList cells;
        int nextColumn = 0;
        for (pugi::xml_node c : row.children()) {
            if (!Is(c, "c"))
                continue;
            // A cell without a reference goes right after the previous cell.
            const int column = c.attribute("r") ? XlsxColumnOf(c.attribute("r").value()) : nextColumn;
            // Cells past MaxColumns or with unreadable references are skipped, but nextColumn
            // still moves on so unreferenced cells after them stay in place.
            if (column < 0 || column >= TClassListReader::MaxColumns) {
                nextColumn = column + 1;
                continue;
            }
            nextColumn = column + 1;
            const QByteArray type = c.attribute("t").value();
            QString text;
            pugi::xml_node v;
            pugi::xml_node is;
            for (pugi::xml_node child : c.children()) {
                if (Is(child, "v"))
                    v = child;
                else if (Is(child, "is"))
                    is = child;
            }
            if (type == "s") {
                const int i = v.text().as_int(-1);
                // A missing or out-of-range shared index gives an empty cell instead of failing.
                text = i >= 0 && i < shared.size() ? shared.at(i) : QString();
            } else if (type == "inlineStr") {
                text = XlsxStringText(is);
            } else {
                // Numbers stay as the file writes them: no rounding, no exponent added.
                text = Utf8(v.text().get());
            }
            // Gaps are padded so that a cell's index equals its column: a row with only C5 gives
            // two empty cells, then its text.
            while (cells.size() < column)
                cells.append(QString());
            cells.append(text);
        }
        // Fails only when the row limit is passed; the reason comes from AddRow.
        if (!AddRow(ABook.Table, number, std::move(cells), AError))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// ODS

// The text of a paragraph: runs, spans, links, and <text:s c="n"/> for repeated blanks, <text:tab/>.
void OdsAppendText(const pugi::xml_node &ANode, QString &AText) {
    // Recurses into spans, links and other wrappers so their text is kept in order; annotations
    // are left out. The blank count is clamped to 1..1000, so a huge c value cannot build a huge
    // string.
    for (pugi::xml_node child : ANode.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            AText += Utf8(child.value());
        else if (Is(child, "s"))
            AText += QString(std::clamp(child.attribute("text:c").as_int(1), 1, 1000), u' ');
        else if (Is(child, "tab"))
            AText += u'\t';
        else if (Is(child, "line-break"))
            AText += u'\n';
        else if (!Is(child, "annotation"))
            OdsAppendText(child, AText);
    }
}

QString OdsCellText(const pugi::xml_node &ACell) {
    // Numeric types use office:value. Other types, and numbers without one, join their paragraphs
    // with line breaks.
    const QByteArray type = ACell.attribute("office:value-type").value();
    // A number's own value, not its formatted display (which may group digits or round).
    if ((type == "float" || type == "percentage" || type == "currency") && ACell.attribute("office:value"))
        return Utf8(ACell.attribute("office:value").value());
    QString text;
    bool first = true;
    for (pugi::xml_node p : ACell.children()) {
        if (!Is(p, "p"))
            continue;
        if (!first)
            text += u'\n';
        first = false;
        OdsAppendText(p, text);
    }
    return text;
}

// Walks one table's rows, numbering them as the sheet shows them; Ok turns false at the first
// failed AddRow and stops all further rows, even inside nested groups.
struct TOdsReader {
    TClassListTable &Table;
    QString *Error;
    int Row = 0; // rows passed so far, blank ones included
    bool Ok = true;

    // Header rows and row groups are walked in place, so numbering continues across them in file
    // order.
    void Rows(const pugi::xml_node &AParent) {
        for (pugi::xml_node n : AParent.children()) {
            if (!Ok)
                return;
            if (Is(n, "table-row"))
                OneRow(n);
            else if (Is(n, "table-header-rows") || Is(n, "table-row-group") || Is(n, "table-rows"))
                Rows(n);
        }
    }

    void OneRow(const pugi::xml_node &ARow) {
        // Files end with one row repeated up to the sheet's million rows and rows with a million cells;
        // repeats are counted, and only cells before real content are made.
        const int repeat = std::max(1, ARow.attribute("table:number-rows-repeated").as_int(1));
        QStringList cells;
        // Blank cells are only counted, and made only when a non-blank cell follows, so a row
        // ending in a million repeated blanks costs nothing.
        int pendingBlank = 0;
        for (pugi::xml_node c : ARow.children()) {
            if (!Is(c, "table-cell") && !Is(c, "covered-table-cell"))
                continue;
            const int times = std::max(1, c.attribute("table:number-columns-repeated").as_int(1));
            const QString text = OdsCellText(c);
            if (text.isEmpty()) {
                pendingBlank =
                    int(std::min<qint64>(qint64(pendingBlank) + times, TClassListReader::MaxColumns));
                continue;
            }
            // Cells "a", then a blank repeated 3 times, then "b" give five cells: a, three empty,
            // b. Neither loop adds cells past MaxColumns.
            for (int i = 0; i < pendingBlank && cells.size() < TClassListReader::MaxColumns; ++i)
                cells.append(QString());
            pendingBlank = 0;
            for (int i = 0; i < times && cells.size() < TClassListReader::MaxColumns; ++i)
                cells.append(text);
        }
        if (IsBlankRow(cells)) {
            // A blank row block only moves the count on, capped at 2^30 so it cannot overflow; a
            // million repeated blank rows cost no memory.
            Row = int(std::min<qint64>(qint64(Row) + repeat, 1 << 30));
            return;
        }
        // Each repeat of a non-blank row is added with its own number; MaxRows ends a huge repeat
        // with a failure.
        for (int i = 0; i < repeat && Ok; ++i) {
            ++Row;
            Ok = AddRow(Table, Row, cells, Error);
        }
    }
};

bool ReadOds(GsfInfile *AZip, int ASheet, TClassListBook &ABook, QString *AError) {
    const QString broken = TText::tr("The spreadsheet is damaged or not an ODS file.");
    QByteArray data;
    pugi::xml_document content;
    if (!ReadMember(AZip, QStringLiteral("content.xml"), data, AError) || !ParseXml(data, content)) {
        if (AError && AError->isEmpty())
            *AError = broken;
        return false;
    }
    // Tables are collected from body/spreadsheet in file order, and their names are appended in
    // step, so index ASheet matches in both.
    std::vector<pugi::xml_node> tables;
    for (pugi::xml_node body : content.document_element().children()) {
        if (!Is(body, "body"))
            continue;
        for (pugi::xml_node spreadsheet : body.children()) {
            if (!Is(spreadsheet, "spreadsheet"))
                continue;
            for (pugi::xml_node t : spreadsheet.children())
                if (Is(t, "table")) {
                    tables.push_back(t);
                    ABook.SheetNames.append(Utf8(t.attribute("table:name").value()));
                }
        }
    }
    if (tables.empty()) {
        SetError(AError, TText::tr("The spreadsheet has no sheet."));
        return false;
    }
    if (ASheet < 0 || ASheet >= int(tables.size()))
        ASheet = 0;
    ABook.Sheet = ASheet;
    // Gets AError so that AddRow's reason for passing the row limit reaches the caller.
    TOdsReader reader{ABook.Table, AError};
    reader.Rows(tables[size_t(ASheet)]);
    return reader.Ok;
}

bool ReadZip(const QByteArray &ABytes, const QString &AName, int ASheet, TClassListBook &ABook,
             QString *AError) {
    static std::once_flag once;
    // libgsf is set up once per process; call_once keeps concurrent first reads from racing.
    std::call_once(once, [] { gsf_init(); });
    // The memory input borrows the bytes, which outlive it here.
    TGsfInput input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(ABytes.constData()),
                                         gsf_off_t(ABytes.size()), FALSE));
    // The GError's text is not used; failure is judged by the null zip alone.
    GError *error = nullptr;
    TGsfInfile zip(input ? gsf_infile_zip_new(input.get(), &error) : nullptr);
    if (error)
        g_error_free(error);
    if (!zip) {
        SetError(AError, TText::tr("%1 is not a readable spreadsheet (damaged zip container).").arg(AName));
        return false;
    }
    QByteArray mimetype;
    // ODS is identified by its mimetype member, which is checked before the XLSX probe.
    if (ReadMember(zip.get(), QStringLiteral("mimetype"), mimetype, nullptr) &&
        mimetype.trimmed() == "application/vnd.oasis.opendocument.spreadsheet") {
        ABook.Format = TClassListBook::fmtOds;
        return ReadOds(zip.get(), ASheet, ABook, AError);
    }
    QByteArray probe;
    // Read only to test that the member exists; ReadXlsx reads it again. A member that is too
    // large also fails here, silently.
    if (ReadMember(zip.get(), QStringLiteral("xl/workbook.xml"), probe, nullptr)) {
        ABook.Format = TClassListBook::fmtXlsx;
        return ReadXlsx(zip.get(), ASheet, ABook, AError);
    }
    SetError(AError, TText::tr("%1 is a zip file but neither an XLSX nor an ODS spreadsheet.").arg(AName));
    return false;
}

} // namespace

QString TClassListReader::DecodeText(const QByteArray &ABytes, QString *AEncoding) {
    auto set = [&](const char *AName) {
        if (AEncoding)
            *AEncoding = QString::fromLatin1(AName);
    };
    // The byte-order mark is removed from the text and decides the encoding outright.
    if (ABytes.startsWith("\xEF\xBB\xBF")) {
        set("UTF-8");
        return QString::fromUtf8(ABytes.mid(3));
    }
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        set("UTF-16");
        // FF FE marks little-endian and FE FF big-endian; the two mark bytes are skipped.
        QStringDecoder decoder(ABytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                             : QStringConverter::Utf16BE);
        return decoder(ABytes.mid(2));
    }
    // The bytes are decoded in one go, and hasError then reports any invalid sequence in them;
    // plain ASCII passes and is reported as UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(ABytes);
    if (!utf8.hasError()) {
        set("UTF-8");
        return text;
    }
    // Not UTF-8: what spreadsheets on Western-European systems save as "CSV".
    set("Windows-1252");
    return FromWindows1252(ABytes);
}

QChar TClassListReader::DetectDelimiter(const QString &AText) {
    // Score each candidate on the first records: how many split into the same number (above one) of cells.
    // Tab first, then semicolon: on a tie the rarer character in names wins.
    constexpr int Sample = 50;
    QChar best;
    int bestScore = 0;
    // Because of the strict > below, the earlier candidate keeps a tie, which makes this order the
    // tie-break.
    for (const QChar candidate : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        QHash<int, int> widths;
        int records = 0;
        // Splits the whole text with the candidate and honours quotes; returning false ends the
        // split after Sample non-blank records.
        SplitDelimited(AText, candidate, [&](int, const QStringList &ACells) {
            if (!IsBlankRow(ACells)) {
                ++widths[int(ACells.size())];
                ++records;
            }
            return records < Sample;
        });
        // The score is how many records share the most common width above one cell.
        int score = 0;
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            if (it.key() > 1)
                score = std::max(score, it.value());
        // A delimiter splits most records, not a stray comma in one name of a single-column list.
        if (score * 2 >= records && score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

bool TClassListReader::ParseText(const QString &AText, TClassListTable &ATable, QChar *ADelimiter,
                                 QString *AError) {
    // Cleared first, so a failed parse leaves only the rows read before the failure.
    ATable = {};
    const QChar delimiter = DetectDelimiter(AText);
    if (ADelimiter)
        *ADelimiter = delimiter;
    return SplitDelimited(AText, delimiter, [&](int ANumber, QStringList ACells) {
        // Text rows wider than MaxColumns fail the read; the width is measured before AddRow trims
        // trailing empty cells.
        if (ACells.size() > MaxColumns) {
            SetError(AError, TText::tr("Row %1 has more than %2 columns.").arg(ANumber).arg(MaxColumns));
            return false;
        }
        return AddRow(ATable, ANumber, std::move(ACells), AError);
    });
}

bool TClassListReader::ReadBytes(const QByteArray &ABytes, const QString &AFileName, int ASheet,
                                 TClassListBook &ABook, QString *AError) {
    // Reset first, so nothing from an earlier read survives a failure.
    ABook = {};
    if (ABytes.size() > MaxFileBytes) {
        SetError(AError, TText::tr("%1 is larger than %2 MB.").arg(AFileName).arg(MaxFileBytes >> 20));
        return false;
    }
    // Zip signature: both XLSX and ODS are zip containers.
    if (ABytes.startsWith("PK\x03\x04"))
        return ReadZip(ABytes, AFileName, ASheet, ABook, AError);
    // Old compound-file workbooks are refused with advice rather than decoded as text.
    if (ABytes.startsWith("\xD0\xCF\x11\xE0")) {
        SetError(AError,
                 TText::tr("%1 is an Excel 97 workbook, which cannot be read; save it as XLSX or CSV.")
                     .arg(AFileName));
        return false;
    }
    // Encoding is set even when the checks below then refuse the text.
    const QString text = DecodeText(ABytes, &ABook.Encoding);
    // A NUL character means binary data. UTF-16 without a byte-order mark ends up here too: its
    // ASCII bytes are valid UTF-8 with zeros between them.
    if (text.contains(QChar(0))) {
        SetError(AError, TText::tr("%1 is not a text file or spreadsheet.").arg(AFileName));
        return false;
    }
    ABook.Format = TClassListBook::fmtText;
    return ParseText(text, ABook.Table, &ABook.Delimiter, AError);
}

bool TClassListReader::ReadFile(const QString &AFileName, int ASheet, TClassListBook &ABook,
                                QString *AError) {
    ABook = {};
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(AError, TText::tr("%1 cannot be opened: %2").arg(AFileName, file.errorString()));
        return false;
    }
    // Checked before reading, so an oversized file is never loaded.
    if (file.size() > MaxFileBytes) {
        SetError(AError, TText::tr("%1 is larger than %2 MB.").arg(AFileName).arg(MaxFileBytes >> 20));
        return false;
    }
    // Reads one byte more than allowed, so a file that grew after the size check still fails the
    // limit in ReadBytes.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        SetError(AError, TText::tr("%1 cannot be read: %2").arg(AFileName, file.errorString()));
        return false;
    }
    return ReadBytes(bytes, AFileName, ASheet, ABook, AError);
}
