#pragma once

#include <QLoggingCategory>

// The exchange service's one logging category: connections it refuses or
// drops, and why.
namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcService)

} // namespace service
