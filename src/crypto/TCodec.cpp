#include "TCodec.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTemporaryFile>

#include <cstring>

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
