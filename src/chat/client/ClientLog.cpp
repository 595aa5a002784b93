/*
 * Defines the category the header declares, with warnings as its default threshold.
 */
#include "chat/client/ClientLog.h"

Q_LOGGING_CATEGORY(lcChatClient, "velmora.chat.client", QtWarningMsg)
