#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The length of the longest line of the "Auto Lookup" file: no copy longer
// than it can be found there. Measured at the first search and again only
// once the file has changed (its size or time), so a search pays for it once.
namespace dictionary {

class LongestLine {
public:
    // Bytes, the line break not counted; -1 when the file cannot be read.
    qsizetype of(const QString& path);

    // The same, measured now: lines end at CR, LF or CR LF.
    static qsizetype measure(const QString& path);

private:
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    qsizetype m_bytes = -1;
};

} // namespace dictionary
