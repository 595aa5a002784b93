#pragma once

#include <QString>
#include <QStringList>

// Program-wide state that several windows share: the current list table, the
// exchange service's host and the characters of the last dictionary search.
namespace shell {

struct Globals {
    QString currentTestTable = QStringLiteral("List1"); // CurrentTestTable
    QString serviceHost;                                // ServiceHost
    qint16 foundCount = 1;                              // FoundCount
    QStringList foundCharacters;                        // FoundCharacters
};

Globals& globals();

} // namespace shell
