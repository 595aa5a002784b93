#pragma once

#include <QLoggingCategory>

namespace dictionary {

// What the dictionary logs, under "velmora.dictionary". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcDictionary)

} // namespace dictionary
