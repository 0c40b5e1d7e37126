// Small helpers the benchmark programs share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A field of a process's /proc status ("VmHWM:" for the peak resident size, "VmRSS:" for the current one),
// in KiB; -1 when it cannot be read. APid 0 is this process.
inline qint64 StatusKiB(const char *AField, qint64 APid = 0) {
    QFile f(APid ? QStringLiteral("/proc/%1/status").arg(APid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(qsizetype(qstrlen(AField))).trimmed().split(' ').first().toLongLong();
    return -1;
}
