#include "TBase64.h"

#include <cstring>
#include <openssl/evp.h>

QByteArray TBase64::EncodeLines(const QByteArray &AData, int ALineLength, char ABreak) {
    const qsizetype chars = (AData.size() + 2) / 3 * 4;
    if (chars == 0)
        return {};
    const qsizetype lines = (chars + ALineLength - 1) / ALineLength;
    QByteArray out(chars + lines - 1, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(AData.constData());
    auto *at = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype bytesPerLine = qsizetype(ALineLength) / 4 * 3;
    for (qsizetype done = 0; done < AData.size(); done += bytesPerLine) {
        if (done > 0)
            *at++ = static_cast<unsigned char>(ABreak);
        const int n = int(qMin(bytesPerLine, AData.size() - done));
        // Writes the characters and a terminating zero, which the next break or the array's own end covers.
        at += EVP_EncodeBlock(at, in + done, n);
    }
    return out;
}

namespace {
// Blanks and line breaks, which Base64 text may hold anywhere.
bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 0x20; }

// Each character's six bits already placed where they land in its group's three bytes (the first byte
// lowest), one table per place in the group; a character outside the alphabet carries BadChar instead. A
// group then decodes with four lookups and no branch.
constexpr quint32 BadChar = 0x01000000;

struct TDecodeTables {
    quint32 At[4][256];
};

constexpr TDecodeTables MakeDecodeTables() {
    TDecodeTables tables{};
    for (auto &place : tables.At)
        for (quint32 &entry : place)
            entry = BadChar;
    constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (quint32 value = 0; value < 64; ++value) {
        const auto c = static_cast<unsigned char>(Alphabet[value]);
        tables.At[0][c] = value << 2;
        tables.At[1][c] = (value >> 4) | ((value & 0xF) << 12);
        tables.At[2][c] = ((value >> 2) << 8) | ((value & 0x3) << 22);
        tables.At[3][c] = value << 16;
    }
    return tables;
}

constexpr TDecodeTables DecodeTables = MakeDecodeTables();

quint32 DecodeGroup(const unsigned char *AText) {
    return DecodeTables.At[0][AText[0]] | DecodeTables.At[1][AText[1]] | DecodeTables.At[2][AText[2]] |
           DecodeTables.At[3][AText[3]];
}

// The form the records write, lines of whole groups of four with padding only at the very end, decoded line
// by line straight into the result (several times faster than the general way); false when the text is not
// in that form, for the general way to decide.
bool DecodeLines(const char *AText, size_t ALength, QByteArray &AOut, bool *APadded) {
    QByteArray out(qsizetype(ALength / 4 * 3 + 3), Qt::Uninitialized);
    auto *const first = reinterpret_cast<unsigned char *>(out.data());
    unsigned char *at = first;
    bool padded = false;
    for (const char *p = AText, *const end = AText + ALength; p < end;) {
        const char *b = nullptr;
        const char *e = nullptr;
        TBase64::NextLine(p, end, b, e);
        const qsizetype n = e - b;
        if (n == 0)
            continue;
        if (padded || n % 4 != 0 || n > 0x7fffffff)
            return false;
        int pad = 0;
        if (e[-1] == '=') {
            pad = e[-2] == '=' ? 2 : 1;
            if (e[-1 - pad] == '=')
                return false;
            padded = true;
        }
        // Refuses any character outside the alphabet, blanks within the line and "=" before the padding; the
        // padded group is decoded with its "=" read as zero bits.
        const auto *text = reinterpret_cast<const unsigned char *>(b);
        const qsizetype groups = n / 4 - (pad ? 1 : 0);
        if (!TBase64::DecodeGroups(text, groups, at))
            return false;
        at += groups * 3;
        if (pad) {
            int bytes = 0;
            if (!TBase64::DecodePaddedGroup(text + n - 4, at, bytes))
                return false;
            at += bytes;
        }
    }
    out.truncate(at - first);
    AOut = std::move(out);
    if (APadded)
        *APadded = padded;
    return true;
}
} // namespace

void TBase64::NextLine(const char *&AAt, const char *AEnd, const char *&ABegin, const char *&ALineEnd) {
    const char *nl = static_cast<const char *>(std::memchr(AAt, '\n', size_t(AEnd - AAt)));
    ABegin = AAt;
    ALineEnd = nl ? nl : AEnd;
    AAt = nl ? nl + 1 : AEnd;
    while (ABegin < ALineEnd && IsBlank(*ABegin))
        ++ABegin;
    while (ALineEnd > ABegin && IsBlank(ALineEnd[-1]))
        --ALineEnd;
}

bool TBase64::DecodeGroups(const unsigned char *AText, qsizetype AGroups, unsigned char *AOut) {
    quint32 bad = 0;
    for (qsizetype i = 0; i < AGroups; ++i, AText += 4, AOut += 3) {
        const quint32 bits = DecodeGroup(AText);
        bad |= bits;
        AOut[0] = static_cast<unsigned char>(bits);
        AOut[1] = static_cast<unsigned char>(bits >> 8);
        AOut[2] = static_cast<unsigned char>(bits >> 16);
    }
    return (bad & BadChar) == 0;
}

bool TBase64::DecodePaddedGroup(const unsigned char *AText, unsigned char *AOut, int &ABytes) {
    const int pad = AText[3] != '=' ? 0 : AText[2] == '=' ? 2 : 1;
    if (pad == 0)
        return false;
    // The "=" read as zero bits; the bytes they would make are not written.
    const unsigned char group[4] = {AText[0], AText[1], static_cast<unsigned char>(pad == 2 ? 'A' : AText[2]),
                                    'A'};
    unsigned char bytes[3];
    if (!DecodeGroups(group, 1, bytes))
        return false;
    ABytes = 3 - pad;
    std::memcpy(AOut, bytes, size_t(ABytes));
    return true;
}

bool TBase64::DecodeWholeLines(const char *AText, size_t ALength, QByteArray &AOut, bool *APadded) {
    return DecodeLines(AText, ALength, AOut, APadded);
}

bool TBase64::Decode(const char *AText, size_t ALength, QByteArray &AOut) {
    if (DecodeLines(AText, ALength, AOut, nullptr))
        return true;
    QByteArray compact(qsizetype(ALength), Qt::Uninitialized);
    char *at = compact.data();
    for (const char *p = AText, *end = AText + ALength; p < end;) {
        // Runs of text between breaks are copied whole.
        const char *q = p;
        while (q < end && !IsBlank(*q))
            ++q;
        std::memcpy(at, p, size_t(q - p));
        at += q - p;
        while (q < end && IsBlank(*q))
            ++q;
        p = q;
    }
    compact.truncate(at - compact.constData());
    // Decoded where it stands: the array is not shared, so no second buffer is made.
    auto result = QByteArray::fromBase64Encoding(std::move(compact), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    AOut = std::move(result.decoded);
    return true;
}
