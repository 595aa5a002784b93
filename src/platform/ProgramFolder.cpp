/*
 * Finds the folder that holds the program's data. When the executable's folder is not usable, it
 * fills a per-user folder with the shipped files. resolve first checks the executable's folder for
 * the marker file and for write access. If either check fails, it creates the AppDataLocation
 * folder and copies into it only the files that folder lacks, keeping their relative paths.
 */
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

bool holdsData(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(ProgramFolder::markerFile()));
}

bool isWritable(const QString& folder)
{
    QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// Copies the shipped files the user folder does not have yet.
void copyShippedFiles(const QString& from, const QString& to)
{
    QDir target(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        const QString destination = target.filePath(relative);
        // A file the user already has, which may have been edited, is kept as it is. Only missing
        // files are copied, so running this on every start leaves existing files alone.
        if (QFileInfo::exists(destination))
            continue;
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QFile::copy(file, destination);
        // Owner read-write, group and others read-only, so the user can change the copy whatever
        // permissions the shipped file had.
        QFile(destination).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace

ProgramFolder ProgramFolder::resolve(const QString& executableFolder)
{
    if (holdsData(executableFolder) && isWritable(executableFolder))
        return ProgramFolder(QDir(executableFolder).absolutePath());

    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(user);
    // Copies only when the executable's folder holds the shipped data. Otherwise the user folder
    // is used as it stands, which may be empty.
    if (holdsData(executableFolder))
        copyShippedFiles(executableFolder, user);
    return ProgramFolder(user);
}

QString ProgramFolder::file(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

} // namespace platform
