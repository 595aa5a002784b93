/*
 * Defines the input method's logging category, with QtWarningMsg as its default threshold.
 */
#include "input/Log.h"

namespace input {

Q_LOGGING_CATEGORY(lcInput, "velmora.input", QtWarningMsg)

} // namespace input
