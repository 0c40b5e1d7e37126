/*
 * Holds the shared machinery for records kept as XML through pugixml: a derived record writes its
 * fields in WriteToNode and reads them back in ReadFromNode, using the typed child and attribute
 * helpers here. Saving builds a declaration, a root element and one record element, then
 * serialises it through a writer that escapes ">" in attribute values and sets every line break to
 * the chosen style. Loading parses UTF-8 with a nesting cap, finds the record element under the
 * root and hands it to ReadFromNode. Each read helper falls back on the caller's default when the
 * child or attribute is absent.
 */
#include "TDOX_Base.h"

#include "crypto/TBase64.h"
#include "util/TDateTimeTool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cstring>

namespace {

bool IsForbiddenXmlChar(char16_t c) {
    // The characters XML 1.0 cannot carry: controls below U+0020 other than tab, LF and CR, and
    // U+FFFE and U+FFFF; ToXmlText throws on any of them.
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

QString CrLfText(QString AText) {
    // Text without breaks is returned without a copy.
    if (!AText.contains(u'\n') && !AText.contains(u'\r'))
        return AText;
    // Order matters: CR LF first becomes LF so the later steps do not double it; "a\r\nb\rc\nd"
    // becomes "a\nb\nc\nd" and then "a\r\nb\r\nc\r\nd".
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AText.replace(u'\r', u'\n');
    AText.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return AText;
}

void AppendDeclaration(pugi::xml_document &ADoc) {
    pugi::xml_node decl = ADoc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    decl.append_attribute("standalone") = "yes";
}

QString AttributeText(TXmlNode ANode, const char *AName, bool &AFound) {
    // AFound is false for a null node or a missing attribute; a present but empty attribute gives
    // true and an empty text.
    AFound = false;
    if (!ANode)
        return {};
    const pugi::xml_attribute attr = ANode.attribute(AName);
    if (!attr)
        return {};
    AFound = true;
    return QString::fromUtf8(attr.value());
}

// Text of the first direct child named AName; AFound tells whether there was one.
QString ChildText(TXmlNode ANode, const char *AName, bool &AFound, TXmlNode *ANewNode = nullptr) {
    AFound = false;
    // Cleared first, so a caller's node is null whenever the child is absent.
    if (ANewNode)
        *ANewNode = TXmlNode();
    if (!ANode)
        return {};
    const TXmlNode child = ANode.child(AName);
    if (!child)
        return {};
    AFound = true;
    if (ANewNode)
        *ANewNode = child;
    return TDOX_Base::NodeText(child);
}

// A child's or attribute's text converted by AConvert(text, default); the default when it is absent.
template <typename T, typename TConvert>
T ReadChild(TXmlNode ANode, const char *AName, T ADefault, TXmlNode *ANewNode, TConvert AConvert) {
    bool found;
    const QString text = ChildText(ANode, AName, found, ANewNode);
    // A present but empty child still goes through the converter: an empty integer falls back on
    // the default, an empty string stays empty.
    return found ? T(AConvert(text, ADefault)) : ADefault;
}

template <typename T, typename TConvert>
T ReadAttribute(TXmlNode ANode, const char *AName, T ADefault, TConvert AConvert) {
    bool found;
    const QString text = AttributeText(ANode, AName, found);
    return found ? T(AConvert(text, ADefault)) : ADefault;
}

TXmlNode AppendTextChild(TXmlNode ANode, const char *AName, const QString &AText) {
    if (!ANode)
        return {};
    const std::string text = TDOX_Base::ToXmlText(AText);
    // The text is checked before the child is appended, so a refused value leaves no empty child
    // behind; empty text gives an element with no text node.
    TXmlNode child = ANode.append_child(AName);
    if (!text.empty())
        child.append_child(pugi::node_pcdata).set_value(text.c_str());
    return child;
}

void SetAttribute(TXmlNode ANode, const char *AName, const QString &AText) {
    if (!ANode)
        return;
    const std::string text = TDOX_Base::ToXmlText(AText);
    // An existing attribute is overwritten rather than added twice.
    pugi::xml_attribute attr = ANode.attribute(AName);
    if (!attr)
        attr = ANode.append_attribute(AName);
    attr.set_value(text.c_str());
}

QString BoolText(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }
// Any text but "true" in some letter case is false, whatever the default.
bool BoolFromText(const QString &AText, bool = false) {
    // The unnamed second parameter only fits the converter form that ReadChild and ReadAttribute
    // call with.
    return AText.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Element text is trimmed, attribute text kept as it stands.
QString TrimmedText(const QString &AText, const QString &) { return TrimText(AText); }
// Attribute text keeps its surrounding blanks, unlike element text.
QString TextAsIs(const QString &AText, const QString &) { return AText; }

qint32 IntFromText(const QString &AText, qint32 ADefault) {
    // Only what the writer produces: an optional minus and digits; no blanks, no plus sign.
    const qsizetype first = AText.startsWith(u'-') ? 1 : 0;
    // A lone "-" or an empty text gives the default.
    if (AText.size() == first)
        return ADefault;
    for (qsizetype i = first; i < AText.size(); ++i)
        if (AText.at(i) < u'0' || AText.at(i) > u'9')
            return ADefault;
    // Digits only can still overflow: "2147483648" passes the loop, toInt then fails and the
    // default is returned; "+5" and " 5" give the default earlier.
    bool ok = false;
    const qint32 v = AText.toInt(&ok, 10);
    return ok ? v : ADefault;
}

// Stored numbers use "." whatever the user's region, so a file stays readable after moving between machines.
QString DoubleText(double AValue) { return QString::number(AValue, 'g', 15); }
double DoubleFromText(const QString &AText, double ADefault) {
    bool ok = false;
    // The C locale always reads "." as the decimal point; surrounding blanks are allowed here,
    // unlike integers. Values are written with 15 significant digits, so 1.0/3 comes back as
    // 0.333333333333333.
    const double v = QLocale::c().toDouble(AText.trimmed(), &ok);
    return ok ? v : ADefault;
}

// The bytes of all text in a document: what its written form needs besides the markup, so that form is sized
// once instead of growing through copies.
size_t TextBytes(const pugi::xml_document &ADoc) {
    // Depth-first walk without recursion: after a leaf it climbs until an ancestor has a next
    // sibling; the document node has none, so the climb ends with a null node and the loop stops.
    size_t total = 0;
    for (pugi::xml_node n = ADoc.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            total += std::strlen(n.value());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return total;
}

bool SetError(QString *AError, const QString &AReason) {
    // Always false, so a caller can return SetError(...) directly.
    if (AError)
        *AError = AReason;
    return false;
}

// False when some node lies deeper than TDOX_Base::MaxNestingDepth; walks without recursion.
bool DepthWithinCap(const pugi::xml_document &ADoc) {
    // Top-level nodes count as depth 1 and each descent adds one, text nodes included, so an
    // element at the cap that holds text is refused.
    int depth = 1;
    pugi::xml_node n = ADoc.first_child();
    while (n) {
        if (n.first_child()) {
            n = n.first_child();
            if (++depth > TDOX_Base::MaxNestingDepth)
                return false;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            --depth;
            // Climbing back to the document node means every node has been visited.
            if (!n || n == ADoc)
                return true;
        }
        n = n.next_sibling();
    }
    return true;
}

// AExtraFlags: the pretty form keeps comments and processing instructions as well. AWritable: the parser may
// work in ABytes itself (which must then outlive the document) instead of a copy of its own.
bool ParseBytes(pugi::xml_document &ADoc, const QByteArray &ABytes, QString *AError = nullptr,
                unsigned AExtraFlags = 0, QByteArray *AWritable = nullptr) {
    // Attribute line breaks and tabs are kept (no whitespace conversion), element text line ends normalised.
    // Always UTF-8 (a leading byte-order mark is skipped): the bytes are ours or come from QString::toUtf8,
    // so an encoding named in the declaration must not make the parser read them as another code page.
    const unsigned flags =
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_declaration | AExtraFlags;
    // In place, the tree's strings point into AWritable's memory and the parser rewrites those
    // bytes, so the array must outlive the document and is changed afterwards; otherwise the
    // parser keeps its own copy.
    const pugi::xml_parse_result result =
        AWritable ? ADoc.load_buffer_inplace(AWritable->data(), size_t(AWritable->size()), flags,
                                             pugi::encoding_utf8)
                  : ADoc.load_buffer(ABytes.constData(), size_t(ABytes.size()), flags, pugi::encoding_utf8);
    if (!result)
        return SetError(AError, QCoreApplication::translate("TDOX_Base", "XML parse error: %1 at offset %2")
                                    .arg(QString::fromUtf8(result.description()))
                                    .arg(qint64(result.offset)));
    // No record is nested this deep; a document that is would only cost time and memory in every reader.
    if (!DepthWithinCap(ADoc)) {
        // The tree is dropped so a refused document can never be read.
        ADoc.reset();
        return SetError(
            AError, QCoreApplication::translate("TDOX_Base", "the document is nested deeper than %1 levels")
                        .arg(TDOX_Base::MaxNestingDepth));
    }
    return true;
}

} // namespace

QString TrimText(const QString &AValue) {
    // Drops every character up to U+0020 at both ends, control characters included, while U+00A0
    // and other spaces above it stay; an untouched value is returned without a copy.
    qsizetype b = 0, e = AValue.size();
    while (b < e && AValue.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && AValue.at(e - 1).unicode() <= 0x20)
        --e;
    return (b == 0 && e == AValue.size()) ? AValue : AValue.mid(b, e - b);
}

// FNodeName_OnCreate keeps the name given here, since Duplicate can change FNodeName later; the
// qualified call runs this class's Initialize.
TDOX_Base::TDOX_Base(const QString &ANodeName) : FNodeName_OnCreate(ANodeName), FNodeName(ANodeName) {
    TDOX_Base::Initialize();
}

void TDOX_Base::Initialize() {
    // Defaults: CR LF breaks, no indentation, a byte-order mark, code page 65001.
    FLineBreak = TLineBreak::lbCRLF;
    FIndentType = TIndentType::itNone;
    FWriteBOM = true;
    FWriteCodePage = 65001;
}

void TDOX_Base::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    // Initialize runs first, so line break and indent style return to their defaults instead of
    // being copied from AObj.
    Initialize();
    FNodeName = AObj.FNodeName;
    FWriteBOM = AObj.FWriteBOM;
    FWriteCodePage = AObj.FWriteCodePage;
}

// Writes nothing here; a derived record writes its fields.
void TDOX_Base::WriteToNode(TXmlNode) const {}

// Only restores the defaults here.
void TDOX_Base::ReadFromNode(TXmlNode) { Initialize(); }

void TDOX_Base::BuildDocument(pugi::xml_document &ADoc, const QString &ARootName) const {
    // Layout: declaration, a root named ARootName, then one record element named FNodeName that
    // WriteToNode fills.
    AppendDeclaration(ADoc);
    TXmlNode root = ADoc.append_child(ARootName.toUtf8().constData());
    TXmlNode node = root.append_child(FNodeName.toUtf8().constData());
    WriteToNode(node);
}

QByteArray TDOX_Base::SaveTo_String(const QString &ADocumentName) const {
    try {
        // A blank name gives the root "Configuration".
        QString rootName = ADocumentName.trimmed();
        if (rootName.isEmpty())
            rootName = QStringLiteral("Configuration");
        pugi::xml_document doc;
        BuildDocument(doc, rootName);
        unsigned flags = pugi::format_raw;
        const char *indent = "";
        // itNone writes everything on one line; itIndented indents two spaces per level; any other
        // style puts each node on its own line with no indent.
        if (FIndentType != TIndentType::itNone) {
            flags = pugi::format_indent;
            indent = FIndentType == TIndentType::itIndented ? "  " : "";
        }
        if (FWriteBOM)
            flags |= pugi::format_write_bom;
        return Serialize(doc, indent, flags, FLineBreak);
    } catch (...) {
        return {};
    }
}

bool TDOX_Base::SaveTo_Stream(QIODevice *AStream, const QString &ADocumentName) const {
    if (!AStream)
        return false;
    const QByteArray bytes = SaveTo_String(ADocumentName);
    // A successful save holds at least the declaration, so empty bytes can only mean failure.
    if (bytes.isEmpty())
        return false;
    // One write; a partial write counts as failure.
    return AStream->write(bytes) == bytes.size();
}

QByteArray TDOX_Base::Serialize(const pugi::xml_document &ADoc, const char *AIndent, unsigned AFlags,
                                TLineBreak AStyle) {
    // The library writes ">" raw inside attribute values; the record format has it as "&gt;" there. The
    // writer follows the markup as it streams by (the library escapes "<" and the quote inside values and
    // text, so every raw "<" opens markup and every raw quote in a tag opens or closes a value) and changes
    // nothing else but the line breaks: each CR LF, CR or LF becomes AStyle's break as it passes, so large
    // Base64 values are not searched and copied again after the document is written.
    struct TWriter : pugi::xml_writer {
        // stText copies up to a "<"; stMarkupStart decides what the markup is; stTag is inside a
        // tag but outside quotes; stValue is inside a quoted attribute value; stSkip copies a
        // comment, CDATA section, processing instruction or declaration up to its end.
        enum TState { stText, stMarkupStart, stTag, stValue, stSkip };
        QByteArray Out;
        TState State = stText;
        TLineBreak Style = TLineBreak::lbAsIs;
        bool AfterCR = false; // the last byte written was a CR, so an LF next belongs to its break
        QByteArray SkipEnd;   // what ends a comment, CDATA section, processing instruction or declaration
        QByteArray Pending;   // the start of a markup, until it is known which kind it is

        // Writes bytes with their line breaks turned into Style's form; lbAsIs copies them
        // unchanged.
        void Emit(const char *AData, qsizetype ALen) {
            if (Style == TLineBreak::lbAsIs) {
                Out.append(AData, ALen);
                return;
            }
            const char *p = AData;
            const char *const end = AData + ALen;
            const char *nextCR = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
            // Fast path for LF style: with no CR in the chunk, and no LF that completes a CR from
            // the previous chunk, the bytes are copied unchanged.
            if (Style == TLineBreak::lbLF && !nextCR && !(AfterCR && ALen > 0 && *p == '\n')) {
                // The common case of a record: nothing to change.
                Out.append(p, ALen);
                AfterCR = false;
                return;
            }
            while (p < end) {
                // An LF right after a CR belongs to the break already written for that CR, even
                // across write calls: with CR LF style, "a\r" then "\nb" gives "a\r\n" and then
                // just "b".
                if (AfterCR && *p == '\n') {
                    ++p;
                    AfterCR = false;
                    continue;
                }
                AfterCR = false;
                // The next CR is searched again only once the position has passed it, so each
                // chunk is scanned about once.
                if (nextCR && nextCR < p)
                    nextCR = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
                const char *limit = nextCR ? nextCR : end;
                // LF is only sought before the next CR, so whichever break comes first is handled
                // first.
                const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(limit - p)));
                const char *brk = lf ? lf : nextCR;
                if (!brk) {
                    Out.append(p, end - p);
                    return;
                }
                // An LF that is already the wanted break is copied with its text; any other break
                // is replaced by Break().
                if (Style == TLineBreak::lbLF && *brk == '\n') {
                    // Already in the wanted form: copied with the text before it.
                    Out.append(p, brk - p + 1);
                } else {
                    Out.append(p, brk - p);
                    Break();
                }
                AfterCR = *brk == '\r';
                p = brk + 1;
            }
        }
        void Emit(char AChar) { Emit(&AChar, 1); }
        void Break() {
            // lbCRLF and any style other than LF or CR get CR LF; lbAsIs never gets here because
            // Emit returns before.
            switch (Style) {
            case TLineBreak::lbLF:
                Out.append('\n');
                break;
            case TLineBreak::lbCR:
                Out.append('\r');
                break;
            default:
                Out.append("\r\n", 2);
                break;
            }
        }

        // The library may split its output anywhere, so State, AfterCR and Pending carry across
        // calls and each case takes only what this chunk holds.
        void write(const void *AData, size_t ASize) override {
            const char *p = static_cast<const char *>(AData);
            const char *const end = p + ASize;
            while (p < end) {
                switch (State) {
                case stText: {
                    // The library escapes "<" in text, so a raw one always opens markup; it is
                    // written at once and the markup kind is decided from the bytes after it.
                    const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
                    if (!lt) {
                        Emit(p, end - p);
                        return;
                    }
                    Emit(p, lt - p + 1);
                    p = lt + 1;
                    State = stMarkupStart;
                    Pending.clear();
                    break;
                }
                case stMarkupStart:
                    // "<!--", "<![CDATA[", "<!DOCTYPE", "<?": copied as they stand; any other is a tag.
                    if (*p == '?' || *p == '!') {
                        Pending.append(*p);
                        Emit(*p++);
                        // "?" alone is a processing instruction or declaration; "!--" is known
                        // after three bytes, "![CDATA[" after eight.
                        if (Pending == "?")
                            Start(QByteArrayLiteral("?>"));
                        else if (Pending.size() >= 3 && Pending.startsWith("!--"))
                            Start(QByteArrayLiteral("-->"));
                        else if (Pending.size() >= 8 && Pending.startsWith("![CDATA["))
                            Start(QByteArrayLiteral("]]>"));
                        continue;
                    }
                    // Bytes after "!" are gathered one at a time until the kind is known; eight
                    // that are neither a comment nor CDATA, such as "!DOCTYPE", are copied up to
                    // the next ">".
                    if (!Pending.isEmpty()) {
                        Pending.append(*p);
                        Emit(*p++);
                        if (Pending.startsWith("!--"))
                            Start(QByteArrayLiteral("-->"));
                        else if (Pending.startsWith("![CDATA["))
                            Start(QByteArrayLiteral("]]>"));
                        else if (Pending.size() >= 8)
                            Start(QByteArrayLiteral(">"));
                        continue;
                    }
                    // Any other first byte opens an ordinary tag; it is left for stTag to read.
                    State = stTag;
                    break;
                case stTag: {
                    const char *q = p;
                    // A quote opens an attribute value and ">" ends the tag; "/>" ends it the same
                    // way.
                    while (q < end && *q != '"' && *q != '>')
                        ++q;
                    if (q == end) {
                        Emit(p, end - p);
                        return;
                    }
                    Emit(p, q - p + 1);
                    State = *q == '"' ? stValue : stText;
                    p = q + 1;
                    break;
                }
                case stValue: {
                    const char *q = p;
                    while (q < end && *q != '"' && *q != '>')
                        ++q;
                    Emit(p, q - p);
                    if (q == end)
                        return;
                    if (*q == '>') {
                        // The only change made inside a value: ">" written as "&gt;".
                        Emit("&gt;", 4);
                    } else {
                        Emit('"');
                        State = stTag;
                    }
                    p = q + 1;
                    break;
                }
                case stSkip: {
                    Emit(*p);
                    // Pending keeps the last bytes seen so an end marker split across calls is
                    // still found.
                    Pending.append(*p++);
                    if (Pending.endsWith(SkipEnd)) {
                        State = stText;
                        Pending.clear();
                    } else if (Pending.size() > 16) {
                        // Only the last 16 bytes are kept, enough for the longest end marker of
                        // three bytes, so a long comment does not grow Pending.
                        Pending.remove(0, Pending.size() - 16);
                    }
                    break;
                }
                }
            }
        }
        void Start(const QByteArray &AEnd) {
            State = stSkip;
            SkipEnd = AEnd;
            Pending.clear();
        }
    } writer;
    writer.Style = AStyle;
    // Room for all text plus 4096 bytes for the markup, so the output is mostly filled without
    // reallocating.
    writer.Out.reserve(qsizetype(TextBytes(ADoc) + 4096));
    ADoc.save(writer, AIndent, AFlags, pugi::encoding_utf8);
    return std::move(writer.Out);
}

