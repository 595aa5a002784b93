#pragma once

#include <QString>

// Program-wide state that several windows share: the current list table and
// the exchange service's host.
namespace shell {

struct Globals {
    QString currentTestTable = QStringLiteral("List1"); // CurrentTestTable
    QString serviceHost;                                // ServiceHost
};

Globals& globals();

} // namespace shell
