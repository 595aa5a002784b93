#pragma once

#include "chat/server/ChatServer.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>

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

// Connects fd to port on loopback, as a script does; with SOCK_NONBLOCK it
// returns before the connection is made.
inline void connectSocketToLoopback(int fd, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// A plain socket connected to port on loopback, as a script has; blocking.
inline int connectToLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    connectSocketToLoopback(fd, port);
    return fd;
}

// Runs this thread's events until the time has come.
inline void runEventsUntil(std::chrono::steady_clock::time_point until)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (std::chrono::steady_clock::now() >= until)
            loop.quit();
    });
    check.start(10);
    loop.exec();
}
