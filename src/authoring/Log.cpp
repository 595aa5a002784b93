/*
 * Defines the authoring log category, with warnings and above shown by default.
 */
#include "authoring/Log.h"

namespace authoring {

Q_LOGGING_CATEGORY(lcAuthoring, "velmora.authoring", QtWarningMsg)

} // namespace authoring
