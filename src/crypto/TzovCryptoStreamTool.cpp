#include "TzovCryptoStreamTool.h"

#include "TzovCryptoTool.h"

#include <QCoreApplication>
#include <QIODevice>

void TzovCryptoStreamTool::Copy(QIODevice *ASource, QIODevice *ADestination) {
    char buf[TzovAES128_Base::ChunkSize];
    for (;;) {
        const qint64 n = ASource->read(buf, sizeof buf);
        if (n < 0)
            throw ECipherError(QCoreApplication::translate("TzovCryptoStreamTool", "Read error: %1")
                                   .arg(ASource->errorString()));
        if (n == 0)
            break;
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
    if (!ASource || !ADestination)
        return fail(QCoreApplication::translate("TzovCryptoStreamTool", "No stream given"));
    try {
        std::unique_ptr<TCodec> codec =
            TzovCryptoTool::GetCodec(TzovCryptoTool::NormalizeStartCode(AStartCode));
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
enum class TInPlace { Encrypt, Seal, Decrypt };

bool InPlace(TInPlace AWhat, QByteArray &AData, const QString &AStartCode, QString *AError) {
    try {
        std::unique_ptr<TCodec> codec =
            TzovCryptoTool::GetCodec(TzovCryptoTool::NormalizeStartCode(AStartCode));
        if (!codec) {
            if (AWhat == TInPlace::Seal)
                AData.remove(0, TzovCryptoStreamTool::HeaderRoom);
            return true;
        }
        switch (AWhat) {
        case TInPlace::Encrypt:
            AData.prepend(QByteArray(TCodec::HeaderSize, '\0'));
            codec->SealInPlace(AData);
            break;
        case TInPlace::Seal:
            codec->SealInPlace(AData);
            break;
        case TInPlace::Decrypt:
            codec->DecryptInPlace(AData);
            break;
        }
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

static_assert(TzovCryptoStreamTool::HeaderRoom == TCodec::HeaderSize);

bool TzovCryptoStreamTool::EncryptInPlace(QByteArray &AData, const QString &AStartCode, QString *AError) {
    return InPlace(TInPlace::Encrypt, AData, AStartCode, AError);
}

bool TzovCryptoStreamTool::SealInPlace(QByteArray &AData, const QString &AStartCode, QString *AError) {
    return InPlace(TInPlace::Seal, AData, AStartCode, AError);
}

bool TzovCryptoStreamTool::DecryptInPlace(QByteArray &AData, const QString &AStartCode, QString *AError) {
    return InPlace(TInPlace::Decrypt, AData, AStartCode, AError);
}
