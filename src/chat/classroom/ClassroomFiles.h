#pragma once

#include <QString>

// The classroom's files in the program folder, under the names the program
// has always used (SQLite files, whatever the extension says).
namespace chat::classroom {

inline QString studentsFile()
{
    return QStringLiteral("students.mdb");
}
inline QString boardFile()
{
    return QStringLiteral("MsgBoard.mdb");
}

// Dates in the classroom's tables are stored as this text.
inline QString storedDateFormat()
{
    return QStringLiteral("yyyy-MM-dd");
}

} // namespace chat::classroom
