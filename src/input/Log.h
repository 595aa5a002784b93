#pragma once

#include <QLoggingCategory>

namespace input {

// What the input method logs, under "velmora.input". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcInput)

} // namespace input
