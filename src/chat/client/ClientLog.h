#pragma once

#include <QLoggingCategory>

// The chat client's one logging category ("velmora.chat.client"), warnings
// by default.
Q_DECLARE_LOGGING_CATEGORY(lcChatClient)
