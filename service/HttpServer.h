#pragma once

#include "GetDataService.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

// A small HTTP/1.1 server for the service's one address: POST requests to
// the service path with a bounded body; everything else gets an HTTP error.
namespace service {

class HttpServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxHeaderBytes = 16 * 1024;
    static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr int kMaxConnections = 64;

    HttpServer(const GetDataService& service, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Connection {
        QByteArray buffer;
        QTimer* idle = nullptr;
    };

    void accept();
    void read(QTcpSocket* socket);
    // Handles one complete request at the front of the buffer; false when
    // more bytes are needed or the connection was closed.
    bool handleOne(QTcpSocket* socket, Connection& connection);
    void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
                 bool keepAlive, const QByteArray& extraHeaders = {});
    void drop(QTcpSocket* socket);

    const GetDataService& m_service;
    QTcpServer m_server;
    QHash<QTcpSocket*, Connection> m_connections;
};

} // namespace service
