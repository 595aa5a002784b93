#pragma once

#include <QLoggingCategory>

namespace shell {

// What the shell logs, under "velmora.shell". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcShell)

} // namespace shell
