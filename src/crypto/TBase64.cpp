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

// The form the records write, lines of whole groups of four with padding only at the very end, decoded line
// by line straight into the result (several times faster than the general way); false when the text is not
// in that form, for the general way to decide.
bool DecodeLines(const char *AText, size_t ALength, QByteArray &AOut) {
    QByteArray out(qsizetype(ALength / 4 * 3 + 3), Qt::Uninitialized);
    auto *const first = reinterpret_cast<unsigned char *>(out.data());
    unsigned char *at = first;
    bool padded = false;
    for (const char *p = AText, *const end = AText + ALength; p < end;) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *b = p;
        const char *e = nl ? nl : end;
        p = nl ? nl + 1 : end;
        while (b < e && IsBlank(*b))
            ++b;
        while (e > b && IsBlank(e[-1]))
            --e;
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
        // OpenSSL's block decoder takes "=" anywhere; only the closing padding is Base64.
        if (std::memchr(b, '=', size_t(n - pad)))
            return false;
        // Refuses any other character outside the alphabet, and blanks within the line.
        if (EVP_DecodeBlock(at, reinterpret_cast<const unsigned char *>(b), int(n)) != n / 4 * 3)
            return false;
        at += n / 4 * 3 - pad;
    }
    out.truncate(at - first);
    AOut = std::move(out);
    return true;
}
} // namespace

bool TBase64::Decode(const char *AText, size_t ALength, QByteArray &AOut) {
    if (DecodeLines(AText, ALength, AOut))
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
