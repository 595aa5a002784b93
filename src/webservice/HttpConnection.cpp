/*
 * Owns at most one socket, along with the host and port it was made for. reusable() hands it back
 * only when it is idle, matches the target and is still connected; otherwise it closes it. fresh()
 * replaces it, and keep() marks it idle after a fully read answer.
 */
#include "webservice/HttpConnection.h"

#include <QTcpSocket>

namespace webservice {

HttpConnection::HttpConnection() = default;

HttpConnection::~HttpConnection()
{
    close();
}

QTcpSocket* HttpConnection::reusable(const QString& host, quint16 port)
{
    if (m_socket && m_idle && host == m_host && port == m_port
        && m_socket->state() == QAbstractSocket::ConnectedState) {
        // A close or stray bytes that came while it was idle are taken now.
        m_socket->waitForReadyRead(0);
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0) {
            // Cleared while the socket is in use, so a second reusable() call before keep() cannot
            // hand it out twice.
            m_idle = false;
            return m_socket.get();
        }
    }
    close();
    return nullptr;
}

QTcpSocket& HttpConnection::fresh(const QString& host, quint16 port)
{
    close();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_host = host;
    m_port = port;
    return *m_socket;
}

void HttpConnection::close()
{
    m_idle = false;
    if (!m_socket)
        return;
    // abort() drops the connection at once, discarding unsent data, before the socket is
    // destroyed.
    m_socket->abort();
    m_socket.reset();
}

} // namespace webservice