bool TDOX_Base::SaveFileSafely(const QString &AFQFilename, const std::function<bool(QIODevice *)> &AWrite) {
    try {
        // Missing folders are created first.
        if (!QDir().mkpath(QFileInfo(AFQFilename).absolutePath()))
            return false;
        // QSaveFile replaces the target only on commit, so a failed write leaves the existing file
        // as it was.
        QSaveFile file(AFQFilename);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (!AWrite(&file)) {
            // A callback that reports failure discards what was written.
            file.cancelWriting();
            return false;
        }
        return file.commit();
    } catch (...) {
        return false;
    }
}

bool TDOX_Base::SaveTo_File(const QString &AFQFilename, const QString &ADocumentName) const {
    return SaveFileSafely(AFQFilename, [&](QIODevice *AFile) { return SaveTo_Stream(AFile, ADocumentName); });
}

bool TDOX_Base::FindRecordNode(const pugi::xml_document &ADoc, const QString &ANodeName, TXmlNode &ANode) {
    // Only the first child with that name under the document element is taken; the root's own name
    // is not checked, so a document under any root name loads.
    const TXmlNode root = ADoc.document_element();
    if (!root)
        return false;
    ANode = root.child(ANodeName.toUtf8().constData());
    return bool(ANode);
}

bool TDOX_Base::LoadFrom_Bytes(const QByteArray &ABytes, QString *AError) {
    // The parser copies the bytes; the caller's array is not touched.
    return ReadDocument(ABytes, nullptr, AError);
}

