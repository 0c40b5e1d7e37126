/*
 * Checks exported files by handing them to Python readers in a child process and turning the JSON
 * those print back into Qt lists. RunPython passes the script with -c, so the file name and format
 * word arrive as sys.argv[1] and sys.argv[2]. A reader failure fails the running test and leaves
 * the caller an empty result.
 */
#include "TExportReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// The system interpreter: it has the Debian reader packages, whatever python is first on PATH.
const char *const KPython = "/usr/bin/python3";

// utf-8-sig drops a leading byte order mark from CSV. The HTML parser opens a row at each tr and
// collects a cell's text between td or th tags. The last step pads short rows, so rows of 3 and 1
// cells come back as 3 and 3.
const char *const KGridScript = R"PY(
import sys, json
path, fmt = sys.argv[1], sys.argv[2]
rows = []
if fmt == 'csv':
    import csv
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = [list(r) for r in csv.reader(f)]
elif fmt == 'html':
    from html.parser import HTMLParser
    class P(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.cell = None
        def handle_starttag(self, tag, attrs):
            if tag == 'tr':
                rows.append([])
            elif tag in ('td', 'th'):
                self.cell = ''
        def handle_endtag(self, tag):
            if tag in ('td', 'th'):
                rows[-1].append(self.cell)
                self.cell = None
        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data
    with open(path, encoding='utf-8') as f:
        p = P()
        p.feed(f.read())
        p.close()
elif fmt == 'xls':
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    rows = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
elif fmt == 'xlsx':
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = [['' if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]
width = max([len(r) for r in rows] + [0])
print(json.dumps([r + [''] * (width - len(r)) for r in rows]))
)PY";

// Entity expansion and network fetches are off; a parse error raises and ends the process with a
// nonzero code, and missing element text prints as an empty string.
const char *const KXmlScript = R"PY(
import sys, json
from lxml import etree
tree = etree.parse(sys.argv[1], etree.XMLParser(resolve_entities=False, no_network=True))
root = tree.getroot()
print(json.dumps({'encoding': tree.docinfo.encoding, 'list': root.tag,
                  'names': [rec.tag for rec in root],
                  'records': [[[c.tag, c.text or ''] for c in rec] for rec in root]}))
)PY";

QJsonDocument RunPython(const char *AScript, const QStringList &AArgs) {
    QProcess p;
    p.start(QString::fromLatin1(KPython),
            QStringList{QStringLiteral("-c"), QString::fromUtf8(AScript)} + AArgs);
    // A wait over 60 seconds, a crash and a nonzero exit all count as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // qFail records the failure but does not leave the test function, so the caller carries on
        // with the empty document.
        QTest::qFail(
            qPrintable(QStringLiteral("reader failed: ") + QString::fromUtf8(p.readAllStandardError())),
            __FILE__, __LINE__);
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

QString FormatWord(TGridExportFormat AFormat) {
    switch (AFormat) {
    case gefHTML:
        return QStringLiteral("html");
    case gefXLS:
        return QStringLiteral("xls");
    case gefXLSX:
        return QStringLiteral("xlsx");
    // Any other format is read as CSV.
    default:
        return QStringLiteral("csv");
    }
}

} // namespace

QList<QStringList> ReadBackGrid(const QString &AFileName, TGridExportFormat AFormat) {
    QList<QStringList> result;
    const QJsonDocument doc = RunPython(KGridScript, {AFileName, FormatWord(AFormat)});
    // A null document gives an empty array, so a failed reader yields no rows.
    for (const QJsonValue &row : doc.array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        result.append(cells);
    }
    return result;
}

TXmlReadBack ReadBackXml(const QString &AFileName) {
    TXmlReadBack result;
    const QJsonObject o = RunPython(KXmlScript, {AFileName}).object();
    // A missing key gives an empty string, which is how a failed parse shows up in Encoding.
    result.Encoding = o.value(QStringLiteral("encoding")).toString();
    result.ListName = o.value(QStringLiteral("list")).toString();
    for (const QJsonValue &n : o.value(QStringLiteral("names")).toArray())
        result.RecordNames.append(n.toString());
    for (const QJsonValue &rec : o.value(QStringLiteral("records")).toArray()) {
        QList<QPair<QString, QString>> fields;
        for (const QJsonValue &f : rec.toArray())
            fields.append({f.toArray().at(0).toString(), f.toArray().at(1).toString()});
        result.Records.append(fields);
    }
    return result;
}
