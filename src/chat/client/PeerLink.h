#pragma once

#include "chat/protocol/FramedSocket.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <vector>

namespace chat::client {

class CommandParser;

struct PeerLinkOptions {
    QHostAddress address = QHostAddress::Any;
    quint16 listenPort = 4500; // 0 picks a free port (tests)
    quint16 remotePort = 4500; // where other students listen
    int quietMs = protocol::FramedSocket::kDefaultQuietMs;
};

// The direct links between students' windows. Off unless the student allows
// it: then it listens for other students and opens one outgoing link at a
// time. Only addresses that the teacher's server named ("NameIP") in this
// session may connect or be connected to; what a peer sends goes through
// the command parser, where only chat lines and drawing take effect, each
// line under the nickname the server gave for the peer's address. A link
// whose peer goes is freed.
class PeerLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLinksPerAddress = 4;

    PeerLink(CommandParser& parser, PeerLinkOptions options = {}, QObject* parent = nullptr);
    ~PeerLink() override;

    // On: listens and may open links. Off: stops listening and closes every
    // link. False (with the reason) when the port cannot be taken; the
    // window then goes on without the link.
    bool setAllowed(bool on, QString* error = nullptr);
    bool isAllowed() const { return m_allowed; }
    bool isListening() const { return m_listener.isListening(); }
    quint16 listeningPort() const { return m_listener.serverPort(); }

    // A "NameIP" reply: this address may connect from now on, and its lines
    // carry nick.
    void nameAddress(const QString& address, const QString& nick);
    // Forgets every named address (a new session with the server).
    void forgetAddresses() { m_named.clear(); }

    // Opens the outgoing link to a named address, closing the previous one.
    // False when the link is off or the address was never named.
    bool openTo(const QString& address);
    void closeOutgoing();

    // Links open or being opened, incoming and outgoing.
    int linkCount() const { return int(m_links.size()); }

signals:
    // A link was accepted, refused, opened or freed.
    void linksChanged();

private:
    struct Link {
        protocol::FramedSocket* socket;
        QString address;
        bool outgoing;
    };

    void acceptPending();
    protocol::FramedSocket* adopt(QTcpSocket* socket, const QString& address, bool outgoing);
    void free(protocol::FramedSocket* socket);
    int linksFrom(const QString& address) const;

    CommandParser& m_parser;
    PeerLinkOptions m_options;
    QTcpServer m_listener;
    bool m_allowed = false;
    QHash<QString, QString> m_named; // address -> nickname
    std::vector<Link> m_links;
};

} // namespace chat::client
