#pragma once

#include <QLoggingCategory>

namespace authoring {

// What stroke authoring logs, under "velmora.authoring". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcAuthoring)

} // namespace authoring
