// Data-object base: value text forms, document structure, encrypted saves and loads.
#include "TestSupport.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDOX_BaseQuenmark.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A small record using every helper kind the program's records use.
class TDO_Sample : public TDOX_BaseQuenmark {
public:
    // The qualified call runs this class's Initialize directly rather than through virtual
    // dispatch, so the sample defaults (Count 7, Name "default") are in place as soon as
    // construction ends.
    TDO_Sample() : TDOX_BaseQuenmark(QStringLiteral("sample_record")) { TDO_Sample::Initialize(); }
    // Delegating to the default constructor first means every field holds its default before
    // Duplicate overwrites it, so a copy never starts from uninitialised members.
    TDO_Sample(const TDO_Sample &AObj) : TDO_Sample() { Duplicate(AObj); }
    // The plain reader below the encrypted loads, which only the record itself can reach.
    bool LoadPlain(const QByteArray &AStr, QString *AError = nullptr) {
        // Qualifying the call selects the base-class reader that takes raw bytes and no start
        // code; the tests use it as the unencrypted parser, next to the encrypted LoadFrom_String
        // overload.
        return TDOX_Base::LoadFrom_String(AStr, AError);
    }

    // The base defaults are set first, then the sample's own; several tests check Count == 7 after
    // a failed load to show that nothing was read.
    void Initialize() override {
        TDOX_BaseQuenmark::Initialize();
        Name = QStringLiteral("default");
        Note.clear();
        Count = 7;
        Flag = false;
        When = {};
        // Written and read back as the text "FF000000", as the expected document bytes further
        // down show.
        Colour = 0xFF000000u;
        Data.clear();
    }
    void Duplicate(const TDOX_Base &AObj) override {
        // Duplicating from itself returns at once, so the object is left exactly as it was; the
        // duplicate test checks this.
        if (&AObj == this)
            return;
        TDOX_BaseQuenmark::Duplicate(AObj);
        // Fields are copied only when the source really is a TDO_Sample; the duplicate test
        // expects a source of another record type to leave this record equal to a freshly built
        // one.
        if (auto o = dynamic_cast<const TDO_Sample *>(&AObj)) {
            Name = o->Name;
            Note = o->Note;
            Count = o->Count;
            Flag = o->Flag;
            When = o->When;
            Colour = o->Colour;
            Data = o->Data;
        }
        // Called after the base copy so the element name stays "sample_record" even when the
        // source was another record type.
        RestoreNodeName();
    }
    // The write order fixes the byte order of the saved document: the name, count, flag and time
    // go into attributes of the record element, in that order, then the note, colour and data as
    // child elements. The expected bytes in attributeGreaterThanEscaped and
    // writtenBytesWithLargeValues depend on this order.
    void WriteToNode(TXmlNode ANode) const override {
        TDOX_BaseQuenmark::WriteToNode(ANode);
        // The base call runs even for a null node; the check only stops the sample's own writes.
        if (!ANode)
            return;
        Attribute_Write_AsString(ANode, "name", Name);
        Attribute_Write_AsInteger(ANode, "count", Count);
        Attribute_Write_AsBoolean(ANode, "flag", Flag);
        Attribute_Write_AsDateTime(ANode, "when_utc", When);
        ChildNode_Write_AsString(ANode, "note", Note);
        ChildNode_Write_AsAlphaColor(ANode, "colour", Colour);
        ChildNode_Write_AsBinary(ANode, "data", Data);
    }
    void ReadFromNode(TXmlNode ANode) override {
        TDOX_BaseQuenmark::ReadFromNode(ANode);
        if (!ANode)
            return;
        // Each read falls back to the field's current value. The load tests expect an absent
        // attribute to yield the Initialize default, not a value set before the load, so these
        // fallbacks must already hold defaults when this runs.
        Name = Attribute_Read_AsString(ANode, "name", Name);
        Count = Attribute_Read_AsInteger(ANode, "count", Count);
        Flag = Attribute_Read_AsBoolean(ANode, "flag", Flag);
        When = Attribute_Read_AsDateTime(ANode, "when_utc", When);
        Note = ChildNode_Read_AsString(ANode, "note", Note);
        Colour = ChildNode_Read_AsAlphaColor(ANode, "colour", Colour);
        // This overload fills Data through a reference; its success result is ignored here.
        ChildNode_Read_AsBinary(ANode, "data", Data);
    }

    // Name is stored as an attribute, so its blanks and control characters survive; Note is stored
    // as element text, which the string reader trims.
    QString Name, Note;
    qint32 Count = 0;
    bool Flag = false;
    // A default-constructed value is written as "1899/12/30 - 12:00:00 AM".
    TDateTime When;
    quint32 Colour = 0;
    QByteArray Data;
};

