#include "dictionary/LongestLine.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace dictionary {

namespace {

// The file is read this many bytes at a time.
constexpr qsizetype kPiece = qsizetype{256} * 1024;

} // namespace

qsizetype LongestLine::of(const QString& path)
{
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    if (path != m_path || size != m_size || modified != m_modified || m_bytes < 0) {
        m_path = path;
        m_size = size;
        m_modified = modified;
        m_bytes = measure(path);
    }
    return m_bytes;
}

qsizetype LongestLine::measure(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qsizetype longest = 0;
    qsizetype current = 0; // the bytes of the line that is being read
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return -1;
        if (got == 0)
            return std::max(longest, current);
        for (const char c : QByteArrayView(buffer.constData(), got)) {
            if (c == '\r' || c == '\n') {
                // CR LF leaves an empty line between, which is never the longest.
                longest = std::max(longest, current);
                current = 0;
            } else {
                ++current;
            }
        }
    }
}

} // namespace dictionary
