#pragma once

#include "chat/server/ChatServer.h"

// The chat server's settings for a benchmark: a free port on loopback.
inline chat::server::ChatServerOptions loopbackOptions()
{
    chat::server::ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    return options;
}
