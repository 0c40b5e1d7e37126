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
    const qint64 headerPos = ADestination->pos();
    char header[HeaderSize] = {'Q', 'z', 'C', '1', 0, 0, 0};
    std::memcpy(header + 7, IV().data(), BlockSize);
    WriteAll(ADestination, header, HeaderSize);

    const qint64 plainSize = EncryptChain(ASource, ADestination);
    const char pad = char(PadCount(plainSize));
    if (pad == 0)
        return;
    const qint64 endPos = ADestination->pos();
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
    const qint64 got = ReadFull(ASource, header, HeaderSize);
    if (got < 4 || std::memcmp(header, Magic, 4) != 0)
        throw ECipherError(QCoreApplication::translate("TCodec", "Unknown stream format (missing %1)")
                               .arg(QLatin1String(Magic)));
    if (got < HeaderSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Incomplete container header"));
    const int pad = quint8(header[6]);
    // Writers only ever store 0 to 15; anything else is a damaged container, not a length to cut.
    if (pad >= BlockSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Invalid pad count %1").arg(pad));
    TBlock128 iv;
    std::memcpy(iv.data(), header + 7, BlockSize);
    SetIV(iv);
    DecryptChain(ASource, ADestination, pad, true);
}

void TCodec::SealInPlace(QByteArray &AData) {
    const qsizetype plainSize = qMax<qsizetype>(0, AData.size() - HeaderSize);
    const int pad = PadCount(plainSize);
    AData.resize(ContainerSize(plainSize));
    auto *bytes = reinterpret_cast<unsigned char *>(AData.data());
    std::memset(bytes + HeaderSize + plainSize, 0, size_t(pad));
    CbcInPlace(true, Key(), IV().data(), bytes + HeaderSize, plainSize + pad);
    const char head[7] = {'Q', 'z', 'C', '1', 0, 0, char(pad)};
    std::memcpy(bytes, head, sizeof head);
    std::memcpy(bytes + sizeof head, IV().data(), BlockSize);
}

void TCodec::DecryptInPlace(QByteArray &AData, qsizetype *APlainAt) {
    if (AData.size() < 4 || std::memcmp(AData.constData(), Magic, 4) != 0)
        throw ECipherError(QCoreApplication::translate("TCodec", "Unknown stream format (missing %1)")
                               .arg(QLatin1String(Magic)));
    if (AData.size() < HeaderSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Incomplete container header"));
    const int pad = quint8(AData[6]);
    if (pad >= BlockSize)
        throw ECipherError(QCoreApplication::translate("TCodec", "Invalid pad count %1").arg(pad));
    const qint64 cipherSize = AData.size() - HeaderSize;
    if (cipherSize % BlockSize != 0)
        throw ECipherError(QCoreApplication::translate(
            "TzovAES128_Base", "Truncated container (the cipher text is not a whole number of blocks)"));
    TBlock128 iv;
    std::memcpy(iv.data(), AData.constData() + 7, BlockSize);
    // The last block is decrypted first, on the side: padding that is not zero (a wrong key, changed bytes)
    // is refused before anything is written over the container.
    if (pad > 0) {
        if (cipherSize == 0)
            throw ECipherError(QCoreApplication::translate(
                "TzovAES128_Base", "Wrong start code or damaged file (the padding is not zero)"));
        const auto *last =
            reinterpret_cast<const unsigned char *>(AData.constData()) + AData.size() - BlockSize;
        unsigned char block[BlockSize];
        std::memcpy(block, last, BlockSize);
        CbcInPlace(false, Key(), cipherSize == BlockSize ? iv.data() : last - BlockSize, block, BlockSize);
        bool zero = true;
        for (int i = BlockSize - pad; i < BlockSize; ++i)
            zero = zero && block[i] == 0;
        OPENSSL_cleanse(block, sizeof block);
        if (!zero)
            throw ECipherError(QCoreApplication::translate(
                "TzovAES128_Base", "Wrong start code or damaged file (the padding is not zero)"));
    }
    CbcInPlace(false, Key(), iv.data(), reinterpret_cast<unsigned char *>(AData.data()) + HeaderSize,
               cipherSize);
    AData.truncate(AData.size() - pad);
    if (APlainAt)
        *APlainAt = HeaderSize;
    else
        AData.remove(0, HeaderSize);
}