// A record with another element name and no fields of its own, used to check Duplicate across
// record types.
class TDO_Other : public TDOX_BaseQuenmark {
public:
    TDO_Other() : TDOX_BaseQuenmark(QStringLiteral("other_record")) {}
};

// QCOMPARE returns from this helper on a mismatch, not from the calling test, so the caller keeps
// running after a failed field comparison.
void CompareSamples(const TDO_Sample &A, const TDO_Sample &B) {
    QCOMPARE(A.Name, B.Name);
    QCOMPARE(A.Note, B.Note);
    QCOMPARE(A.Count, B.Count);
    QCOMPARE(A.Flag, B.Flag);
    QCOMPARE(A.When, B.When);
    QCOMPARE(A.Colour, B.Colour);
    QCOMPARE(A.Data, B.Data);
}

// The values are chosen to exercise escaping and trimming: blanks at both ends, &, <, >, a tab,
// quotes and CR LF in the attribute, CR LF and non-ASCII text in the note, a negative count and
// binary data.
TDO_Sample Filled() {
    TDO_Sample s;
    s.Name = QStringLiteral("  Tom & Jerry <b>\t\"quoted\"\r\n");
    s.Note = QStringLiteral("line one\r\nline two ü €");
    s.Count = -42;
    s.Flag = true;
    s.When = TDateTime::Encode(2021, 3, 5, 15, 4, 5);
    s.Colour = 0xFFFF0000u;
    // The explicit length keeps the embedded zero bytes; 10 bytes repeated 30 times gives 300
    // bytes, which is 400 Base64 characters and so several 76-character lines.
    s.Data = QByteArray("\x00\x01\x02binary\xff", 10).repeated(30);
    return s;
}

TXmlNode ParseInto(pugi::xml_document &ADoc, const char *AXml) {
    // The load runs in every build; only the check on its result disappears when Q_ASSERT is
    // compiled out.
    const auto ok = ADoc.load_string(AXml);
    Q_ASSERT(ok);
    return ADoc.document_element();
}

} // namespace

class TestDoxBase : public QObject {
    Q_OBJECT
private slots:
    // The empty start code is the unencrypted case; the other two rows encrypt under different
    // codes.
    void encryptedStreamRoundTrip_data() {
        QTest::addColumn<QString>("startCode");
        QTest::newRow("network") << TzovCryptoTool::NetworkStartCode();
        QTest::newRow("configuration") << TzovCryptoTool::ConfigurationStartCode();
        QTest::newRow("plain") << QString();
    }
    void encryptedStreamRoundTrip() {
        QFETCH(QString, startCode);
        const TDO_Sample source = Filled();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        // The same buffer is written and then read, so it must be opened ReadWrite.
        QVERIFY(source.SaveTo_Stream(&buffer, startCode));
        if (startCode.isEmpty()) {
            // The stream form of an unencrypted record has no byte-order mark and uses "Tavix" as
            // its root, unlike the plain base form checked in plainDocument.
            QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><Tavix>"));
            // Line breaks inside text (the note, the Base64 lines) travel as LF; attributes escape theirs.
            QVERIFY(bytes.contains("line one\nline two"));
            QVERIFY(!bytes.contains('\r'));
        } else
            QVERIFY(bytes.startsWith("QzC1"));
        // The save leaves the position at the end of the buffer, so the read would otherwise see
        // no bytes.
        buffer.seek(0);
        TDO_Sample target;
        QVERIFY(target.LoadFrom_Stream(&buffer, startCode));
        CompareSamples(target, source);
        // An attribute keeps its blanks and control characters; the element text is trimmed.
        QCOMPARE(target.Name, source.Name);
    }

    void stringAndFileRoundTrip() {
        const TDO_Sample source = Filled();
        const QString code = TzovCryptoTool::NetworkStartCode();
        // The encrypted text comes back as a QString beginning with the same "QzC1" marker as the
        // stream form.
        const QString text = source.SaveTo_String(code);
        QVERIFY(text.startsWith(QLatin1String("QzC1")));
        TDO_Sample fromString;
        QVERIFY(fromString.LoadFrom_String(text, code));
        CompareSamples(fromString, source);

        QTemporaryDir dir;
        // The "deep/er" folders do not exist yet, so the save is expected to create them.
        const QString path = dir.filePath(QStringLiteral("deep/er/record.xml"));
        QVERIFY(source.SaveTo_File(path, code));
        TDO_Sample fromFile;
        QVERIFY(fromFile.LoadFrom_File(path, code));
        CompareSamples(fromFile, source);
        QVERIFY(!fromFile.LoadFrom_File(dir.filePath(QStringLiteral("missing.xml")), code));
        // Read under the wrong start code: the parse fails and nothing is read.
        TDO_Sample wrong;
        QVERIFY(!wrong.LoadFrom_File(path, TzovCryptoTool::ConfigurationStartCode()));
        // 7 is the Initialize default, so an unchanged value shows the failed load assigned
        // nothing.
        QCOMPARE(wrong.Count, 7);
    }

