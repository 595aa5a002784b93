#pragma once

#include <QLoggingCategory>

namespace chat::classroom {

// What the classroom logs, under "velmora.chat.classroom". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcClassroom)

} // namespace chat::classroom
