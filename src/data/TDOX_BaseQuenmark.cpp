/*
 * Turns a record into its XML document bytes and back, optionally running them through
 * TzovCryptoStreamTool under a start code, and adds static helpers that store colours as hex text
 * and binary data as Base64. Saves go from DocumentBytes through Encrypt, when a start code is
 * given, to a device or string. Loads go from a device or string through Decrypt to ReadDecrypted,
 * which hands the plain bytes to LoadFrom_OwnBytes and rewords parse failures. File loads read
 * everything into memory and reuse the stream load. Only the string save and load also skip
 * encryption when the start code fails Resolves, and they carry cipher bytes as Latin-1
 * characters.
 */
#include "TDOX_BaseQuenmark.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "util/TColorTool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

namespace {
// Checks the start code after trimming and upper-casing it, so "ab12 " and "AB12" get the same
// verdict; only the string save and load consult it, and they fall back to plain text when it
// fails.
bool Resolves(const QString &AStartCode) {
    return TzovCryptoTool::IsValid_StartCode(AStartCode.trimmed().toUpper());
}
} // namespace

// Builds a fresh pugixml document from the record under the root name given here, then serializes
// it without indentation (format_raw).
QByteArray TDOX_BaseQuenmark::DocumentBytes() const {
    pugi::xml_document doc;
    BuildDocument(doc, QStringLiteral("Tavix"));
    // The writer's own defaults: line breaks inside text as LF (the reader turns them back into CR LF).
    return Serialize(doc, "", pugi::format_raw, TLineBreak::lbLF);
}

bool TDOX_BaseQuenmark::SaveTo_Stream(QIODevice *AStream, const QString &AStartCode) const {
    if (!AStream)
        return false;
    try {
        QByteArray bytes = DocumentBytes();
        // An empty start code writes the document unencrypted; success means every byte was
        // written, so a short write returns false.
        if (AStartCode.isEmpty())
            return AStream->write(bytes) == bytes.size();
        // The document bytes are wrapped in a read-only in-memory device because Encrypt reads
        // from a device rather than from an array.
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        return TzovCryptoStreamTool::Encrypt(&source, AStream, AStartCode);
    } catch (...) {
        return false;
    }
}

bool TDOX_BaseQuenmark::SaveTo_File(const QString &AFQFilename, const QString &AStartCode) const {
    // SaveFileSafely gets the stream save as a callback and supplies the file device; its result
    // is returned as is.
    return SaveFileSafely(AFQFilename, [&](QIODevice *AFile) { return SaveTo_Stream(AFile, AStartCode); });
}

QString TDOX_BaseQuenmark::SaveTo_String(const QString &AStartCode) const {
    try {
        QByteArray bytes = DocumentBytes();
        // Plain UTF-8 text comes back both for an empty start code and for one that Resolves
        // rejects, so a rejected code yields an unencrypted document rather than an error.
        if (AStartCode.isEmpty() || !Resolves(AStartCode))
            return QString::fromUtf8(bytes);
        // Container bytes travel one per character.
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QByteArray cipher;
        QBuffer dest(&cipher);
        dest.open(QIODevice::WriteOnly);
        // An encryption failure gives an empty string, the same as an exception.
        if (!TzovCryptoStreamTool::Encrypt(&source, &dest, AStartCode))
            return {};
        // Latin-1 maps each byte 0–255 to the character with that code, so the toLatin1 in
        // LoadFrom_String restores the exact bytes; byte 0xE9 becomes U+00E9 and back.
        return QString::fromLatin1(cipher);
    } catch (...) {
        return {};
    }
}

// Parses already decrypted bytes through LoadFrom_OwnBytes; on failure a reason starting with "XML
// parse error" is wrapped in a translated message, and any other reason is passed through
// unchanged.
bool TDOX_BaseQuenmark::ReadDecrypted(QByteArray &APlain, QString *AError) {
    QString reason;
    if (LoadFrom_OwnBytes(APlain, &reason))
        return true;
    // What came out of the decryption did not parse: most often the wrong start code.
    if (AError)
        *AError =
            reason.startsWith(QLatin1String("XML parse error"))
                ? QCoreApplication::translate("TDOX_BaseQuenmark", "not a Tavix document (%1)").arg(reason)
                : reason;
    return false;
}