    void plainDocument() {
        TDO_Sample s = Filled();
        // The base-class SaveTo_String takes a root name instead of a start code; an empty name
        // gives the root "Configuration", and the result starts with a UTF-8 byte-order mark.
        const QByteArray doc = s.TDOX_Base::SaveTo_String(QString());
        QVERIFY(doc.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"));
        QVERIFY(doc.contains("<Configuration><sample_record "));
        // Line breaks inside text are CR LF in the plain form.
        QVERIFY(doc.contains("line one\r\nline two"));
        TDO_Sample back;
        QVERIFY(back.LoadPlain(doc));
        CompareSamples(back, s);
        // The blanks around the root name are dropped, so " Root " becomes the element <Root>.
        QVERIFY(s.TDOX_Base::SaveTo_String(QStringLiteral(" Root ")).contains("<Root>"));
    }

    void anyRootNameLoads_missingRecordLeavesFields() {
        TDO_Sample s;
        s.Count = 99;
        // Any root name is accepted; only a child element named after the record matters.
        QVERIFY(s.LoadPlain("<Whatever><sample_record count=\"5\"/></Whatever>"));
        QCOMPARE(s.Count, 5);
        QCOMPARE(s.Name, QStringLiteral("default")); // absent attribute -> default, not the old value
        s.Count = 99;
        // Count is set back to 99 so the following failed loads can be seen to leave it untouched.
        // A successful load resets fields to defaults, but a failed one changes nothing.
        QVERIFY(!s.LoadPlain("<Tavix><other/></Tavix>"));
        QVERIFY(!s.LoadPlain("<Tavix><sample_record"));
        QVERIFY(!s.LoadPlain(""));
        QCOMPARE(s.Count, 99);
    }

    void stringHelpers() {
        pugi::xml_document doc;
        // The nodes cover, in order: padded text in an attribute and in an element, mixed content,
        // and an empty element.
        TXmlNode n = ParseInto(doc, "<r a=\"  Ann  \"><s>  Ann  </s><m>a<x>b</x>c</m><e/></r>");
        QCOMPARE(TDOX_Base::ChildNode_Read_AsString(n, "s", QStringLiteral("d")), QStringLiteral("Ann"));
        QCOMPARE(TDOX_Base::Attribute_Read_AsString(n, "a", QStringLiteral("d")), QStringLiteral("  Ann  "));
        // The text of mixed content is joined from every text piece, nested ones included, so
        // "a<x>b</x>c" reads as "abc".
        QCOMPARE(TDOX_Base::ChildNode_Read_AsString(n, "m", QString()), QStringLiteral("abc"));
        // An element that exists but is empty yields an empty string, not the fallback; the
        // fallback is used only when the element is missing.
        QCOMPARE(TDOX_Base::ChildNode_Read_AsString(n, "e", QStringLiteral("d")), QString());
        // Element names are matched case-sensitively, so "S" does not find "s".
        QCOMPARE(TDOX_Base::ChildNode_Read_AsString(n, "S", QStringLiteral("d")), QStringLiteral("d"));
        TXmlNode found;
        // This overload also hands back the element it read through the last argument.
        TDOX_Base::ChildNode_Read_AsString(n, "s", QString(), found);
        QVERIFY(found && QString::fromUtf8(found.name()) == QLatin1String("s"));
        // A missing node writes nothing and reads defaults.
        QVERIFY(!TDOX_Base::ChildNode_Write_AsString(TXmlNode(), "x", QStringLiteral("v")));
        QCOMPARE(TDOX_Base::Attribute_Read_AsInteger(TXmlNode(), "x", 3), 3);
    }

    // Any text that is rejected yields the fallback: false for the boolean, and 5 for the integer.
    void booleanAndInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<int>("integer");
        // Only "true" in any letter case reads as true; "1", "yes" and " true" with a blank all
        // read as false.
        QTest::newRow("true") << "true" << true << 5;
        QTest::newRow("TrUe") << "TrUe" << true << 5;
        QTest::newRow("one") << "1" << false << 1;
        QTest::newRow("yes") << "yes" << false << 5;
        QTest::newRow("blank true") << " true" << false << 5;
        QTest::newRow("negative") << "-17" << false << -17;
        // 2147483648 is one above the qint32 maximum, so it is rejected and gives 5, while
        // 2147483647 is accepted.
        QTest::newRow("overflow") << "2147483648" << false << 5;
        QTest::newRow("max") << "2147483647" << false << 2147483647;
        // Only what the writer produces reads as a number.
        QTest::newRow("leading blank") << " 5" << false << 5;
        QTest::newRow("trailing blank") << "6 " << false << 5;
        QTest::newRow("plus sign") << "+6" << false << 5;
        QTest::newRow("minus alone") << "-" << false << 5;
        QTest::newRow("empty") << "" << false << 5;
        // Leading zeros are accepted, so "007" reads as 7.
        QTest::newRow("leading zeros") << "007" << false << 7;
    }
    void booleanAndInteger() {
        QFETCH(QString, text);
        QFETCH(bool, boolean);
        QFETCH(int, integer);
        pugi::xml_document doc;
        TXmlNode n = doc.append_child("r");
        n.append_attribute("v") = text.toUtf8().constData();
        QCOMPARE(TDOX_Base::Attribute_Read_AsBoolean(n, "v", false), boolean);
        QCOMPARE(TDOX_Base::Attribute_Read_AsInteger(n, "v", 5), integer);
        // A missing attribute returns the fallback that was passed, here true, not false.
        QCOMPARE(TDOX_Base::Attribute_Read_AsBoolean(n, "absent", true), true);
    }