bool TDOX_Base::LoadFrom_OwnBytes(QByteArray &ABytes, QString *AError) {
    // The parser works in the caller's array, whose bytes are rewritten during parsing.
    return ReadDocument(ABytes, &ABytes, AError);
}

bool TDOX_Base::ReadDocument(const QByteArray &ABytes, QByteArray *AWritable, QString *AError) {
    try {
        // The tree lives only during this call, so ReadFromNode must copy out what it keeps.
        pugi::xml_document doc;
        if (!ParseBytes(doc, ABytes, AError, 0, AWritable))
            return false;
        TXmlNode node;
        if (!FindRecordNode(doc, FNodeName, node))
            return SetError(AError,
                            QCoreApplication::translate("TDOX_Base", "the document holds no \"%1\" record")
                                .arg(FNodeName));
        ReadFromNode(node);
        return true;
    } catch (const std::exception &e) {
        return SetError(AError, QString::fromUtf8(e.what()));
    } catch (...) {
        return SetError(AError, QCoreApplication::translate("TDOX_Base", "Unexpected failure"));
    }
}

bool TDOX_Base::LoadFrom_String(const QByteArray &AStr, QString *AError) {
    return LoadFrom_Bytes(AStr, AError);
}

bool TDOX_Base::LoadFrom_Stream(QIODevice *AStream, QString *AError) {
    if (!AStream)
        return SetError(AError, Text_NoStream());
    // Reads from the stream's current position; the local array is handed on as the parser's own
    // memory.
    QByteArray bytes = AStream->readAll();
    return LoadFrom_OwnBytes(bytes, AError);
}

