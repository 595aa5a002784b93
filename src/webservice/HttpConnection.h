#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QTcpSocket;

// The connection to the exchange service, kept from one post to the next to
// the same host and port: a download makes many requests, and a connection
// for each would meet the service's bounds on connections from one address.
namespace webservice {

class HttpConnection {
public:
    // Qt takes no more than this from the connection before the program has
    // read it, so neither a fast link nor a busy machine can pile an answer
    // up in memory while a piece of it is being stored: the peer is held
    // back by the connection's own window.
    static constexpr qint64 kReadBufferBytes = qint64{256} * 1024;

    HttpConnection();
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // The kept connection to `host` and `port` when it is still open and
    // nothing came on it since its last answer; otherwise nullptr, and any
    // kept one is closed. Nothing was sent on one found closed, so a new one
    // may carry the request.
    QTcpSocket* reusable(const QString& host, quint16 port);
    // A new connection to `host` and `port`, not yet connecting, in place of
    // any kept one.
    QTcpSocket& fresh(const QString& host, quint16 port);
    // The connection may carry the next post: its last answer was read to
    // its end and did not ask to close.
    void keep() { m_idle = true; }
    void close();

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    quint16 m_port = 0;
    bool m_idle = false;
};

} // namespace webservice
