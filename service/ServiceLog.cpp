#include "ServiceLog.h"

namespace service {

Q_LOGGING_CATEGORY(lcService, "velmora.service", QtWarningMsg)

} // namespace service