bool TDOX_Base::OpenForReading(QFile &AFile, QString *AError) {
    // Checked before opening so a missing file gets its own message.
    if (!AFile.exists())
        return SetError(AError,
                        QCoreApplication::translate("TDOX_Base", "File not found: %1").arg(AFile.fileName()));
    if (!AFile.open(QIODevice::ReadOnly))
        return SetError(AError, QCoreApplication::translate("TDOX_Base", "Cannot open %1: %2")
                                    .arg(AFile.fileName(), AFile.errorString()));
    return true;
}

QString TDOX_Base::Text_NoStream() { return QCoreApplication::translate("TDOX_Base", "No stream given"); }

bool TDOX_Base::LoadFrom_File(const QString &AFQFilename, QString *AError) {
    QFile file(AFQFilename);
    if (!OpenForReading(file, AError))
        return false;
    return LoadFrom_Stream(&file, AError);
}

void TDOX_Base::ChildNode_AddAndWrite(TXmlNode ANode, const TDOX_Base *AObj) {
    // Nothing is written when either argument is null.
    if (!ANode || !AObj)
        return;
    AObj->WriteToNode(ANode.append_child(AObj->NodeName().toUtf8().constData()));
}

void TDOX_Base::ChildNode_FindAndRead(TXmlNode ANode, TDOX_Base *AObj) {
    if (!ANode || !AObj)
        return;
    const TXmlNode child = ANode.child(AObj->NodeName().toUtf8().constData());
    // When the child is absent, AObj is left untouched, not even reset.
    if (child)
        AObj->ReadFromNode(child);
}

