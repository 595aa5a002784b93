/*
 * Reads one field of the Linux process status file as a number, or 0 when the file or key is
 * missing.
 */
#pragma once

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
inline double statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}
