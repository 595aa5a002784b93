/*
 * Writes and reads the page file in a given folder; writing goes through QSaveFile, so the old
 * file stays in place unless commit() succeeds.
 */
#include "strokes/PageFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace strokes {

QString pageFileName()
{
    return QStringLiteral("strokes.html");
}

bool writePageFile(const QString& folder, const QString& page, QString* error)
{
    QSaveFile file(QDir(folder).filePath(pageFileName()));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!page.isEmpty())
        file.write(page.toUtf8() + "\r\n");
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> readPageFile(const QString& folder, QString* error)
{
    QFile file(QDir(folder).filePath(pageFileName()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Reads at most 1024 × 1024 bytes and decodes them as UTF-8; a longer file comes back cut
    // short rather than failing.
    return QString::fromUtf8(file.read(qint64{1024} * 1024));
}

} // namespace strokes
