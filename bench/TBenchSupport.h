// Small helpers the benchmark programs share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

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

// The CPU time (user and system) a process has used since it started, in ms; -1 when it cannot be read.
inline double CpuMs(qint64 APid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The command name, in parentheses, may hold blanks: the fields are counted from its end.
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Lets this process, and the processes it starts, open as many files as its hard limit allows: hundreds of
// simultaneous connections pass the usual soft limit of 1024. Returns the limit now in force, -1 when
// unknown.
inline qint64 RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // An unlimited hard limit is not a valid soft one for open files: the kernel's own cap is.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? qint64(limit.rlim_cur) : -1;
}
