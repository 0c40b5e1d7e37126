// Shared helpers for the test programs: temporary folders, fixed clocks, failing devices.
#pragma once

#include <QByteArray>
#include <QIODevice>

class TDOX_BaseQuenmark;

// A write-only device that accepts the first N bytes and then fails, for the error paths of saves.
class TFailingDevice : public QIODevice {
public:
    explicit TFailingDevice(qint64 AFailAfter, QObject *AParent = nullptr);
    QByteArray Written() const { return FWritten; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *AData, qint64 ALen) override;

private:
    qint64 FFailAfter;
    QByteArray FWritten;
};

// Saves ASource under the network start code, as agents send it, and loads it into ADest. Returns the
// encrypted bytes; empty when a step failed or the record's element name shows in them (not encrypted).
QByteArray NetworkRoundTrip(const TDOX_BaseQuenmark &ASource, TDOX_BaseQuenmark &ADest);
