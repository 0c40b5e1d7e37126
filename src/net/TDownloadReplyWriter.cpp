#include "TDownloadReplyWriter.h"

#include "crypto/TBase64.h"
#include "crypto/THash_SHA256.h"
#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_UploadedFile.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstring>

namespace {
// Base64 text is decoded in runs of this many characters, and the content written in pieces of about this
// many bytes: large enough for few calls, small enough to stay in the cache between decoding and hashing.
constexpr qsizetype TextRun = 48 * 1024;
constexpr qsizetype OutRun = 256 * 1024;

bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 0x20; }

} // namespace

TDownloadReplyWriter::TDownloadReplyWriter(QIODevice *ATarget)
    : FTarget(ATarget), FHash(std::make_unique<THash_SHA256>()) {
    FText.reserve(TextRun + 4);
    FOut.reserve(OutRun + TextRun);
}

TDownloadReplyWriter::~TDownloadReplyWriter() = default;

bool TDownloadReplyWriter::Fail(const QString &AReason) {
    if (FPhase != phFailed) {
        FPhase = phFailed;
        FError = AReason;
        setErrorString(AReason);
    }
    return false;
}

bool TDownloadReplyWriter::Write(const QByteArray &ABody, QIODevice *ATarget, TDO_UploadedFile &ARecord,
                                 QByteArray &ASha256Hex, QString &AError) {
    QByteArray body = ABody; // shares the bytes; the buffer only reads them
    QBuffer source(&body);
    TDownloadReplyWriter writer(ATarget);
    if (!source.open(QIODevice::ReadOnly) || !writer.open(QIODevice::WriteOnly)) {
        AError = tr("the reply could not be opened");
        return false;
    }
    QString error;
    if (!TzovCryptoStreamTool::Decrypt(&source, &writer, TzovCryptoTool::NetworkStartCode(), &error)) {
        AError = writer.FError.isEmpty() ? error : writer.FError;
        return false;
    }
    if (!writer.Finish(ARecord, AError))
        return false;
    ASha256Hex = writer.Sha256Hex();
    return true;
}

qint64 TDownloadReplyWriter::writeData(const char *AData, qint64 ALen) {
    const char *p = AData;
    const char *const end = AData + ALen;
    while (p < end) {
        switch (FPhase) {
        case phFailed:
            return -1;
        case phHead: {
            qint64 used = 0;
            if (!TakeHead(p, end - p, used))
                return -1;
            p += used;
            break;
        }
        case phContent: {
            qint64 used = 0;
            if (!TakeContent(p, end - p, used))
                return -1;
            p += used;
            break;
        }
        case phTail:
            if (FTail.size() + (end - p) > MaxRecordTextBytes) {
                Fail(tr("the record around the file is too large"));
                return -1;
            }
            FTail.append(p, end - p);
            p = end;
            break;
        }
    }
    return ALen;
}

bool TDownloadReplyWriter::TakeHead(const char *AData, qint64 ALen, qint64 &AUsed) {
    // The record's start is short: kept whole, and searched again from a little before the new bytes.
    const qsizetype had = FHead.size();
    if (had + ALen > MaxRecordTextBytes)
        return Fail(tr("the record around the file is too large"));
    FHead.append(AData, ALen);
    static constexpr char open[] = "<filedata";
    constexpr qsizetype openLen = sizeof open - 1;
    qsizetype at = FHead.indexOf(open, qMax<qsizetype>(0, FScanned - openLen));
    while (at >= 0 && at + openLen < FHead.size()) {
        const char next = FHead.at(at + openLen);
        if (next == '>' || next == '/' || IsBlank(next))
            break;
        at = FHead.indexOf(open, at + 1);
    }
    if (at < 0 || at + openLen >= FHead.size()) {
        FScanned = FHead.size();
        AUsed = ALen;
        return true;
    }
    // The start tag ends at the first ">" outside a quoted value.
    char quote = 0;
    qsizetype close = -1;
    for (qsizetype i = at + openLen; i < FHead.size() && close < 0; ++i) {
        const char c = FHead.at(i);
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            close = i;
    }
    if (close < 0) {
        FScanned = at; // the tag is still coming: look again from its start
        AUsed = ALen;
        return true;
    }
    // Bytes past the tag belong to the content (or to the rest of the record after an empty element).
    const qsizetype past = FHead.size() - (close + 1);
    AUsed = ALen - past;
    FHead.truncate(close + 1);
    FPhase = FHead.at(close - 1) == '/' ? phTail : phContent;
    return true;
}

