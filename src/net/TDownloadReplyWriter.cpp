#include "TDownloadReplyWriter.h"

#include "crypto/TBase64.h"
#include "crypto/THash_SHA256.h"
#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_UploadedFile.h"

#include <QCoreApplication>

#include <cstring>

namespace {
// The content is written in pieces of about this many bytes: large enough for few calls, small enough to stay
// in the cache between decoding and hashing.
constexpr qsizetype OutRun = 256 * 1024;
// The decrypted reply is read in pieces of this many bytes.
constexpr qsizetype PieceBytes = 64 * 1024;

bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 0x20; }

} // namespace

TDownloadReplyWriter::TDownloadReplyWriter(QIODevice *ATarget)
    : FTarget(ATarget), FHash(std::make_unique<THash_SHA256>()) {
    FOut.reserve(OutRun + PieceBytes);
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

bool TDownloadReplyWriter::Write(QByteArray &ABody, QIODevice *ATarget, TDO_UploadedFile &ARecord,
                                 QByteArray &ASha256Hex, QString &AError) {
    QString error;
    // The header's bytes stay in front: the buffer is used again for the next reply, whole.
    qsizetype plainAt = 0;
    if (!TzovCryptoStreamTool::DecryptInPlace(ABody, TzovCryptoTool::NetworkStartCode(), &error, &plainAt)) {
        AError = error;
        return false;
    }
    TDownloadReplyWriter writer(ATarget);
    if (!writer.open(QIODevice::WriteOnly)) {
        AError = tr("the reply could not be opened");
        return false;
    }
    // The plain text in pieces, as a stream would bring it: the record's start is looked for in bounded
    // steps.
    for (qsizetype at = plainAt; at < ABody.size(); at += PieceBytes) {
        if (writer.write(ABody.constData() + at, qMin(PieceBytes, ABody.size() - at)) < 0) {
            AError = writer.FError;
            return false;
        }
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
    // Line by line: blanks and line breaks around the lines go. Whole groups of four are decoded where they
    // lie; only a line that a piece's end split into parts of other lengths is collected first.
    for (const char *p = AData; p < end;) {
        if (FText.isEmpty() && !FPadded && !DecodeFullLines(p, end))
            return false;
        if (p == end)
            break;
        const char *b = nullptr;
        const char *e = nullptr;
        TBase64::NextLine(p, end, b, e);
        if (b == e)
            continue;
        if (FPadded)
            return Fail(tr("the file content goes on after its end"));
        if (FText.isEmpty() && (e - b) % 4 == 0) {
            if (!DecodeRun(b, e - b))
                return false;
            continue;
        }
        FText.append(b, e - b);
        if (!DecodeText(false))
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

bool TDownloadReplyWriter::DecodeFullLines(const char *&AAt, const char *AEnd) {
    const qsizetype had = FOut.size();
    FOut.resize(had + (AEnd - AAt) / 4 * 3);
    qsizetype written = 0;
    AAt += TBase64::DecodeFullLines(AAt, AEnd - AAt, reinterpret_cast<unsigned char *>(FOut.data()) + had,
                                    written);
    FOut.resize(had + written);
    FSize += qint64(written);
    return FOut.size() < OutRun || FlushOut();
}

bool TDownloadReplyWriter::DecodeText(bool ALast) {
    const qsizetype n = FText.size();
    if (ALast && n % 4 != 0)
        return Fail(tr("the file content is not Base64"));
    const qsizetype whole = n / 4 * 4;
    if (whole == 0)
        return true;
    if (!DecodeRun(FText.constData(), whole))
        return false;
    // A padded group ends the content: nothing may follow it.
    if (FPadded && whole != n)
        return Fail(tr("the file content is not Base64"));
    FText.remove(0, whole);
    return true;
}

bool TDownloadReplyWriter::DecodeRun(const char *AText, qsizetype ALen) {
    // "=" is Base64 only as the closing padding: in any other place the decoder refuses it.
    const int pad = AText[ALen - 1] != '=' ? 0 : AText[ALen - 2] == '=' ? 2 : 1;
    const qsizetype groups = ALen / 4 - (pad ? 1 : 0);
    const qsizetype had = FOut.size();
    FOut.resize(had + ALen / 4 * 3);
    auto *out = reinterpret_cast<unsigned char *>(FOut.data()) + had;
    const auto *digits = reinterpret_cast<const unsigned char *>(AText);
    int padded = 0;
    if (!TBase64::DecodeGroups(digits, groups, out) ||
        (pad && !TBase64::DecodePaddedGroup(digits + groups * 4, out + groups * 3, padded)))
        return Fail(tr("the file content is not Base64"));
    if (pad) {
        FOut.resize(had + groups * 3 + padded);
        FPadded = true;
    }
    FSize += qint64(FOut.size() - had);
    return FOut.size() < OutRun || FlushOut();
}

bool TDownloadReplyWriter::FlushOut() {
    // Hashed just before it is written, while the decoded bytes are still in the cache.
    FHash->Add(QByteArrayView(FOut));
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