bool TDOX_BaseQuenmark::LoadFrom_Stream(QIODevice *AStream, const QString &AStartCode, QString *AError) {
    // A null stream is reported with the base's Text_NoStream message before anything is read.
    if (!AStream) {
        if (AError)
            *AError = Text_NoStream();
        return false;
    }
    try {
        // Without a start code the whole stream is taken as plain document bytes; unlike the
        // string load, there is no Resolves check here.
        if (AStartCode.isEmpty()) {
            QByteArray bytes = AStream->readAll();
            return ReadDecrypted(bytes, AError);
        }
        QByteArray plain;
        QBuffer dest(&plain);
        // Decrypted output collects in an in-memory buffer; Decrypt receives AError, so on its
        // failure this returns without ReadDecrypted touching the message.
        dest.open(QIODevice::ReadWrite);
        if (!TzovCryptoStreamTool::Decrypt(AStream, &dest, AStartCode, AError))
            return false;
        // Closing ends writing; plain already holds the decrypted bytes that ReadDecrypted parses.
        dest.close();
        return ReadDecrypted(plain, AError);
    } catch (const std::exception &e) {
        if (AError)
            *AError = QString::fromUtf8(e.what());
        return false;
    } catch (...) {
        return false;
    }
}

bool TDOX_BaseQuenmark::LoadFrom_File(const QString &AFQFilename, const QString &AStartCode,
                                      QString *AError) {
    QFile file(AFQFilename);
    // A failed open ends the load with false; OpenForReading receives AError for the report.
    if (!OpenForReading(file, AError))
        return false;
    // Read whole, then decrypted in memory: in large runs instead of small reads through the file.
    QByteArray bytes = file.readAll();
    // A read error after a successful open gets the same translated "Cannot open" text, with the
    // file name and Qt's error string.
    if (file.error() != QFileDevice::NoError) {
        if (AError)
            *AError = QCoreApplication::translate("TDOX_Base", "Cannot open %1: %2")
                          .arg(file.fileName(), file.errorString());
        return false;
    }
    // The in-memory bytes go through the stream load, so file loads follow exactly the start-code
    // rules of stream loads.
    QBuffer memory(&bytes);
    memory.open(QIODevice::ReadOnly);
    return LoadFrom_Stream(&memory, AStartCode, AError);
}

bool TDOX_BaseQuenmark::LoadFrom_String(const QString &AStr, const QString &AStartCode, QString *AError) {
    try {
        // Mirrors SaveTo_String: with an empty or rejected start code the string is parsed as
        // UTF-8 plain text.
        if (AStartCode.isEmpty() || !Resolves(AStartCode)) {
            QByteArray bytes = AStr.toUtf8();
            return ReadDecrypted(bytes, AError);
        }
        // Each character is turned back into one byte, undoing the Latin-1 step of SaveTo_String.
        QByteArray cipher = AStr.toLatin1();
        QBuffer source(&cipher);
        source.open(QIODevice::ReadOnly);
        QByteArray plain;
        QBuffer dest(&plain);
        dest.open(QIODevice::ReadWrite);
        if (!TzovCryptoStreamTool::Decrypt(&source, &dest, AStartCode, AError))
            return false;
        dest.close();
        return ReadDecrypted(plain, AError);
    } catch (const std::exception &e) {
        if (AError)
            *AError = QString::fromUtf8(e.what());
        return false;
    } catch (...) {
        return false;
    }
}

