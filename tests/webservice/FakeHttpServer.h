#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback peer that records the raw bytes of one request and answers
// with canned bytes (or keeps silent), for checking what goes on the wire.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Answer, Silent };

    explicit FakeHttpServer(QObject* parent = nullptr) : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray request() const { return m_request; }
    void setMode(Mode mode) { m_mode = mode; }
    // The whole answer as it goes on the wire; the connection closes after it.
    void setAnswer(const QByteArray& raw) { m_answer = raw; }
    static QByteArray http(int status, const QByteArray& body)
    {
        return "HTTP/1.1 " + QByteArray::number(status)
               + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void onRead(QTcpSocket* s)
    {
        m_request += s->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype lengthAt = m_request.indexOf("Content-Length: ");
        const qsizetype length =
            lengthAt < 0
                ? 0
                : m_request.mid(lengthAt + 16, m_request.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong();
        if (m_request.size() < end + 4 + length || m_mode == Mode::Silent)
            return;
        s->write(m_answer);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_request;
    QByteArray m_answer;
    Mode m_mode = Mode::Answer;
};
