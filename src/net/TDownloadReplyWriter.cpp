#include "TDownloadReplyWriter.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_UploadedFile.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstring>
#include <openssl/evp.h>

namespace {
// Base64 text is decoded in runs of this many characters, and the content written in pieces of about this
// many bytes: large enough for few calls, small enough to stay in the cache between decoding and hashing.
constexpr qsizetype TextRun = 48 * 1024;
constexpr qsizetype OutRun = 256 * 1024;

bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 0x20; }

// Base64 digits placed for each of the four positions of a group, so that a group decodes with four look-ups
// and three ORs; anything else sets bit 24, which no valid group reaches. About twice as fast as the
// library's block decoder, which looks at every character twice.
struct TDigitTables {
    quint32 At[4][256];
    TDigitTables() {
        static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (auto &table : At)
            for (quint32 &value : table)
                value = 0x01000000;
        for (quint32 v = 0; v < 64; ++v) {
            const auto c = static_cast<unsigned char>(alphabet[v]);
            At[0][c] = v << 18;
            At[1][c] = v << 12;
            At[2][c] = v << 6;
            At[3][c] = v;
        }
    }
};
const TDigitTables GDigits;

// Decodes whole groups without padding; false at the first character outside the alphabet.
bool DecodeGroups(const unsigned char *AText, qsizetype AGroups, unsigned char *AOut) {
    const auto &t = GDigits.At;
    for (qsizetype g = 0; g < AGroups; ++g, AText += 4, AOut += 3) {
        const quint32 x = t[0][AText[0]] | t[1][AText[1]] | t[2][AText[2]] | t[3][AText[3]];
        if (x & 0x01000000)
            return false;
        AOut[0] = static_cast<unsigned char>(x >> 16);
        AOut[1] = static_cast<unsigned char>(x >> 8);
        AOut[2] = static_cast<unsigned char>(x);
    }
    return true;
}
} // namespace

struct TDownloadReplyWriter::THash {
    EVP_MD_CTX *Ctx = EVP_MD_CTX_new();
    ~THash() { EVP_MD_CTX_free(Ctx); }
};

TDownloadReplyWriter::TDownloadReplyWriter(QIODevice *ATarget)
    : FTarget(ATarget), FHash(std::make_unique<THash>()) {
    if (!FHash->Ctx || EVP_DigestInit_ex(FHash->Ctx, EVP_sha256(), nullptr) != 1)
        Fail(tr("the hash could not be started"));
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
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *b = p;
        const char *e = nl ? nl : end;
        p = nl ? nl + 1 : end;
        while (b < e && IsBlank(*b))
            ++b;
        while (e > b && IsBlank(e[-1]))
            --e;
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
    // The padded last group goes through the library, which knows "=".
    const qsizetype plain = pad ? whole - 4 : whole;
    if (!DecodeGroups(digits, plain / 4, out) ||
        (pad && EVP_DecodeBlock(out + plain / 4 * 3, digits + plain, 4) != 3))
        return Fail(tr("the file content is not Base64"));
    FOut.resize(FOut.size() - pad);
    // Hashed while the bytes are still in the cache.
    const size_t fresh = size_t(whole / 4 * 3 - pad);
    if (EVP_DigestUpdate(FHash->Ctx, out, fresh) != 1)
        return Fail(tr("the file could not be hashed"));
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
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(FHash->Ctx, digest, &len) != 1)
        return failed(tr("the file could not be hashed"));
    FSha256Hex = QByteArray(reinterpret_cast<const char *>(digest), int(len)).toHex();
    QString reason;
    TDO_UploadedFile record;
    if (!record.LoadFrom_String(QString::fromUtf8(FHead + FTail), QString(), &reason))
        return failed(reason.isEmpty() ? tr("the reply is not an uploaded file") : reason);
    ARecord.Duplicate(record);
    return true;
}
