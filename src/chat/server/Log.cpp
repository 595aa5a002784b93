/*
 * Declares the server's log category, showing warnings and above unless rules enable more.
 */
#include "chat/server/Log.h"

namespace chat::server {

Q_LOGGING_CATEGORY(lcChatServer, "velmora.chat.server", QtWarningMsg)

} // namespace chat::server