QString TDOX_Base::XmlToPrettyFormat(const QString &AXmlStr, QString *AError) {
    pugi::xml_document doc;
    const QByteArray bytes = AXmlStr.toUtf8();
    // Comments, processing instructions and the doctype are kept as well; a parse error gives an
    // empty string and the reason in AError.
    if (!ParseBytes(doc, bytes, AError, pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype))
        return {};
    return QString::fromUtf8(
        Serialize(doc, "  ", pugi::format_indent | pugi::format_no_declaration, TLineBreak::lbCRLF));
}

QByteArray TDOX_Base::WholeStream(QIODevice *AStream) {
    if (!AStream)
        return {};
    // The position is put back afterwards, whether or not seeking to the start works; a failed
    // seek gives an empty array.
    const qint64 pos = AStream->pos();
    QByteArray data;
    if (AStream->seek(0))
        data = AStream->readAll();
    AStream->seek(pos);
    return data;
}

bool TDOX_Base::ReadFileBytes(const QString &AFQFilename, QByteArray &AData) {
    QFile file(AFQFilename);
    // An empty name, a missing file or an open failure gives false.
    if (AFQFilename.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // AData changes only on success.
    AData = std::move(data);
    return true;
}

std::string TDOX_Base::ToXmlText(const QString &AValue) {
    for (const QChar ch : AValue) {
        // One forbidden character refuses the whole value, with the value in the message;
        // otherwise the result is UTF-8.
        if (IsForbiddenXmlChar(ch.unicode()))
            throw EXmlWriteError(QStringLiteral("\"%1\" is not a valid text.").arg(AValue).toStdString());
    }
    return AValue.toStdString();
}

QString TDOX_Base::NodeText(TXmlNode ANode) {
    const TXmlNode first = ANode.first_child();
    if (!first)
        return {};
    // The usual single text or CDATA child is converted directly; otherwise the text of every node
    // below ANode is joined in document order, so <a>x<b>y</b>z</a> gives "xyz".
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return CrLfText(QString::fromUtf8(first.value()));
    std::string all;
    for (pugi::xml_node n = first; n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            all += n.value();
        // Depth-first walk within ANode.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // The climb stops at ANode, so the walk never leaves its subtree.
        while (n && n != ANode && !n.next_sibling())
            n = n.parent();
        if (!n || n == ANode)
            break;
        n = n.next_sibling();
    }
    return CrLfText(QString::fromStdString(all));
}

// --- String
TXmlNode TDOX_Base::ChildNode_Write_AsString(TXmlNode ANode, const char *ANodeName, const QString &AValue) {
    // Written trimmed and read back trimmed, so surrounding blanks never survive a round trip.
    return AppendTextChild(ANode, ANodeName, TrimText(AValue));
}
QString TDOX_Base::ChildNode_Read_AsString(TXmlNode ANode, const char *ANodeName, const QString &ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsString(ANode, ANodeName, ADefault, unused);
}
QString TDOX_Base::ChildNode_Read_AsString(TXmlNode ANode, const char *ANodeName, const QString &ADefault,
                                           TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, TrimmedText);
}
void TDOX_Base::Attribute_Write_AsString(TXmlNode ANode, const char *AAttributeName, const QString &AValue) {
    // Attribute strings are written and read without trimming.
    SetAttribute(ANode, AAttributeName, AValue);
}
QString TDOX_Base::Attribute_Read_AsString(TXmlNode ANode, const char *AAttributeName,
                                           const QString &ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, TextAsIs);
}

