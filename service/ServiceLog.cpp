#include "ServiceLog.h"

namespace service {

Q_LOGGING_CATEGORY(lcService, "velmora.service", QtWarningMsg)

platform::MinuteTally::Write countedLines(std::function<void(const QString& line)> write)
{
    if (!write)
        write = [](const QString& line) { qCWarning(lcService).noquote() << line; };
    return [write = std::move(write)](int, const QString& line) { write(line); };
}

} // namespace service
