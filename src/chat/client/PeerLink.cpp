/*
 * Lets students exchange display messages directly: a listener takes links from addresses the
 * server has named, and openTo dials one such address at a time. Each link is wrapped in a framed
 * socket whose messages reach the shared CommandParser, tagged with the peer's nickname. Links
 * live in m_links and leave only through free; linksChanged fires whenever the set of links or the
 * state of an outgoing link changes.
 */
#include "chat/client/PeerLink.h"

#include "chat/client/ClientLog.h"
#include "chat/client/CommandParser.h"
#include "chat/protocol/AddressText.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace chat::client {

PeerLink::PeerLink(CommandParser& parser, PeerLinkOptions options, QObject* parent)
    : QObject(parent)
    , m_parser(parser)
    , m_options(std::move(options))
{
    connect(&m_listener, &QTcpServer::newConnection, this, &PeerLink::acceptPending);
}

PeerLink::~PeerLink()
{
    for (const Link& l : m_links) {
        l.socket->shutDown();
        delete l.socket;
    }
}

bool PeerLink::setAllowed(bool on, QString* error)
{
    m_allowed = on;
    if (!on) {
        m_listener.close();
        const bool hadLinks = !m_links.empty();
        // free erases the last link each time, so the loop ends once all are gone.
        while (!m_links.empty())
            free(m_links.back().socket);
        if (hadLinks)
            emit linksChanged();
        return true;
    }
    if (m_listener.isListening())
        return true;
    // m_allowed is set already, so a failed listen still leaves dialling out possible.
    if (!m_listener.listen(m_options.address, m_options.listenPort)) {
        qCWarning(lcChatClient) << "peer link cannot listen on port" << m_options.listenPort << ":"
                                << m_listener.errorString();
        if (error)
            *error = m_listener.errorString();
        return false;
    }
    return true;
}

void PeerLink::nameAddress(const QString& address, const QString& nick)
{
    const QString a = protocol::addressText(address);
    // An address that does not normalise is ignored; an empty nickname names the peer by its
    // address, and a repeat replaces the earlier name.
    if (!a.isEmpty())
        m_named.insert(a, nick.isEmpty() ? a : nick);
}

int PeerLink::linksFrom(const QString& address) const
{
    return int(std::count_if(m_links.begin(), m_links.end(), [&](const Link& l) { return l.address == address; }));
}

void PeerLink::acceptPending()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        const QString from = protocol::addressText(socket->peerAddress());
        // Checks run in order: link off, address never named, then kMaxLinksPerAddress links
        // already from it, counting both directions.
        const char* refusal = !m_allowed                               ? "the peer link is off"
                              : !m_named.contains(from)                ? "the server never named that address"
                              : linksFrom(from) >= kMaxLinksPerAddress ? "too many links from that address"
                                                                       : nullptr;
        if (refusal) {
            qCWarning(lcChatClient) << "refused a peer link from" << from << ":" << refusal;
            socket->abort();
            socket->deleteLater();
        } else {
            adopt(socket, from, false);
        }
        // Emitted for refused connections too.
        emit linksChanged();
    }
}

protocol::FramedSocket* PeerLink::adopt(QTcpSocket* socket, const QString& address, bool outgoing)
{
    protocol::FramedSocket::Limits limits;
    limits.quietMs = m_options.quietMs;
    auto* framed = new protocol::FramedSocket(socket, limits, this);
    m_links.push_back({framed, address, outgoing});
    connect(framed, &protocol::FramedSocket::messageReceived, this, [this, address](const protocol::Message& m) {
        // The name is looked up per message, so a later nameAddress renames the peer; an unnamed
        // address shows as itself.
        m_parser.dispatch(m, Origin::fromPeer(m_named.value(address, address)));
    });
    connect(framed, &protocol::FramedSocket::gone, this, [this, framed] {
        free(framed);
        emit linksChanged();
    });
    return framed;
}

void PeerLink::free(protocol::FramedSocket* socket)
{
    const auto it = std::find_if(m_links.begin(), m_links.end(), [&](const Link& l) { return l.socket == socket; });
    // An unknown socket is ignored, so a second free of the same link does nothing.
    if (it == m_links.end())
        return;
    m_links.erase(it);
    socket->shutDown();
    // Deferred because free can run inside that socket's own signal.
    socket->deleteLater();
}

void PeerLink::closeOutgoing()
{
    // Only the first outgoing link; openTo keeps at most one.
    const auto it = std::find_if(m_links.begin(), m_links.end(), [](const Link& l) { return l.outgoing; });
    if (it == m_links.end())
        return;
    free(it->socket);
    emit linksChanged();
}

bool PeerLink::openTo(const QString& address)
{
    // The old outgoing link closes even when the new one is refused below.
    closeOutgoing();
    const QString to = protocol::addressText(address);
    if (!m_allowed || to.isEmpty() || !m_named.contains(to))
        return false;
    auto* socket = new QTcpSocket;
    protocol::FramedSocket* framed = adopt(socket, to, true);
    // A link that cannot be made is freed without a message.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, framed, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            free(framed);
            emit linksChanged();
        }
    });
    connect(socket, &QTcpSocket::connected, this, &PeerLink::linksChanged);
    socket->connectToHost(QHostAddress(to), m_options.remotePort);
    // Signals the pending link at once; connected signals it again when it opens.
    emit linksChanged();
    return true;
}

} // namespace chat::client