    void colours() {
        pugi::xml_document doc;
        TXmlNode n = doc.append_child("r");
        // The colour is written as eight uppercase hex digits, alpha first, as the string read
        // below shows.
        TDOX_BaseQuenmark::ChildNode_Write_AsAlphaColor(n, "c", 0xFFFF0000u);
        QCOMPARE(TDOX_Base::ChildNode_Read_AsString(n, "c", QString()), QStringLiteral("FFFF0000"));
        n.append_attribute("t") = "xFFFF0000y";
        // The attribute reader is expected to find the hex digits inside surrounding letters, so
        // "xFFFF0000y" reads as 0xFFFF0000.
        QCOMPARE(TDOX_BaseQuenmark::Attribute_Read_AsAlphaColor(n, "t", 1), 0xFFFF0000u);
        n.append_attribute("bad") = "no colour";
        // Text holding no colour gives the fallback 1.
        QCOMPARE(TDOX_BaseQuenmark::Attribute_Read_AsAlphaColor(n, "bad", 1), 1u);
    }

    void binary() {
        pugi::xml_document doc;
        TXmlNode n = doc.append_child("r");
        QByteArray empty;
        QBuffer emptyStream(&empty);
        emptyStream.open(QIODevice::ReadWrite);
        TDOX_BaseQuenmark::ChildNode_Write_AsBinary(n, "e", &emptyStream);
        QBuffer back;
        back.open(QIODevice::ReadWrite);
        // Putting "old" into the target first (size 3, position 3) shows that the read replaces
        // the content and rewinds, rather than appending.
        back.write("old");
        QVERIFY(TDOX_BaseQuenmark::ChildNode_Read_AsBinary(n, "e", &back));
        QCOMPARE(back.size(), 0);
        QCOMPARE(back.pos(), 0);

        // Long data comes out in lines of 76 characters and the stream position survives the write.
        QByteArray data(200, 'z');
        QBuffer stream(&data);
        stream.open(QIODevice::ReadWrite);
        // The position is moved before the write; all 200 bytes still come back below, so the
        // whole stream is encoded and only its position is restored.
        stream.seek(50);
        TDOX_BaseQuenmark::ChildNode_Write_AsBinary(n, "d", &stream);
        QCOMPARE(stream.pos(), 50);
        // The element holds the lines with bare breaks; a saved document writes them in its own style.
        const QString text = QString::fromUtf8(n.child("d").child_value());
        QCOMPARE(text.indexOf(QLatin1Char('\n')), 76);
        QCOMPARE(text.split(QLatin1Char('\n')).size(), 4);
        QByteArray bytes;
        QVERIFY(TDOX_BaseQuenmark::ChildNode_Read_AsBinary(n, "d", bytes));
        QCOMPARE(bytes, data);
        // "*" is not a Base64 character, so decoding fails and the read returns false.
        n.append_child("bad").text() = "not*base64";
        QVERIFY(!TDOX_BaseQuenmark::ChildNode_Read_AsBinary(n, "bad", bytes));
        QVERIFY(!TDOX_BaseQuenmark::ChildNode_Read_AsBinary(n, "missing", bytes));
    }

