#pragma once

#include "chat/server/ChatServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The chat server's settings for a benchmark: a free port on loopback.
inline chat::server::ChatServerOptions loopbackOptions()
{
    chat::server::ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    return options;
}

// A plain socket connected to port on loopback, as a script has; blocking.
inline int connectToLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return fd;
}