// --- Boolean
TXmlNode TDOX_Base::ChildNode_Write_AsBoolean(TXmlNode ANode, const char *ANodeName, bool AValue) {
    // Written as "true" or "false"; any other text reads back as false.
    return AppendTextChild(ANode, ANodeName, BoolText(AValue));
}
bool TDOX_Base::ChildNode_Read_AsBoolean(TXmlNode ANode, const char *ANodeName, bool ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsBoolean(ANode, ANodeName, ADefault, unused);
}
bool TDOX_Base::ChildNode_Read_AsBoolean(TXmlNode ANode, const char *ANodeName, bool ADefault,
                                         TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, BoolFromText);
}
void TDOX_Base::Attribute_Write_AsBoolean(TXmlNode ANode, const char *AAttributeName, bool AValue) {
    SetAttribute(ANode, AAttributeName, BoolText(AValue));
}
bool TDOX_Base::Attribute_Read_AsBoolean(TXmlNode ANode, const char *AAttributeName, bool ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, BoolFromText);
}

// --- Integer
TXmlNode TDOX_Base::ChildNode_Write_AsInteger(TXmlNode ANode, const char *ANodeName, qint32 AValue) {
    // Plain decimal digits with an optional minus, the only form IntFromText accepts back.
    return AppendTextChild(ANode, ANodeName, QString::number(AValue));
}
qint32 TDOX_Base::ChildNode_Read_AsInteger(TXmlNode ANode, const char *ANodeName, qint32 ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsInteger(ANode, ANodeName, ADefault, unused);
}
qint32 TDOX_Base::ChildNode_Read_AsInteger(TXmlNode ANode, const char *ANodeName, qint32 ADefault,
                                           TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, IntFromText);
}
void TDOX_Base::Attribute_Write_AsInteger(TXmlNode ANode, const char *AAttributeName, qint32 AValue) {
    SetAttribute(ANode, AAttributeName, QString::number(AValue));
}
qint32 TDOX_Base::Attribute_Read_AsInteger(TXmlNode ANode, const char *AAttributeName, qint32 ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, IntFromText);
}

