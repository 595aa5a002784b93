#pragma once

#include "controls/propertybag/Status.h"

#include <QString>
#include <QStringList>

// The files of one folder whose names match a list of wildcard patterns
// separated by ";", sorted by name; letter case is ignored in both.
namespace controls::thumbnail {

class FileList {
public:
    const QString& folder() const { return m_folder; }
    // Fails, changing nothing, when the folder does not exist.
    Status setFolder(const QString& folder);
    // Takes the folder as stored even when it is gone; the list is then empty.
    void setFolderAsStored(const QString& folder);
    const QString& pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    void refresh();
    const QStringList& entries() const { return m_entries; }

private:
    QString m_folder;
    QString m_pattern;
    QStringList m_entries;
};

} // namespace controls::thumbnail
