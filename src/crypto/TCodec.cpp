/*
 * Builds and reads the container: a 23-byte header (magic, two zero reserved bytes, pad count,
 * IV), then AES-128-CBC cipher text of the plain bytes zero-padded to whole blocks. Streams go
 * through EncryptCore and DecryptCore, which leave the cipher work to the base class's chains;
 * byte arrays go through SealInPlace and DecryptInPlace, which run CbcInPlace over the array
 * itself. Both paths share MakeHeader and ReadHeader, so the header carries the codec's current
 * IV.
 */
#include "TCodec.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTemporaryFile>

#include <cstring>
#include <openssl/crypto.h>

void TCodec::EncryptCore(QIODevice *ASource, QIODevice *ADestination) {
    CheckStreams(ASource, ADestination, true);
    if (!ASource->isSequential() && !ASource->seek(0))
        throw ECipherError(QCoreApplication::translate("TCodec", "Cannot rewind the source"));
    // The pad count comes from the bytes actually read, never from size(): a source may hold other than
    // it reports (a /proc file says 0), or change while it is read. So the header is completed afterwards,
    // and a destination that cannot seek back gets the container through a temporary file.
    if (ADestination->isSequential()) {
        // The whole container is built in the spool, where the pad byte can still be patched, then
        // copied out chunk by chunk until a read returns nothing.
        QTemporaryFile spool;
        if (!spool.open())
            throw ECipherError(QCoreApplication::translate("TCodec", "Cannot create a temporary file: %1")
                                   .arg(spool.errorString()));
        WriteContainer(ASource, &spool);
        if (!spool.seek(0))
            throw ECipherError(QCoreApplication::translate("TCodec", "Cannot read back the temporary file"));
        char buf[ChunkSize];
        for (;;) {
            const qint64 n = ReadFull(&spool, buf, ChunkSize);
            if (n == 0)
                break;
            WriteAll(ADestination, buf, n);
        }
        return;
    }
    WriteContainer(ASource, ADestination);
}

void TCodec::WriteContainer(QIODevice *ASource, QIODevice *ADestination) {
    // The header may start past the destination's beginning, so its pad byte is found from here,
    // not from zero.
    const qint64 headerPos = ADestination->pos();
    char header[HeaderSize];
    MakeHeader(header, 0);
    WriteAll(ADestination, header, HeaderSize);

    const qint64 plainSize = EncryptChain(ASource, ADestination);
    // The pad count is known only once the source has been read. For example, 20 plain bytes give
    // a pad of 12; with a pad of 0 the header already holds the right byte.
    const char pad = char(PadCount(plainSize));
    if (pad == 0)
        return;
    const qint64 endPos = ADestination->pos();
    // Offset 6 is the pad byte, after magic and reserved bytes; seeking back to endPos leaves the
    // destination after the cipher text.
    if (!ADestination->seek(headerPos + 6))
        throw ECipherError(QCoreApplication::translate("TCodec", "Cannot complete the header"));
    WriteAll(ADestination, &pad, 1);
    if (!ADestination->seek(endPos))
        throw ECipherError(QCoreApplication::translate("TCodec", "Cannot complete the header"));
}

void TCodec::DecryptCore(QIODevice *ASource, QIODevice *ADestination) {
    CheckStreams(ASource, ADestination, false);
    if (!ASource->isSequential() && !ASource->seek(0))
        throw ECipherError(QCoreApplication::translate("TCodec", "Cannot rewind the source"));
    char header[HeaderSize];
    TBlock128 iv;
    const int pad = ReadHeader(header, ReadFull(ASource, header, HeaderSize), iv);
    // The container's IV replaces the codec's before the chain is set up with it; DecryptChain
    // refuses a partial block and padding that is not zero, and drops the pad bytes.
    SetIV(iv);
    DecryptChain(ASource, ADestination, pad, true);
}

void TCodec::MakeHeader(char *AHeader, int APad) const {
    const char head[7] = {'Q', 'z', 'C', '1', 0, 0, char(APad)};
    std::memcpy(AHeader, head, sizeof head);
    std::memcpy(AHeader + sizeof head, IV().data(), BlockSize);
}

int TCodec::ReadHeader(const char *AHeader, qint64 AGot, TBlock128 &AIV) {
    if (AGot < 4 || std::memcmp(AHeader, Magic, 4) != 0)
        throw ECipherError(QCoreApplication::translate("TCodec", "Unknown stream format (missing %1)")
                               .arg(QLatin1String(Magic)));
    if (AGot < HeaderSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Incomplete container header"));
    const int pad = quint8(AHeader[6]);
    // Writers only ever store 0 to 15; anything else is a damaged container, not a length to cut.
    if (pad >= BlockSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Invalid pad count %1").arg(pad));
    std::memcpy(AIV.data(), AHeader + 7, BlockSize);
    return pad;
}

void TCodec::SealInPlace(QByteArray &AData) {
    // Anything shorter than the header counts as no plain text. For example, 43 bytes give 20
    // plain bytes, a pad of 12 and a container of 23 + 20 + 12 = 55.
    const qsizetype plainSize = qMax<qsizetype>(0, AData.size() - HeaderSize);
    const int pad = PadCount(plainSize);
    AData.resize(ContainerSize(plainSize));
    auto *bytes = reinterpret_cast<unsigned char *>(AData.data());
    std::memset(bytes + HeaderSize + plainSize, 0, size_t(pad));
    CbcInPlace(true, Key(), IV().data(), bytes + HeaderSize, plainSize + pad);
    // The header goes in last, over the room in front, which the cipher does not cover.
    MakeHeader(AData.data(), pad);
}

void TCodec::DecryptInPlace(QByteArray &AData, qsizetype *APlainAt) {
    TBlock128 iv;
    const int pad = ReadHeader(AData.constData(), AData.size(), iv);
    const qint64 cipherSize = AData.size() - HeaderSize;
    if (cipherSize % BlockSize != 0)
        throw ECipherError(Text_Truncated());
    // The last block is decrypted first, on the side: padding that is not zero (a wrong key, changed bytes)
    // is refused before anything is written over the container.
    if (pad > 0) {
        bool zero = cipherSize > 0;
        if (zero) {
            const auto *last =
                reinterpret_cast<const unsigned char *>(AData.constData()) + AData.size() - BlockSize;
            unsigned char block[BlockSize];
            std::memcpy(block, last, BlockSize);
            // The last block is chained from the block before it, or from the header's IV when it
            // is the only block.
            CbcInPlace(false, Key(), cipherSize == BlockSize ? iv.data() : last - BlockSize, block,
                       BlockSize);
            for (int i = BlockSize - pad; i < BlockSize; ++i)
                zero = zero && block[i] == 0;
            OPENSSL_cleanse(block, sizeof block);
        }
        if (!zero)
            throw ECipherError(Text_PaddingNotZero());
    }
    CbcInPlace(false, Key(), iv.data(), reinterpret_cast<unsigned char *>(AData.data()) + HeaderSize,
               cipherSize);
    // A 55-byte container with pad 12 decrypts to 32 bytes after the header; truncating to 43 and
    // removing the 23 header bytes leaves the 20 plain bytes.
    AData.truncate(AData.size() - pad);
    if (APlainAt)
        *APlainAt = HeaderSize;
    else
        AData.remove(0, HeaderSize);
}
