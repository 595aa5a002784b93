#pragma once

#include <QLoggingCategory>

namespace platform {

// What the platform layer logs, under "velmora.platform". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace platform
