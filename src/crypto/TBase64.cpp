#include "TBase64.h"

#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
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

// Whether the ALine characters at AText are followed by their break ("\n", or "\r\n" when ABreak is 2).
inline bool EndsWithBreak(const unsigned char *AText, qsizetype ALine, qsizetype ABreak) {
    return AText[ALine + ABreak - 1] == '\n' && (ABreak == 1 || AText[ALine] == '\r');
}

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
        if (!padded) {
            qsizetype written = 0;
            p += TBase64::DecodeFullLines(p, end - p, at, written);
            at += written;
            if (p == end)
                break;
        }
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

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// With AVX2, where the processor has it (decided once), 32 characters (eight groups) at a time: they are
// checked and turned into their six bits by nibble lookups, then packed into 24 bytes.
struct TAvx2Tables {
    __m256i LutLo, LutHi, LutRoll, Mask2F, Pack, Lanes, Pairs, Words;
};

__attribute__((target("avx2"))) TAvx2Tables Avx2Tables() {
    TAvx2Tables t;
    // Per low and high nibble, bits that are both set only for a character outside the alphabet.
    t.LutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                               0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                               0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    t.LutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                               0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character, by its high nibble ("/" apart), to get its value.
    t.LutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                 -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    t.Mask2F = _mm256_set1_epi8(0x2F);
    t.Pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9,
                              8, 14, 13, 12, -1, -1, -1, -1);
    t.Lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    t.Pairs = _mm256_set1_epi32(0x01400140);
    t.Words = _mm256_set1_epi32(0x00011000);
    return t;
}

// 32 characters at AText as 24 bytes at AOut; false (AOut written anyway) when one is not in the alphabet.
__attribute__((target("avx2"), always_inline)) inline bool
Decode32(const TAvx2Tables &t, const unsigned char *AText, unsigned char *AOut) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(AText));
    const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), t.Mask2F);
    const __m256i hi = _mm256_shuffle_epi8(t.LutHi, hiNibbles);
    const __m256i lo = _mm256_shuffle_epi8(t.LutLo, _mm256_and_si256(text, t.Mask2F));
    const __m256i isSlash = _mm256_cmpeq_epi8(text, t.Mask2F);
    const __m256i values =
        _mm256_add_epi8(text, _mm256_shuffle_epi8(t.LutRoll, _mm256_add_epi8(isSlash, hiNibbles)));
    // Four values of six bits become three bytes in each 32-bit lane, then the lanes close up.
    const __m256i words = _mm256_madd_epi16(_mm256_maddubs_epi16(values, t.Pairs), t.Words);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, t.Pack), t.Lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(AOut), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(AOut + 16), _mm256_extracti128_si256(bytes, 1));
    return _mm256_testz_si256(lo, hi);
}

// The groups decoded from the start, eight at a time; fewer than asked when a character is not in the
// alphabet, for the table decoder to judge from there.
__attribute__((target("avx2"))) qsizetype DecodeGroupsAvx2(const unsigned char *AText, qsizetype AGroups,
                                                           unsigned char *AOut) {
    const TAvx2Tables tables = Avx2Tables();
    qsizetype done = 0;
    for (; done + 8 <= AGroups; done += 8, AText += 32, AOut += 24)
        if (!Decode32(tables, AText, AOut))
            break;
    return done;
}

// Whole lines of ALine characters (at least 32) each followed by its break of ABreak characters: a line is
// decoded in blocks of 32, the last block reaching back over the one before when the length is not a
// multiple of 32 (its bytes are written again, the same).
__attribute__((target("avx2"))) qsizetype DecodeFullLinesAvx2(const unsigned char *AText, qsizetype ALength,
                                                              qsizetype ALine, qsizetype ABreak,
                                                              unsigned char *AOut, qsizetype &AWritten) {
    const TAvx2Tables tables = Avx2Tables();
    const qsizetype step = ALine + ABreak;
    const qsizetype bytes = ALine / 4 * 3;
    qsizetype at = 0;
    unsigned char *out = AOut;
    for (; at + step <= ALength; at += step, out += bytes) {
        const unsigned char *line = AText + at;
        if (!EndsWithBreak(line, ALine, ABreak))
            break;
        bool ok = true;
        qsizetype o = 0;
        for (; o + 32 <= ALine; o += 32)
            ok &= Decode32(tables, line + o, out + o / 4 * 3);
        if (o < ALine)
            ok &= Decode32(tables, line + ALine - 32, out + (ALine - 32) / 4 * 3);
        if (!ok)
            break;
    }
    AWritten = out - AOut;
    return at;
}

const bool HaveAvx2 = __builtin_cpu_supports("avx2");
} // namespace
#endif

bool TBase64::DecodeGroups(const unsigned char *AText, qsizetype AGroups, unsigned char *AOut) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaveAvx2 && AGroups >= 8) {
        const qsizetype done = DecodeGroupsAvx2(AText, AGroups, AOut);
        AText += done * 4;
        AOut += done * 3;
        AGroups -= done;
    }
#endif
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

qsizetype TBase64::DecodeFullLines(const char *AText, qsizetype ALength, unsigned char *AOut,
                                   qsizetype &AWritten) {
    AWritten = 0;
    const char *nl = static_cast<const char *>(std::memchr(AText, '\n', size_t(ALength)));
    if (!nl)
        return 0;
    qsizetype line = nl - AText;
    qsizetype brk = 1;
    if (line > 0 && nl[-1] == '\r') {
        --line;
        brk = 2;
    }
    if (line < 4 || line % 4 != 0)
        return 0;
    const auto *text = reinterpret_cast<const unsigned char *>(AText);
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaveAvx2 && line >= 32)
        return DecodeFullLinesAvx2(text, ALength, line, brk, AOut, AWritten);
#endif
    const qsizetype step = line + brk;
    qsizetype at = 0;
    unsigned char *out = AOut;
    for (; at + step <= ALength; at += step, out += line / 4 * 3) {
        if (!EndsWithBreak(text + at, line, brk) || !DecodeGroups(text + at, line / 4, out))
            break;
    }
    AWritten = out - AOut;
    return at;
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
