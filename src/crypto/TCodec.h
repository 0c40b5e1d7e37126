// Container codec: AES-128-CBC cipher text behind the "QzC1" header (magic, reserved, pad count, IV).
#pragma once

#include "TzovAES128_Base.h"

#include <QByteArray>

class TCodec : public TzovAES128_Base {
public:
    static constexpr char Magic[5] = "QzC1";
    // Magic (4), reserved (2), pad count (1), IV (16).
    static constexpr int HeaderSize = 23;

    using TzovAES128_Base::TzovAES128_Base;

    // Number of zero bytes that bring APlainSize to a whole number of blocks (0 to 15).
    static int PadCount(qint64 APlainSize) { return int((BlockSize - APlainSize % BlockSize) % BlockSize); }

    // Rewinds the source and writes header plus cipher text at the destination's position; the pad count is
    // that of the bytes actually read.
    void EncryptCore(QIODevice *ASource, QIODevice *ADestination) override;
    // Rewinds the source, checks the header, takes its IV and writes the plain text without the padding.
    // Refuses a truncated cipher text and padding that is not zero (a wrong key or a damaged container).
    void DecryptCore(QIODevice *ASource, QIODevice *ADestination) override;

    // The container's size for APlainSize bytes of plain text.
    static qsizetype ContainerSize(qsizetype APlainSize) {
        return HeaderSize + APlainSize + PadCount(APlainSize);
    }
    // The same container built where the plain text lies: AData holds HeaderSize bytes of room, then the
    // plain text; it becomes the container, in its own memory when it has room for the padding.
    void SealInPlace(QByteArray &AData);
    // The plain text recovered where the container lies, AData's bytes becoming it. A container that is
    // refused (its header, its length, padding that is not zero) is left as it was. With APlainAt the
    // header's bytes stay in front and *APlainAt says where the plain text begins: a buffer that is used
    // again keeps the whole of its memory.
    void DecryptInPlace(QByteArray &AData, qsizetype *APlainAt = nullptr);

private:
    // Header, cipher text, then the pad count patched in; the destination must be able to seek.
    void WriteContainer(QIODevice *ASource, QIODevice *ADestination);
    // The container's header with this codec's IV and APad.
    void MakeHeader(char *AHeader, int APad) const;
    // Checks the AGot bytes read of a header and takes its IV; returns its pad count.
    static int ReadHeader(const char *AHeader, qint64 AGot, TBlock128 &AIV);
};
