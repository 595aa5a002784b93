/*
 * Defines the platform category; messages below warning are off by default.
 */
#include "platform/Log.h"

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform", QtWarningMsg)

} // namespace platform
