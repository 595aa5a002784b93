/*
 * Builds the paths of the "inkorg" work folder below a given program folder and makes that folder
 * on demand, giving a readable reason when it cannot be made.
 */
#include "authoring/WorkFolder.h"

#include <QDir>
#include <QFileInfo>

namespace authoring {

QString workFolderName()
{
    return QStringLiteral("inkorg");
}

QString captureFileName()
{
    return QStringLiteral("0.bmp");
}

std::optional<QString> ensureWorkFolder(const QString& programFolder, QString* error)
{
    const QString path = QDir(programFolder).filePath(workFolderName());
    // An existing folder is returned as it is; otherwise mkpath makes it, with any missing
    // parents.
    if (QFileInfo(path).isDir() || QDir(programFolder).mkpath(workFolderName()))
        return path;
    if (error)
        *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(path));
    return std::nullopt;
}

// Only joins the path and never makes the folder; ensureWorkFolder does that.
QString captureFilePath(const QString& programFolder)
{
    return QDir(QDir(programFolder).filePath(workFolderName())).filePath(captureFileName());
}

} // namespace authoring