// --- Double
TXmlNode TDOX_Base::ChildNode_Write_AsDouble(TXmlNode ANode, const char *ANodeName, double AValue) {
    // Written with "." and 15 significant digits whatever the region.
    return AppendTextChild(ANode, ANodeName, DoubleText(AValue));
}
double TDOX_Base::ChildNode_Read_AsDouble(TXmlNode ANode, const char *ANodeName, double ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsDouble(ANode, ANodeName, ADefault, unused);
}
double TDOX_Base::ChildNode_Read_AsDouble(TXmlNode ANode, const char *ANodeName, double ADefault,
                                          TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, DoubleFromText);
}
void TDOX_Base::Attribute_Write_AsDouble(TXmlNode ANode, const char *AAttributeName, double AValue) {
    SetAttribute(ANode, AAttributeName, DoubleText(AValue));
}
double TDOX_Base::Attribute_Read_AsDouble(TXmlNode ANode, const char *AAttributeName, double ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, DoubleFromText);
}

// --- Date and time
TXmlNode TDOX_Base::ChildNode_Write_AsDateTime(TXmlNode ANode, const char *ANodeName, TDateTime AValue) {
    // Text form and parsing come from TDateTimeTool; the read receives the default to fall back
    // on.
    return AppendTextChild(ANode, ANodeName, TDateTimeTool::DateTime_ToString(AValue));
}
TDateTime TDOX_Base::ChildNode_Read_AsDateTime(TXmlNode ANode, const char *ANodeName, TDateTime ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsDateTime(ANode, ANodeName, ADefault, unused);
}
TDateTime TDOX_Base::ChildNode_Read_AsDateTime(TXmlNode ANode, const char *ANodeName, TDateTime ADefault,
                                               TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, TDateTimeTool::DateTime_FromString);
}
void TDOX_Base::Attribute_Write_AsDateTime(TXmlNode ANode, const char *AAttributeName, TDateTime AValue) {
    SetAttribute(ANode, AAttributeName, TDateTimeTool::DateTime_ToString(AValue));
}
TDateTime TDOX_Base::Attribute_Read_AsDateTime(TXmlNode ANode, const char *AAttributeName,
                                               TDateTime ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, TDateTimeTool::DateTime_FromString);
}
TXmlNode TDOX_Base::ChildNode_Write_AsDateTimeZ(TXmlNode ANode, const char *ANodeName, TDateTime AValue) {
    // The Z form goes through TDateTimeTool's Z conversions, so values must be read back with the
    // Z reader.
    return AppendTextChild(ANode, ANodeName, TDateTimeTool::DateTimeZ_ToString(AValue));
}
TDateTime TDOX_Base::ChildNode_Read_AsDateTimeZ(TXmlNode ANode, const char *ANodeName, TDateTime ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsDateTimeZ(ANode, ANodeName, ADefault, unused);
}
TDateTime TDOX_Base::ChildNode_Read_AsDateTimeZ(TXmlNode ANode, const char *ANodeName, TDateTime ADefault,
                                                TXmlNode &ANewNode) {
    return ReadChild(ANode, ANodeName, ADefault, &ANewNode, TDateTimeTool::DateTimeZ_FromString);
}
void TDOX_Base::Attribute_Write_AsDateTimeZ(TXmlNode ANode, const char *AAttributeName, TDateTime AValue) {
    SetAttribute(ANode, AAttributeName, TDateTimeTool::DateTimeZ_ToString(AValue));
}
TDateTime TDOX_Base::Attribute_Read_AsDateTimeZ(TXmlNode ANode, const char *AAttributeName,
                                                TDateTime ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, TDateTimeTool::DateTimeZ_FromString);
}
void TDOX_Base::Attribute_Write_AsDate(TXmlNode ANode, const char *AAttributeName, TDateTime AValue) {
    // Only the date part's text form is written, through TDateTimeTool.
    SetAttribute(ANode, AAttributeName, TDateTimeTool::Date_ToString(AValue));
}
TDateTime TDOX_Base::Attribute_Read_AsDate(TXmlNode ANode, const char *AAttributeName, TDateTime ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, TDateTimeTool::Date_FromString);
}
void TDOX_Base::Attribute_Write_AsTime(TXmlNode ANode, const char *AAttributeName, TDateTime AValue) {
    // Only the time part's text form is written, through TDateTimeTool.
    SetAttribute(ANode, AAttributeName, TDateTimeTool::Time_ToString(AValue));
}
TDateTime TDOX_Base::Attribute_Read_AsTime(TXmlNode ANode, const char *AAttributeName, TDateTime ADefault) {
    return ReadAttribute(ANode, AAttributeName, ADefault, TDateTimeTool::Time_FromString);
}

