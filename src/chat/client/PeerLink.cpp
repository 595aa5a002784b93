#include "chat/client/PeerLink.h"

#include "chat/client/AddressText.h"
#include "chat/client/ClientLog.h"
#include "chat/client/CommandParser.h"

#include <QTcpSocket>

#include <algorithm>

namespace chat::client {

PeerLink::PeerLink(CommandParser& parser, PeerLinkOptions options, QObject* parent)
    : QObject(parent)
    , parser_(parser)
    , options_(options)
{
    connect(&listener_, &QTcpServer::newConnection, this, &PeerLink::acceptPending);
}

PeerLink::~PeerLink()
{
    for (const Link& l : links_) {
        l.socket->shutDown();
        delete l.socket;
    }
}

bool PeerLink::setAllowed(bool on, QString* error)
{
    allowed_ = on;
    if (!on) {
        listener_.close();
        const bool hadLinks = !links_.empty();
        while (!links_.empty())
            free(links_.back().socket);
        if (hadLinks)
            emit linksChanged();
        return true;
    }
    if (listener_.isListening())
        return true;
    if (!listener_.listen(options_.address, options_.listenPort)) {
        qCWarning(lcChatClient) << "peer link cannot listen on port" << options_.listenPort << ":"
                                << listener_.errorString();
        if (error)
            *error = listener_.errorString();
        return false;
    }
    return true;
}

void PeerLink::nameAddress(const QString& address, const QString& nick)
{
    const QString a = addressText(address);
    if (!a.isEmpty())
        named_.insert(a, nick.isEmpty() ? a : nick);
}

int PeerLink::linksFrom(const QString& address) const
{
    return int(std::count_if(links_.begin(), links_.end(), [&](const Link& l) { return l.address == address; }));
}

void PeerLink::acceptPending()
{
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        const QString from = addressText(socket->peerAddress());
        const char* refusal = !allowed_                                 ? "the peer link is off"
                              : !named_.contains(from)                 ? "the server never named that address"
                              : linksFrom(from) >= kMaxLinksPerAddress ? "too many links from that address"
                                                                       : nullptr;
        if (refusal) {
            qCWarning(lcChatClient) << "refused a peer link from" << from << ":" << refusal;
            socket->abort();
            socket->deleteLater();
        } else {
            adopt(socket, from, false);
        }
        emit linksChanged();
    }
}

FramedSocket* PeerLink::adopt(QTcpSocket* socket, const QString& address, bool outgoing)
{
    FramedSocket::Limits limits;
    limits.quietMs = options_.quietMs;
    auto* framed = new FramedSocket(socket, limits, this);
    links_.push_back({framed, address, outgoing});
    connect(framed, &FramedSocket::messageReceived, this, [this, address](const protocol::Message& m) {
        parser_.dispatch(m, Origin::fromPeer(named_.value(address, address)));
    });
    connect(framed, &FramedSocket::gone, this, [this, framed] {
        free(framed);
        emit linksChanged();
    });
    return framed;
}

void PeerLink::free(FramedSocket* socket)
{
    const auto it = std::find_if(links_.begin(), links_.end(), [&](const Link& l) { return l.socket == socket; });
    if (it == links_.end())
        return;
    links_.erase(it);
    socket->shutDown();
    socket->deleteLater();
}

void PeerLink::closeOutgoing()
{
    const auto it = std::find_if(links_.begin(), links_.end(), [](const Link& l) { return l.outgoing; });
    if (it == links_.end())
        return;
    free(it->socket);
    emit linksChanged();
}

bool PeerLink::openTo(const QString& address)
{
    closeOutgoing();
    const QString to = addressText(address);
    if (!allowed_ || to.isEmpty() || !named_.contains(to))
        return false;
    auto* socket = new QTcpSocket;
    FramedSocket* framed = adopt(socket, to, true);
    // A link that cannot be made is freed without a message.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, framed, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            free(framed);
            emit linksChanged();
        }
    });
    connect(socket, &QTcpSocket::connected, this, &PeerLink::linksChanged);
    socket->connectToHost(QHostAddress(to), options_.remotePort);
    emit linksChanged();
    return true;
}

} // namespace chat::client
