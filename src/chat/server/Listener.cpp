#include "chat/server/Listener.h"

#include <QFile>
#include <QTcpSocket>

#include <utility>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace chat::server {

namespace {

// Whether the peer has gone and left nothing to read.
bool goneUnread(int fd)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
        return false;
    int unread = 0;
    return (p.revents & POLLERR) != 0 || (::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0);
}

} // namespace

Listener::Listener(QObject* parent) : QTcpServer(parent)
{
    setListenBacklogSize(systemBacklog());
}

int Listener::systemBacklog()
{
    // The system cuts a longer queue down to this; SOMAXCONN is its default.
    QFile f(QStringLiteral("/proc/sys/net/core/somaxconn"));
    bool ok = false;
    const int configured = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt(&ok) : 0;
    return ok && configured > 0 ? configured : SOMAXCONN;
}

int Listener::takeGoneBeforeRead()
{
    return std::exchange(m_goneBeforeRead, 0);
}

void Listener::incomingConnection(qintptr descriptor)
{
    if (goneUnread(int(descriptor))) {
        ::close(int(descriptor));
        ++m_goneBeforeRead;
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        // Gone between the look and the take-over.
        delete socket;
        ::close(int(descriptor));
        ++m_goneBeforeRead;
        return;
    }
    addPendingConnection(socket);
}

} // namespace chat::server
