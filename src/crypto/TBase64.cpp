#include "TBase64.h"

#include <openssl/evp.h>

#include <cstring>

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

bool TBase64::Decode(const char *AText, size_t ALength, QByteArray &AOut) {
    QByteArray compact(qsizetype(ALength), Qt::Uninitialized);
    char *at = compact.data();
    for (const char *p = AText, *end = AText + ALength; p < end;) {
        // Runs of text between breaks are copied whole.
        const char *q = p;
        while (q<end &&static_cast<unsigned char>(*q)> 0x20)
            ++q;
        std::memcpy(at, p, size_t(q - p));
        at += q - p;
        while (q < end && static_cast<unsigned char>(*q) <= 0x20)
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