// --- Colours
TXmlNode TDOX_BaseQuenmark::ChildNode_Write_AsColor(TXmlNode ANode, const char *ANodeName, quint32 AValue) {
    return ChildNode_Write_AsString(ANode, ANodeName, TColorTool::ToHexString(AValue));
}
// Overload for callers that do not need the found node.
quint32 TDOX_BaseQuenmark::ChildNode_Read_AsColor(TXmlNode ANode, const char *ANodeName, quint32 ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsColor(ANode, ANodeName, ADefault, unused);
}
quint32 TDOX_BaseQuenmark::ChildNode_Read_AsColor(TXmlNode ANode, const char *ANodeName, quint32 ADefault,
                                                  TXmlNode &ANewNode) {
    const QString text = ChildNode_Read_AsString(ANode, ANodeName, QString(), ANewNode);
    // ANewNode is filled by the string read; when it comes back null the element is missing and
    // ADefault is returned without parsing, otherwise the text and ADefault go to FromHexString.
    return ANewNode ? TColorTool::FromHexString(text, ADefault) : ADefault;
}
void TDOX_BaseQuenmark::Attribute_Write_AsColor(TXmlNode ANode, const char *AAttributeName, quint32 AValue) {
    Attribute_Write_AsString(ANode, AAttributeName, TColorTool::ToHexString(AValue));
}
quint32 TDOX_BaseQuenmark::Attribute_Read_AsColor(TXmlNode ANode, const char *AAttributeName,
                                                  quint32 ADefault) {
    // A null node or missing attribute gives ADefault directly, so an absent value never reaches
    // the hex parser.
    if (!ANode || !ANode.attribute(AAttributeName))
        return ADefault;
    return TColorTool::FromHexString(Attribute_Read_AsString(ANode, AAttributeName, QString()), ADefault);
}
TXmlNode TDOX_BaseQuenmark::ChildNode_Write_AsAlphaColor(TXmlNode ANode, const char *ANodeName,
                                                         quint32 AValue) {
    return ChildNode_Write_AsString(ANode, ANodeName, TAlphaColorTool::ToHexString(AValue));
}
quint32 TDOX_BaseQuenmark::ChildNode_Read_AsAlphaColor(TXmlNode ANode, const char *ANodeName,
                                                       quint32 ADefault) {
    TXmlNode unused;
    return ChildNode_Read_AsAlphaColor(ANode, ANodeName, ADefault, unused);
}
quint32 TDOX_BaseQuenmark::ChildNode_Read_AsAlphaColor(TXmlNode ANode, const char *ANodeName,
                                                       quint32 ADefault, TXmlNode &ANewNode) {
    const QString text = ChildNode_Read_AsString(ANode, ANodeName, QString(), ANewNode);
    return ANewNode ? TAlphaColorTool::FromHexString(text, ADefault) : ADefault;
}
void TDOX_BaseQuenmark::Attribute_Write_AsAlphaColor(TXmlNode ANode, const char *AAttributeName,
                                                     quint32 AValue) {
    Attribute_Write_AsString(ANode, AAttributeName, TAlphaColorTool::ToHexString(AValue));
}
quint32 TDOX_BaseQuenmark::Attribute_Read_AsAlphaColor(TXmlNode ANode, const char *AAttributeName,
                                                       quint32 ADefault) {
    if (!ANode || !ANode.attribute(AAttributeName))
        return ADefault;
    return TAlphaColorTool::FromHexString(Attribute_Read_AsString(ANode, AAttributeName, QString()),
                                          ADefault);
}

// --- Binary
TXmlNode TDOX_BaseQuenmark::ChildNode_Write_AsBinary(TXmlNode ANode, const char *ANodeName,
                                                     QBuffer *AStream) {
    // A null node or null stream writes nothing and returns a null node.
    if (!ANode || !AStream)
        return {};
    return AppendBase64Child(ANode, ANodeName, AStream->data());
}
bool TDOX_BaseQuenmark::ChildNode_Read_AsBinary(TXmlNode ANode, const char *ANodeName, QBuffer *AStream) {
    QByteArray bytes;
    // The stream is left untouched when it is null or the element cannot be read.
    if (!AStream || !ReadBase64Child(ANode, ANodeName, bytes))
        return false;
    const bool wasOpen = AStream->isOpen();
    // Reopening with Truncate would wipe the bytes just set.
    const QIODevice::OpenMode mode = AStream->openMode() & ~(QIODevice::Truncate | QIODevice::Append);
    // QBuffer::setData does nothing while the buffer is open, so an open stream is closed first
    // and reopened in its old mode; a closed one is opened ReadWrite.
    if (wasOpen)
        AStream->close();
    AStream->setData(bytes);
    AStream->open(wasOpen ? mode : QIODevice::ReadWrite);
    // Rewinding makes the next read start at the first decoded byte.
    AStream->seek(0);
    return true;
}
TXmlNode TDOX_BaseQuenmark::ChildNode_Write_AsBinary(TXmlNode ANode, const char *ANodeName,
                                                     const QByteArray &AValue) {
    // The array variants skip the device handling and go straight to the Base64 helpers.
    return AppendBase64Child(ANode, ANodeName, AValue);
}
bool TDOX_BaseQuenmark::ChildNode_Read_AsBinary(TXmlNode ANode, const char *ANodeName, QByteArray &AValue) {
    return ReadBase64Child(ANode, ANodeName, AValue);
}
