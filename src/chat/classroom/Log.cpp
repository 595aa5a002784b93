/*
 * Defines the classroom log category; only warnings and above show by default.
 */
#include "chat/classroom/Log.h"

namespace chat::classroom {

Q_LOGGING_CATEGORY(lcClassroom, "velmora.chat.classroom", QtWarningMsg)

} // namespace chat::classroom
