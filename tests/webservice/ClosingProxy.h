#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>

#include <sys/socket.h>

// A loopback proxy in front of the service that drops connections as a proxy
// or a router in front of it may: each whole request that comes is passed on
// and its answer passed back, or its connection is dropped, as `fate` says
// for the request's number on its connection and in all (both from 1). The
// connection to the service is kept as long as the client's.
//
// A drop is a plain close or a reset (SO_LINGER 0): as the request comes,
// before the service sees it (Unsent); once the service has it, as its
// answer begins, with nothing of it passed back (Unanswered); or, a plain
// close, after the first bytes of its answer's status line (CutInHead) or of
// its body (CutInBody).
class ClosingProxy : public QObject {
public:
    enum class Fate { Pass, Unsent, Unanswered, CutInHead, CutInBody };
    enum class Drop { Close, Reset };
    using FateOf = std::function<Fate(int onConnection, int inAll)>;
    // What a cut answer passes back of its status line or of its body.
    static constexpr qsizetype kCutBytes = 10;

    ClosingProxy(quint16 servicePort, FateOf fate, Drop drop = Drop::Close)
        : m_servicePort(servicePort)
        , m_fate(std::move(fate))
        , m_drop(drop)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                accept(client);
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // Whole requests that came, dropped ones too.
    int requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Whole requests that came whose body holds `text`.
    int received(const QByteArray& text) const
    {
        return int(std::count_if(m_bodies.cbegin(), m_bodies.cend(),
                                 [&text](const QByteArray& body) { return body.contains(text); }));
    }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> service;
        QByteArray pending; // of the client's next request
        QByteArray unsent;  // to the service, until it is connected
        int onConnection = 0;
        Fate fate = Fate::Pass; // of the request being answered
        QByteArray answer;      // what came of a cut answer
    };

    Link* linkOf(QTcpSocket* client)
    {
        const auto it = m_links.find(client);
        return it == m_links.end() ? nullptr : &*it;
    }

    void accept(QTcpSocket* client)
    {
        ++m_connections;
        client->setParent(this);
        auto* service = new QTcpSocket(client);
        Link& link = m_links[client];
        link.client = client;
        link.service = service;
        connect(client, &QTcpSocket::readyRead, this, [this, client] { fromClient(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] { end(client); });
        connect(service, &QTcpSocket::connected, this, [this, client] {
            if (Link* l = linkOf(client)) {
                l->service->write(l->unsent);
                l->unsent.clear();
            }
        });
        connect(service, &QTcpSocket::readyRead, this, [this, client] { fromService(client); });
        connect(service, &QTcpSocket::disconnected, this, [this, client] {
            if (Link* l = linkOf(client))
                l->client->disconnectFromHost();
        });
        service->connectToHost(QHostAddress::LocalHost, m_servicePort);
    }

    static qsizetype requestEnd(const QByteArray& bytes)
    {
        const qsizetype head = bytes.indexOf("\r\n\r\n");
        const qsizetype at = bytes.toLower().indexOf("\r\ncontent-length:");
        if (head < 0 || at < 0)
            return -1;
        const qsizetype lineEnd = bytes.indexOf("\r\n", at + 2);
        const qsizetype end = head + 4 + bytes.mid(at + 17, lineEnd - at - 17).trimmed().toLongLong();
        return bytes.size() >= end ? end : -1;
    }

    void fromClient(QTcpSocket* client)
    {
        Link* found = linkOf(client);
        if (!found)
            return;
        Link& link = *found;
        link.pending += client->readAll();
        for (qsizetype end = requestEnd(link.pending); end >= 0; end = requestEnd(link.pending)) {
            const QByteArray request = link.pending.left(end);
            link.pending.remove(0, end);
            ++m_requests;
            m_bodies += request.mid(request.indexOf("\r\n\r\n") + 4);
            link.fate = m_fate(++link.onConnection, m_requests);
            link.answer.clear();
            if (link.fate == Fate::Unsent) {
                drop(client);
                return;
            }
            if (link.service->state() == QAbstractSocket::ConnectedState)
                link.service->write(request);
            else
                link.unsent += request;
        }
    }

    void fromService(QTcpSocket* client)
    {
        Link* found = linkOf(client);
        if (!found)
            return;
        Link& link = *found;
        const QByteArray answer = link.service->readAll();
        if (link.fate == Fate::Unanswered) {
            drop(client);
            return;
        }
        if (link.fate == Fate::CutInHead || link.fate == Fate::CutInBody) {
            link.answer += answer;
            const qsizetype head = link.answer.indexOf("\r\n\r\n");
            if (link.fate == Fate::CutInBody && head < 0)
                return;
            const qsizetype cut = kCutBytes + (link.fate == Fate::CutInBody ? head + 4 : 0);
            if (link.answer.size() < cut)
                return;
            client->write(link.answer.left(cut));
            link.service->abort(); // nothing more of it comes
            client->disconnectFromHost();
            return;
        }
        client->write(answer);
    }

    // Drops the client's connection as the proxy is told, and its
    // connection to the service with it.
    void drop(QTcpSocket* client)
    {
        if (m_drop == Drop::Reset) {
            const linger now{1, 0};
            ::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            client->abort();
        } else {
            client->disconnectFromHost();
        }
        end(client);
    }

    void end(QTcpSocket* client)
    {
        const auto it = m_links.find(client);
        if (it == m_links.end())
            return;
        const QPointer<QTcpSocket> service = it->service;
        m_links.erase(it);
        if (service)
            service->abort();
        client->deleteLater();
    }

    QTcpServer m_server;
    const quint16 m_servicePort;
    const FateOf m_fate;
    const Drop m_drop;
    QHash<QTcpSocket*, Link> m_links;
    QByteArrayList m_bodies;
    int m_requests = 0;
    int m_connections = 0;
};