bool TDownloadReplyWriter::TakeContent(const char *AData, qint64 ALen, qint64 &AUsed) {
    const char *const stop = static_cast<const char *>(std::memchr(AData, '<', size_t(ALen)));
    const char *const end = stop ? stop : AData + ALen;
    // Line by line: blanks and line breaks around the lines go, the characters of each line are collected.
    for (const char *p = AData; p < end;) {
        const char *b = nullptr;
        const char *e = nullptr;
        TBase64::NextLine(p, end, b, e);
        if (b == e)
            continue;
        if (FPadded)
            return Fail(tr("the file content goes on after its end"));
        FText.append(b, e - b);
        if (FText.size() >= TextRun && !DecodeText(false))
            return false;
    }
    AUsed = end - AData;
    if (stop) {
        if (!DecodeText(true))
            return false;
        FPhase = phTail;
    }
    return true;
}

bool TDownloadReplyWriter::DecodeText(bool ALast) {
    const qsizetype n = FText.size();
    if (ALast && n % 4 != 0)
        return Fail(tr("the file content is not Base64"));
    const qsizetype whole = n / 4 * 4;
    if (whole == 0)
        return true;
    const char *text = FText.constData();
    // "=" is Base64 only as the closing padding.
    int pad = 0;
    if (const char *eq = static_cast<const char *>(std::memchr(text, '=', size_t(whole)))) {
        const qsizetype at = eq - text;
        pad = int(whole - at);
        if (pad > 2 || (pad == 2 && text[whole - 1] != '=') || whole != n)
            return Fail(tr("the file content is not Base64"));
        FPadded = true;
    }
    const qsizetype had = FOut.size();
    FOut.resize(had + whole / 4 * 3);
    auto *out = reinterpret_cast<unsigned char *>(FOut.data()) + had;
    const auto *digits = reinterpret_cast<const unsigned char *>(text);
    const qsizetype plain = pad ? whole - 4 : whole;
    int padded = 0;
    if (!TBase64::DecodeGroups(digits, plain / 4, out) ||
        (pad && !TBase64::DecodePaddedGroup(digits + plain, out + plain / 4 * 3, padded)))
        return Fail(tr("the file content is not Base64"));
    FOut.resize(FOut.size() - pad);
    // Hashed while the bytes are still in the cache.
    const qsizetype fresh = whole / 4 * 3 - pad;
    FHash->Add(QByteArrayView(out, fresh));
    FSize += qint64(fresh);
    FText.remove(0, whole);
    return FOut.size() < OutRun || FlushOut();
}

bool TDownloadReplyWriter::FlushOut() {
    for (qsizetype done = 0; done < FOut.size();) {
        const qint64 w = FTarget->write(FOut.constData() + done, FOut.size() - done);
        if (w <= 0)
            return Fail(FTarget->errorString());
        done += w;
    }
    FOut.resize(0);
    return true;
}

bool TDownloadReplyWriter::Finish(TDO_UploadedFile &ARecord, QString &AError) {
    auto failed = [&](const QString &AReason) {
        Fail(AReason);
        AError = FError;
        return false;
    };
    if (FPhase == phFailed)
        return failed(FError);
    if (FPhase == phHead)
        return failed(tr("the reply holds no file"));
    if (FPhase == phContent)
        return failed(tr("the file content is not complete"));
    // Anything but the end tag right after the text (an entity, a CDATA part) is a form this reader does not
    // take.
    if (!FTail.startsWith("</filedata") && !FHead.endsWith("/>"))
        return failed(tr("the file content is not in the expected form"));
    if (!FlushOut())
        return failed(FError);
    FSha256Hex = FHash->HexResult();
    if (FSha256Hex.isEmpty())
        return failed(tr("the file could not be hashed"));
    QString reason;
    TDO_UploadedFile record;
    if (!record.LoadFrom_String(QString::fromUtf8(FHead + FTail), QString(), &reason))
        return failed(reason.isEmpty() ? tr("the reply is not an uploaded file") : reason);
    ARecord.Duplicate(record);
    return true;
}
