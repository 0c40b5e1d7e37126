/*
 * Supplies a write device that breaks after a set number of bytes, and a save-then-load of a
 * record through in-memory buffers under the network start code.
 */
#include "TestSupport.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDOX_BaseQuenmark.h"

#include <QBuffer>

TFailingDevice::TFailingDevice(qint64 AFailAfter, QObject *AParent)
    : QIODevice(AParent), FFailAfter(AFailAfter) {
    open(QIODevice::WriteOnly);
}

qint64 TFailingDevice::writeData(const char *AData, qint64 ALen) {
    // Writes are cut at the limit: with a limit of 10 and 8 bytes written, a 5-byte write keeps 2
    // and returns 2, and the next write returns -1.
    const qint64 room = FFailAfter - FWritten.size();
    if (room <= 0)
        return -1;
    const qint64 n = qMin(room, ALen);
    FWritten.append(AData, n);
    return n;
}

QByteArray NetworkRoundTrip(const TDOX_BaseQuenmark &ASource, TDOX_BaseQuenmark &ADest) {
    QByteArray wire;
    QBuffer out(&wire);
    out.open(QIODevice::WriteOnly);
    if (!ASource.SaveTo_Stream(&out, TzovCryptoTool::NetworkStartCode()) ||
        wire.contains(ASource.NodeName().toUtf8()))
        return {};
    out.close();
    QBuffer in(&wire);
    in.open(QIODevice::ReadOnly);
    if (!ADest.LoadFrom_Stream(&in, TzovCryptoTool::NetworkStartCode()))
        return {};
    return wire;
}