// --- Base64
TXmlNode TDOX_Base::AppendBase64Child(TXmlNode ANode, const char *ANodeName, const QByteArray &ABytes) {
    if (!ANode)
        return {};
    // Lines of 76 characters; the writer gives the breaks the document's style as it writes them.
    const QByteArray lines = TBase64::EncodeLines(ABytes, 76, '\n');
    TXmlNode child = ANode.append_child(ANodeName);
    // Empty bytes give an element with no text.
    if (!lines.isEmpty())
        child.append_child(pugi::node_pcdata).set_value(lines.constData());
    return child;
}

bool TDOX_Base::ReadBase64Child(TXmlNode ANode, const char *ANodeName, QByteArray &ABytes) {
    // False for a null node or a missing child, leaving ABytes as it was.
    if (!ANode)
        return false;
    const TXmlNode child = ANode.child(ANodeName);
    if (!child)
        return false;
    // Base64 text is ASCII: decoded from the library's own bytes, without going through 16-bit text. The
    // usual single text node is decoded where it lies.
    const TXmlNode first = child.first_child();
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return TBase64::Decode(first.value(), std::strlen(first.value()), ABytes);
    std::string all;
    // Only direct text and CDATA children are joined, unlike NodeText, which also takes text from
    // nested elements.
    for (TXmlNode n = first; n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            all += n.value();
    }
    return TBase64::Decode(all.data(), all.size(), ABytes);
}

TXmlNode TDOX_Base::ChildNode_Write_AsBase64(TXmlNode ANode, const char *ANodeName, QIODevice *AStream) {
    if (!ANode || !AStream)
        return {};
    // Encodes everything from the stream's current position; a null node or stream appends nothing
    // and returns a null node.
    return AppendBase64Child(ANode, ANodeName, AStream->readAll());
}

bool TDOX_Base::ChildNode_Read_AsBase64(TXmlNode ANode, const char *ANodeName, QIODevice *AStream) {
    QByteArray bytes;
    if (!AStream || !ReadBase64Child(ANode, ANodeName, bytes))
        return false;
    // Succeeds only when every decoded byte is written; empty decoded data writes nothing and
    // counts as success.
    return AStream->write(bytes) == bytes.size();
}
