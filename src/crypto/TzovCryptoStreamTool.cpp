/*
 * Wraps the codec that a start code resolves to so that callers get a true or false result, never
 * an exception. Run and InPlace both normalise the start code, ask TzovCryptoTool for a codec, and
 * turn every caught exception into false plus a reason. When no codec resolves, streams are copied
 * unchanged and buffers are left as they are.
 */
#include "TzovCryptoStreamTool.h"

#include "TzovCryptoTool.h"

#include <QCoreApplication>
#include <QIODevice>

// Reads chunks of up to ChunkSize bytes until read returns 0 and writes each whole chunk before
// reading the next; a negative read throws.
void TzovCryptoStreamTool::Copy(QIODevice *ASource, QIODevice *ADestination) {
    char buf[TzovAES128_Base::ChunkSize];
    for (;;) {
        const qint64 n = ASource->read(buf, sizeof buf);
        if (n < 0)
            throw ECipherError(QCoreApplication::translate("TzovCryptoStreamTool", "Read error: %1")
                                   .arg(ASource->errorString()));
        if (n == 0)
            break;
        // A write may take fewer bytes than offered, so the rest of the chunk is written again; a
        // write of 0 or less throws rather than looping for ever.
        for (qint64 done = 0; done < n;) {
            const qint64 w = ADestination->write(buf + done, n - done);
            if (w <= 0)
                throw ECipherError(QCoreApplication::translate("TzovCryptoStreamTool", "Write error: %1")
                                       .arg(ADestination->errorString()));
            done += w;
        }
    }
}

bool TzovCryptoStreamTool::Run(bool AEncrypt, QIODevice *ASource, QIODevice *ADestination,
                               const QString &AStartCode, QString *AError) {
    auto fail = [AError](const QString &AReason) {
        if (AError)
            *AError = AReason;
        return false;
    };
    // Null streams are refused before any start code is looked up.
    if (!ASource || !ADestination)
        return fail(QCoreApplication::translate("TzovCryptoStreamTool", "No stream given"));
    try {
        std::unique_ptr<TCodec> codec =
            TzovCryptoTool::GetCodec(TzovCryptoTool::NormalizeStartCode(AStartCode));
        // An unresolved start code, an empty one included, gives a plain copy from the source's
        // current position in both directions.
        if (!codec)
            Copy(ASource, ADestination);
        else if (AEncrypt)
            codec->EncryptStream(ASource, ADestination);
        else
            codec->DecryptStream(ASource, ADestination);
        return true;
    } catch (const ECipherError &e) {
        return fail(e.Message());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return fail(QCoreApplication::translate("TzovCryptoStreamTool", "Unexpected failure"));
    }
}

bool TzovCryptoStreamTool::Encrypt(QIODevice *ASource, QIODevice *ADestination, const QString &AStartCode,
                                   QString *AError) {
    return Run(true, ASource, ADestination, AStartCode, AError);
}

bool TzovCryptoStreamTool::Decrypt(QIODevice *ASource, QIODevice *ADestination, const QString &AStartCode,
                                   QString *AError) {
    return Run(false, ASource, ADestination, AStartCode, AError);
}

namespace {
// ASeal: the container made (behind its header's room); otherwise the plain text recovered.
bool InPlace(bool ASeal, QByteArray &AData, const QString &AStartCode, QString *AError,
             qsizetype *APlainAt = nullptr) {
    // Set to 0 before anything else, so a failure or an unresolved start code leaves the caller
    // with 0.
    if (APlainAt)
        *APlainAt = 0;
    try {
        std::unique_ptr<TCodec> codec =
            TzovCryptoTool::GetCodec(TzovCryptoTool::NormalizeStartCode(AStartCode));
        if (!codec) {
            // With no codec, sealing only cuts away the header room: 23 bytes of room followed by
            // 10 plain bytes leave the 10 plain bytes.
            if (ASeal)
                AData.remove(0, TzovCryptoStreamTool::HeaderRoom);
            return true;
        }
        if (ASeal)
            codec->SealInPlace(AData);
        else
            codec->DecryptInPlace(AData, APlainAt);
        return true;
    } catch (const ECipherError &e) {
        if (AError)
            *AError = e.Message();
    } catch (const std::exception &e) {
        if (AError)
            *AError = QString::fromLocal8Bit(e.what());
    }
    return false;
}
} // namespace

// Makes the build fail if the room the tool promises callers stops matching the codec's header
// size.
static_assert(TzovCryptoStreamTool::HeaderRoom == TCodec::HeaderSize);

bool TzovCryptoStreamTool::SealInPlace(QByteArray &AData, const QString &AStartCode, QString *AError) {
    return InPlace(true, AData, AStartCode, AError);
}

bool TzovCryptoStreamTool::DecryptInPlace(QByteArray &AData, const QString &AStartCode, QString *AError,
                                          qsizetype *APlainAt) {
    return InPlace(false, AData, AStartCode, AError, APlainAt);
}
