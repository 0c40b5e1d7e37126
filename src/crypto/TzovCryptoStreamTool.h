// Stream encryption and decryption under a start code; never throws, failures give false and, when AError
// is given, the reason (for example "Invalid pad count 17").
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

class TzovCryptoStreamTool {
public:
    // Writes the container for the whole source at the destination's position. A start code that does
    // not resolve (also an empty one) copies the source from its current position unchanged.
    static bool Encrypt(QIODevice *ASource, QIODevice *ADestination, const QString &AStartCode,
                        QString *AError = nullptr);
    // Reads the container from the source's start and writes the plain text; a start code that does not
    // resolve copies the source from its current position unchanged.
    static bool Decrypt(QIODevice *ASource, QIODevice *ADestination, const QString &AStartCode,
                        QString *AError = nullptr);

    // The same plain text recovered where the container lies: AData's bytes become it, in AData's own memory
    // (a large request decrypted without a second copy). A start code that does not resolve leaves AData as
    // it is; a container that is refused is left as it was. With APlainAt the header's bytes stay in front
    // and *APlainAt says where the plain text begins.
    static bool DecryptInPlace(QByteArray &AData, const QString &AStartCode, QString *AError = nullptr,
                               qsizetype *APlainAt = nullptr);
    // The room a container's header takes before its cipher text.
    static constexpr qsizetype HeaderRoom = 23;
    // The same container made where the plain text lies, which begins after HeaderRoom bytes of room (their
    // value does not matter): AData's bytes become the container, in its own memory when it has room for the
    // padding. With an unresolved start code the room is cut away.
    static bool SealInPlace(QByteArray &AData, const QString &AStartCode, QString *AError = nullptr);

private:
    static bool Run(bool AEncrypt, QIODevice *ASource, QIODevice *ADestination, const QString &AStartCode,
                    QString *AError);
    static void Copy(QIODevice *ASource, QIODevice *ADestination);
};
