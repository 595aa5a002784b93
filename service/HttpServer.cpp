#include "HttpServer.h"

#include "webservice/ServiceProtocol.h"

#include <QTcpSocket>
#include <QTimer>

namespace service {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

} // namespace

HttpServer::HttpServer(const GetDataService& service, QObject* parent)
    : QObject(parent), m_service(service)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::accept);
}

HttpServer::~HttpServer()
{
    const auto sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (m_server.listen(address, port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void HttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_connections.size() >= kMaxConnections) {
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        Connection& c = m_connections[socket];
        c.idle = new QTimer(socket);
        c.idle->setSingleShot(true);
        c.idle->setInterval(kIdleTimeoutMs);
        connect(c.idle, &QTimer::timeout, socket, [this, socket] { drop(socket); });
        c.idle->start();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void HttpServer::drop(QTcpSocket* socket)
{
    if (!m_connections.remove(socket))
        return;
    socket->disconnect(this);
    socket->disconnectFromHost();
    socket->deleteLater();
}

void HttpServer::read(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    it->idle->start();
    while (m_connections.contains(socket) && handleOne(socket, m_connections[socket])) {
    }
}

void HttpServer::respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
                         bool keepAlive, const QByteArray& extraHeaders)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += extraHeaders;
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(body);
    if (!keepAlive) {
        m_connections.remove(socket);
        socket->disconnect(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    }
}

bool HttpServer::handleOne(QTcpSocket* socket, Connection& connection)
{
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (connection.buffer.size() > kMaxHeaderBytes)
            respond(socket, 431, "text/plain", "The request's header is too large.\n", false);
        return false;
    }
    if (headerEnd > kMaxHeaderBytes) {
        respond(socket, 431, "text/plain", "The request's header is too large.\n", false);
        return false;
    }
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        respond(socket, 400, "text/plain", "The request is not HTTP.\n", false);
        return false;
    }
    const QByteArray method = requestLine[0];
    const QByteArray target = requestLine[1];
    const bool http10 = requestLine[2] == "HTTP/1.0";

    qint64 contentLength = -1;
    QByteArray soapAction;
    bool close = http10;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0 || (contentLength >= 0 && n != contentLength)) {
                respond(socket, 400, "text/plain", "The request's length is unclear.\n", false);
                return false;
            }
            contentLength = n;
        } else if (name == "soapaction") {
            soapAction = value;
        } else if (name == "connection") {
            const QByteArray v = value.toLower();
            if (v.contains("close"))
                close = true;
            else if (v.contains("keep-alive"))
                close = false;
        } else if (name == "transfer-encoding") {
            chunked = true;
        }
    }
    if (chunked) {
        respond(socket, 501, "text/plain", "Send the request with a Content-Length.\n", false);
        return false;
    }
    if (target != webservice::protocol::kServicePath) {
        respond(socket, 404, "text/plain", "Nothing is served at this address.\n", false);
        return false;
    }
    if (method != "POST") {
        respond(socket, 405, "text/plain", "Only POST is served.\n", false, "Allow: POST\r\n");
        return false;
    }
    if (contentLength < 0) {
        respond(socket, 411, "text/plain", "The request needs a Content-Length.\n", false);
        return false;
    }
    if (contentLength > kMaxBodyBytes) {
        respond(socket, 413, "text/plain", "The request is too large.\n", false);
        return false;
    }
    if (connection.buffer.size() < headerEnd + 4 + contentLength)
        return false;

    const QByteArray body = connection.buffer.mid(headerEnd + 4, contentLength);
    connection.buffer.remove(0, headerEnd + 4 + contentLength);
    const SoapAnswer answer = m_service.handle(body, soapAction);
    respond(socket, answer.status, "text/xml; charset=utf-8", answer.body, !close);
    return !close;
}

} // namespace service
