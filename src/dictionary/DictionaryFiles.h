#pragma once

#include <QString>

// The dictionary files of the program folder, under the names the program
// has always used (SQLite files, whatever the extension says).
namespace dictionary {

inline QString wordDictionaryFile()
{
    return QStringLiteral("kinesiskBIG5kod.mdb");
}
inline QString characterDatabaseFile()
{
    return QStringLiteral("Zozazad.era");
}
inline QString studyListFile()
{
    return QStringLiteral("vivovarivedovi.mdb");
}
inline QString cedictFile()
{
    return QStringLiteral("cedict.b5");
}
inline QString defaultListTable()
{
    return QStringLiteral("List1");
}

} // namespace dictionary