    void invalidCharacterFailsTheSave() {
        TDO_Sample s;
        // A vertical tab is not a character XML 1.0 allows in text, so the document cannot be
        // written.
        s.Note = QStringLiteral("bad\x0Btext");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!s.SaveTo_Stream(&buffer, TzovCryptoTool::NetworkStartCode()));
        // Nothing reaches the device, so the whole document is built before any byte is written.
        QCOMPARE(bytes.size(), 0);
        QVERIFY(s.SaveTo_String(TzovCryptoTool::NetworkStartCode()).isEmpty());
        try {
            // DocumentBytes throws rather than returning a result; the message quotes the
            // offending text.
            s.DocumentBytes();
            QFAIL("expected a refusal");
        } catch (const EXmlWriteError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("\"bad\x0Btext\" is not a valid text."));
        }
        s.Note = QStringLiteral("badtext");
        // Once the bad character is gone, the same write-only buffer, still empty at position 0,
        // accepts the save.
        QVERIFY(s.SaveTo_Stream(&buffer, TzovCryptoTool::NetworkStartCode()));
    }

    void failingDeviceAndExistingFileKept() {
        const TDO_Sample s = Filled();
        TFailingDevice device(40);
        // A device that fails during writing must make the save return false.
        QVERIFY(!s.SaveTo_Stream(&device, TzovCryptoTool::NetworkStartCode()));
        QVERIFY(!s.SaveTo_Stream(nullptr, QString()));

        // A save that fails leaves the previous file as it was.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.xml"));
        QVERIFY(s.SaveTo_File(path, TzovCryptoTool::NetworkStartCode()));
        TDO_Sample bad = s;
        // The literal is split so that "b" is not taken into the \x01 hex escape, which would make
        // a different character.
        bad.Note = QStringLiteral("a\x01"
                                  "b");
        QVERIFY(!bad.SaveTo_File(path, TzovCryptoTool::NetworkStartCode()));
        TDO_Sample back;
        // The previous file still loads with its old content, so a failed save does not truncate
        // or replace the existing file.
        QVERIFY(back.LoadFrom_File(path, TzovCryptoTool::NetworkStartCode()));
        CompareSamples(back, s);
    }

    void duplicate() {
        const TDO_Sample s = Filled();
        // Goes through the copy constructor, which builds the defaults and then calls Duplicate.
        TDO_Sample copy(s);
        CompareSamples(copy, s);
        TDO_Sample fromOther = s;
        TDO_Other other;
        // TDO_Other is not a TDO_Sample, so no sample fields are copied; the comparison below
        // expects a record equal to a fresh one.
        fromOther.Duplicate(other);
        CompareSamples(fromOther, TDO_Sample());
        QCOMPARE(fromOther.NodeName(), QStringLiteral("sample_record"));
        // Duplicating from itself must not change any field.
        copy.Duplicate(copy);
        CompareSamples(copy, s);
    }

    void lineBreaksReadAsCrLf() {
        TDO_Sample s;
        // A bare LF, a bare CR and CR LF are all read back as CR LF.
        QVERIFY(s.LoadPlain("<T><sample_record><note>a\nb\rc\r\nd</note></sample_record></T>"));
        QCOMPARE(s.Note, QStringLiteral("a\r\nb\r\nc\r\nd"));
    }

    // The text is UTF-8 whatever encoding the declaration names; a byte-order mark is not part of it.
    void readAsUtf8_data() {
        QTest::addColumn<QByteArray>("prolog");
        QTest::newRow("no declaration") << QByteArray();
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("utf-8 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        QTest::newRow("latin-1 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        QTest::newRow("latin1 declared") << QByteArray("<?xml version='1.0' encoding='latin1'?>");
    }
    // The same UTF-8 bytes are read through the plain parser, through the unencrypted stream
    // loader and, where the prolog allows, through the string loader and the pretty formatter.
    void readAsUtf8() {
        QFETCH(QByteArray, prolog);
        const QString note = QStringLiteral("\u00e9t\u00e9 \u20ac");
        const QByteArray doc =
            prolog + "<T><sample_record><note>" + note.toUtf8() + "</note></sample_record></T>";
        TDO_Sample plain;
        QVERIFY(plain.LoadPlain(doc));
        QCOMPARE(plain.Note, note);
        QByteArray bytes = doc;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TDO_Sample fromStream;
        QVERIFY(fromStream.LoadFrom_Stream(&stream, QString()));
        QCOMPARE(fromStream.Note, note);
        // The checks that build a QString from the bytes run only for rows without the byte-order
        // mark.
        if (!prolog.startsWith('\xEF')) {
            TDO_Sample fromText;
            QVERIFY(fromText.LoadFrom_String(QString::fromUtf8(doc), QString()));
            QCOMPARE(fromText.Note, note);
            QVERIFY(TDOX_Base::XmlToPrettyFormat(QString::fromUtf8(doc)).contains(note));
        }
    }

    // Every child reader can hand back the element it read, and clears it when there is none.
    void childReadersReportTheirNode() {
        pugi::xml_document doc;
        TXmlNode n = ParseInto(doc, "<r><v>FF102030</v></r>");
        using TRead = std::function<void(const char *, TXmlNode &)>;
        // The lambdas capture n by reference, so every reader looks at the same parsed <r>
        // element.
        const QList<QPair<const char *, TRead>> readers = {
            {"String", [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsString(n, A, {}, F); }},
            {"Boolean",
             [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsBoolean(n, A, false, F); }},
            {"Integer", [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsInteger(n, A, 0, F); }},
            {"LongInt", [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsLongInt(n, A, 0, F); }},
            {"Single", [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsSingle(n, A, 0, F); }},
            {"Double", [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsDouble(n, A, 0, F); }},
            {"DateTime",
             [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsDateTime(n, A, {}, F); }},
            {"DateTimeZ",
             [&](const char *A, TXmlNode &F) { TDOX_Base::ChildNode_Read_AsDateTimeZ(n, A, {}, F); }},
            {"Color",
             [&](const char *A, TXmlNode &F) { TDOX_BaseQuenmark::ChildNode_Read_AsColor(n, A, 0, F); }},
            {"AlphaColor",
             [&](const char *A, TXmlNode &F) { TDOX_BaseQuenmark::ChildNode_Read_AsAlphaColor(n, A, 0, F); }},
        };
        for (const auto &[kind, read] : readers) {
            TXmlNode found;
            // The element is handed back even when its text does not suit the kind, since
            // "FF102030" is neither a boolean nor a date.
            read("v", found);
            QVERIFY2(found == n.child("v"), kind);
            // The same found variable still holds the element from the previous call, so this
            // checks that a missing element clears it.
            read("absent", found);
            QVERIFY2(!found, kind);
        }
        TXmlNode found;
        // Read as a child element, the same text gives 0xFF102030.
        QCOMPARE(TDOX_BaseQuenmark::ChildNode_Read_AsAlphaColor(n, "v", 1, found), 0xFF102030u);
        QCOMPARE(TDOX_BaseQuenmark::ChildNode_Read_AsColor(n, "absent", 7, found), 7u);
    }

    void prettyFormat() {
        const QString pretty = TDOX_Base::XmlToPrettyFormat(QStringLiteral("<a><b x=\"1\"><c>t</c></b></a>"));
        // Output is indented by two spaces per level, with CR LF after every line, the last one
        // included.
        QCOMPARE(pretty, QStringLiteral("<a>\r\n  <b x=\"1\">\r\n    <c>t</c>\r\n  </b>\r\n</a>\r\n"));
        QString error;
        // In "<a><b></a>" the closing tag's name starts at offset 8, where the mismatch is
        // reported.
        QVERIFY(TDOX_Base::XmlToPrettyFormat(QStringLiteral("<a><b></a>"), &error).isEmpty());
        QVERIFY2(error.startsWith(QLatin1String("XML parse error: ")) &&
                     error.endsWith(QLatin1String(" at offset 8")),
                 qPrintable(error));
        // Comments are part of what a person wants to see.
        QCOMPARE(TDOX_Base::XmlToPrettyFormat(QStringLiteral("<a><!-- note --><b/></a>")),
                 QStringLiteral("<a>\r\n  <!-- note -->\r\n  <b />\r\n</a>\r\n"));
    }

    // A document nested deeper than any record is refused by every reader, with the reason.
    void nestingDepthCap_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        // The expected reason below hard-codes 64, so this test assumes MaxNestingDepth equals 64.
        QTest::newRow("at the cap") << TDOX_Base::MaxNestingDepth << true;
        QTest::newRow("one over") << TDOX_Base::MaxNestingDepth + 1 << false;
        QTest::newRow("10000") << 10000 << false;
    }
    void nestingDepthCap() {
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        // Root and record take two levels; the rest is nested inside the record.
        QByteArray xml = "<Tavix><sample_record count=\"3\">";
        // Both loops start at 2 because the root and the record already count as two levels; depth
        // 64 adds 62 levels of <n>.
        for (int i = 2; i < depth; ++i)
            xml += "<n>";
        for (int i = 2; i < depth; ++i)
            xml += "</n>";
        xml += "</sample_record></Tavix>";
        const QString reason = QStringLiteral("the document is nested deeper than 64 levels");
        QString error;
        TDO_Sample plain;
        QCOMPARE(plain.LoadPlain(xml, &error), accepted);
        QCOMPARE(error, accepted ? QString() : reason);
        // 3 comes from the record's count attribute; 7 is the default and shows that a refused
        // document assigns nothing.
        QCOMPARE(plain.Count, accepted ? 3 : 7);

        QByteArray box;
        QBuffer source(&xml), dest(&box);
        source.open(QIODevice::ReadOnly);
        dest.open(QIODevice::WriteOnly);
        // The raw XML is encrypted straight through the stream tool, so the encrypted loader sees
        // exactly the same nesting.
        QVERIFY(TzovCryptoStreamTool::Encrypt(&source, &dest, TzovCryptoTool::NetworkStartCode()));
        dest.close();
        TDO_Sample encrypted;
        error.clear();
        QBuffer boxStream(&box);
        boxStream.open(QIODevice::ReadOnly);
        QCOMPARE(encrypted.LoadFrom_Stream(&boxStream, TzovCryptoTool::NetworkStartCode(), &error), accepted);
        QCOMPARE(error, accepted ? QString() : reason);
        error.clear();
        // The pretty formatter refuses the same depth and reports the same reason.
        QCOMPARE(TDOX_Base::XmlToPrettyFormat(QString::fromUtf8(xml), &error).isEmpty(), !accepted);
        QCOMPARE(error, accepted ? QString() : reason);
    }

    // Loads stay false and never throw, and say why when asked.
    void loadFailureReasons() {
        const QString net = TzovCryptoTool::NetworkStartCode();
        // The encrypted text is turned back into the bytes a stream would hold.
        const QByteArray good = Filled().SaveTo_String(net).toLatin1();
        QByteArray badPad = good;
        // Byte 6 is overwritten with 17, and the expected reason names that value.
        badPad[6] = char(17);
        QTemporaryDir dir;
        const struct {
            QByteArray Bytes;
            QString StartCode;
            QString Reason;
        } cases[] = {
            {badPad, net, QStringLiteral("Invalid pad count 17")},
            {QByteArray("<?xml version=\"1.0\"?><Tavix/>"), net,
             QStringLiteral("Unknown stream format (missing QzC1)")},
            {good, TzovCryptoTool::ConfigurationStartCode(), QString()}, // either reason of a wrong key
            {QByteArray("<Tavix><sample_record"), QString(),
             QStringLiteral(
                 "not a Tavix document (XML parse error: Error parsing start element tag at offset 20)")},
            {QByteArray("<Tavix><other/></Tavix>"), QString(),
             QStringLiteral("the document holds no \"sample_record\" record")},
        };
        for (const auto &c : cases) {
            QByteArray bytes = c.Bytes;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            TDO_Sample s;
            QString error;
            QVERIFY(!s.LoadFrom_Stream(&stream, c.StartCode, &error));
            // An empty expected reason means only the prefix of the message is checked.
            if (c.Reason.isEmpty())
                QVERIFY2(error.startsWith(QLatin1String("Wrong start code or damaged file")) ||
                             error.startsWith(QLatin1String("not a Tavix document (")),
                         qPrintable(error));
            else
                QCOMPARE(error, c.Reason);
            // Every failed load leaves the Initialize defaults in place.
            QCOMPARE(s.Count, 7);
        }
        TDO_Sample s;
        QString error;
        QVERIFY(!s.LoadFrom_File(dir.filePath(QStringLiteral("missing.xml")), net, &error));
        // The reason ends with the full path that was asked for.
        QCOMPARE(error, QStringLiteral("File not found: ") + dir.filePath(QStringLiteral("missing.xml")));
    }

    // ">" inside attribute values is written as "&gt;"; every other byte stays as the library writes it.
    void attributeGreaterThanEscaped() {
        TDO_Sample s;
        s.Name = QStringLiteral("a>b \"c\" <d> & e>");
        s.Note = QStringLiteral("x > y <!-- not a comment -->");
        // DocumentBytes yields the inner document of the encrypted form: no byte-order mark and a
        // "Tavix" root.
        const QByteArray doc = s.DocumentBytes();
        // In element text, > and < are escaped as well, so "<!--" inside the note stays text and
        // does not start a comment.
        QCOMPARE(doc, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
                                 "<Tavix><sample_record name=\"a&gt;b &quot;c&quot; &lt;d&gt; &amp; e&gt;\" "
                                 "count=\"7\" flag=\"false\" when_utc=\"1899/12/30 - 12:00:00 AM\">"
                                 "<note>x &gt; y &lt;!-- not a comment --&gt;</note><colour>FF000000</colour>"
                                 "<data/></sample_record></Tavix>"));
        TDO_Sample back;
        QVERIFY(back.LoadFrom_String(QString::fromUtf8(doc), QString()));
        QCOMPARE(back.Name, s.Name);
        QCOMPARE(back.Note, s.Note);
        // The plain form and the pretty form escape it too.
        QVERIFY(s.TDOX_Base::SaveTo_String(QString()).contains(
            "name=\"a&gt;b &quot;c&quot; &lt;d&gt; &amp; e&gt;\""));
        QVERIFY(TDOX_Base::XmlToPrettyFormat(QString::fromUtf8(doc)).contains(QLatin1String("a&gt;b")));
    }

    // Large values are written as before, byte for byte: text breaks of every kind (CR LF split across the
    // library's output pieces among them) and Base64 lines in the document's own style, in the encrypted
    // record's form (LF) and the plain form (CR LF).
    void writtenBytesWithLargeValues_data() {
        QTest::addColumn<bool>("plain");
        QTest::newRow("record (LF)") << false;
        QTest::newRow("plain (CR LF)") << true;
    }
    void writtenBytesWithLargeValues() {
        QFETCH(bool, plain);
        TDO_Sample s;
        QString note;
        // Each piece mixes CR LF, a blank line, a bare CR and a bare LF. A varying run of 0 to 6
        // dots shifts where the breaks fall, until the note holds at least 60000 characters.
        for (int i = 0; note.size() < 60000; ++i)
            note += QStringLiteral("w%1\r\n\r\nx\ry\nz\r\n").arg(i) + QString(i % 7, QLatin1Char('.'));
        note += QStringLiteral("end");
        s.Note = note;
        s.Data = QByteArray(70000, Qt::Uninitialized);
        for (qsizetype i = 0; i < s.Data.size(); ++i)
            s.Data[i] = char(i * 7 + i / 251);
        const QByteArray brk = plain ? "\r\n" : "\n";
        QByteArray noteText = note.toUtf8();
        // CR LF must be replaced before a bare CR; otherwise each CR LF would turn into two
        // breaks.
        noteText.replace("\r\n", "\n").replace('\r', '\n').replace("\n", brk);
        const QByteArray base64 = s.Data.toBase64();
        QByteArray lines;
        // 70000 bytes give 93336 Base64 characters, which makes 1228 full lines of 76 and a last
        // line of 8. Breaks go only between lines.
        for (qsizetype i = 0; i < base64.size(); i += 76)
            lines += (i ? brk : QByteArray()) + base64.mid(i, 76);
        const QByteArray expected = (plain ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                                    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>" +
                                    (plain ? "<Configuration>" : "<Tavix>") +
                                    "<sample_record name=\"default\" count=\"7\" flag=\"false\" "
                                    "when_utc=\"1899/12/30 - 12:00:00 AM\">"
                                    "<note>" +
                                    noteText + "</note><colour>FF000000</colour><data>" + lines +
                                    "</data></sample_record>" + (plain ? "</Configuration>" : "</Tavix>");
        const QByteArray written = plain ? s.TDOX_Base::SaveTo_String(QString()) : s.DocumentBytes();
        // Comparing sizes first gives a readable message when the lengths differ; the full
        // comparison follows.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
        TDO_Sample back;
        QVERIFY(plain ? back.LoadPlain(written)
                      : back.LoadFrom_String(QString::fromUtf8(written), QString()));
        QCOMPARE(back.Data, s.Data);
        QCOMPARE(back.Note,
                 QString::fromUtf8(QByteArray(noteText).replace("\r\n", "\n").replace("\n", "\r\n")));
    }

    // Reading into a buffer opened with Truncate must not wipe what was just read.
    void binaryIntoTruncatingBuffer() {
        pugi::xml_document doc;
        TXmlNode n = doc.append_child("r");
        // This overload writes the bytes of a QByteArray directly, without a stream.
        TDOX_BaseQuenmark::ChildNode_Write_AsBinary(n, "d", QByteArray("payload"));
        QBuffer stream;
        // A QBuffer built without an array uses its own internal one.
        QVERIFY(stream.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(TDOX_BaseQuenmark::ChildNode_Read_AsBinary(n, "d", &stream));
        QCOMPARE(stream.data(), QByteArray("payload"));
        // The content survives and the position is rewound to 0, ready for reading.
        QCOMPARE(stream.pos(), 0);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDoxBase)
#include "tst_dox_base.moc"
