#pragma once

#include "platform/MinuteTally.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>

// The exchange service's one logging category: connections it refuses or
// drops, and why.
namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcService)

// How a counted log of the service writes its lines: through `write` when
// one is given (a test's), else each as a warning of lcService.
platform::MinuteTally::Write countedLines(std::function<void(const QString& line)> write);

} // namespace service
