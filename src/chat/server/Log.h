#pragma once

#include <QLoggingCategory>

namespace chat::server {

// The chat server's log: every connection it refuses or drops, and why.
// Warnings and above show by default; "velmora.chat.server.info=true" in
// QT_LOGGING_RULES shows the rest.
Q_DECLARE_LOGGING_CATEGORY(lcChatServer)

} // namespace chat::server
