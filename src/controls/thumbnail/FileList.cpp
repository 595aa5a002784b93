/*
 * Keeps the sorted names of files in a folder that match a semicolon-separated pattern, rebuilt by
 * refresh after each folder or pattern change. setFolder rejects an empty or missing folder;
 * setFolderAsStored takes any text, and a missing folder then just gives an empty list.
 */
#include "controls/thumbnail/FileList.h"

#include <QDir>
#include <QFileInfo>

namespace controls::thumbnail {

Status FileList::setFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Status::failure(ErrorCode::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));
    m_folder = folder;
    refresh();
    return Status::success();
}

void FileList::setFolderAsStored(const QString& folder)
{
    m_folder = folder;
    refresh();
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

void FileList::refresh()
{
    m_entries.clear();
    if (m_folder.isEmpty())
        return;
    QDir dir(m_folder);
    if (!dir.exists())
        return;
    QStringList filters;
    // Pattern "*.jpg; ;*.png" gives two filters; one of only separators and spaces leaves the list
    // empty.
    for (const QString& part : m_pattern.split(u';', Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            filters << part.trimmed();
    }
    if (filters.isEmpty())
        return;
    m_entries = dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace controls::thumbnail
