/*
 * Defines the shell's logging category, with warnings and more severe messages enabled by default.
 */
#include "shell/Log.h"

namespace shell {

Q_LOGGING_CATEGORY(lcShell, "velmora.shell", QtWarningMsg)

} // namespace shell
