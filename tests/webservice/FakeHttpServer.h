#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A loopback peer that records the raw bytes of the last request and answers
// with canned bytes, for checking what goes on the wire: whole, or one byte
// every few milliseconds (Trickle), or it keeps silent, or hangs up once the
// request is in, or closes each connection as soon as it is made, or sends
// the first half of its answer and then closes (HalfAnswer) or keeps silent
// (HalfAnswerSilent, until sendRest()), or sends the status and headers at
// once and the body a piece at a time (Paced), or sends its answer and then
// a repeated piece for as long as the client takes it (Endless).
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Answer, Silent, HangUp, Trickle, CloseAtOnce, HalfAnswer, HalfAnswerSilent, Paced, Endless };

    explicit FakeHttpServer(QObject* parent = nullptr) : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                if (m_mode == Mode::CloseAtOnce) {
                    s->close();
                    continue;
                }
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    FakeHttpServer(Mode mode, const QByteArray& answer) : FakeHttpServer()
    {
        m_mode = mode;
        m_answer = answer;
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // A loopback host whose port was just free: nothing listens there.
    static QString unheardHost()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    QByteArray request() const { return m_request; }
    // Whole requests received.
    int requests() const { return m_requests; }
    void setMode(Mode mode) { m_mode = mode; }
    // The whole answer as it goes on the wire; the connection closes after it.
    void setAnswer(const QByteArray& raw) { m_answer = raw; }
    // Answers given to the first requests, before the answer above.
    void setFirstAnswers(const QList<QByteArray>& raws) { m_firstAnswers = raws; }
    // Paced: `bytes` of the body every `intervalMs`; `sent` is told each
    // time, with the body's bytes sent so far.
    void setPace(qsizetype bytes, int intervalMs)
    {
        m_paceBytes = bytes;
        m_paceMs = intervalMs;
    }
    // Paced by the clock instead: each tick sends what `bytesPerSecond` has
    // allowed since the body began, so a late tick on a loaded machine never
    // lowers the rate.
    void setRate(qint64 bytesPerSecond, int intervalMs)
    {
        m_rate = bytesPerSecond;
        m_paceMs = intervalMs;
    }
    std::function<void(qsizetype sent)> sent;
    // Endless: what follows the answer, again and again.
    void setRepeated(const QByteArray& piece) { m_repeated = piece; }
    // HalfAnswerSilent: the rest of the answer, then the close.
    void sendRest()
    {
        if (!m_halfSent)
            return;
        m_halfSent->write(m_rest);
        m_halfSent->disconnectFromHost();
    }
    static QByteArray http(int status, const QByteArray& body, const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status)
               + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
    }

private:
    void onRead(QTcpSocket* s)
    {
        // A new connection starts a new request.
        if (s->property("started").isNull()) {
            s->setProperty("started", true);
            m_request.clear();
        }
        m_request += s->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype lengthAt = m_request.indexOf("Content-Length: ");
        const qsizetype length =
            lengthAt < 0
                ? 0
                : m_request.mid(lengthAt + 16, m_request.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong();
        if (m_request.size() < end + 4 + length || s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        const QByteArray answer = m_requests < m_firstAnswers.size() ? m_firstAnswers[m_requests] : m_answer;
        ++m_requests;
        if (m_mode == Mode::Silent)
            return;
        if (m_mode == Mode::HangUp) {
            s->abort();
            return;
        }
        if (m_mode == Mode::HalfAnswer || m_mode == Mode::HalfAnswerSilent) {
            s->write(answer.left(answer.size() / 2));
            if (m_mode == Mode::HalfAnswer)
                s->disconnectFromHost();
            m_halfSent = s;
            m_rest = answer.mid(answer.size() / 2);
            return;
        }
        if (m_mode == Mode::Paced) {
            const qsizetype headEnd = answer.indexOf("\r\n\r\n") + 4;
            s->write(answer.left(headEnd));
            auto* timer = new QTimer(s);
            QElapsedTimer clock;
            clock.start();
            connect(timer, &QTimer::timeout, s, [this, s, answer, headEnd, clock, at = headEnd]() mutable {
                if (at >= answer.size()) {
                    s->disconnectFromHost();
                    return;
                }
                const qsizetype bytes =
                    m_rate > 0 ? qsizetype(m_rate * clock.elapsed() / 1000) - (at - headEnd) : m_paceBytes;
                if (bytes <= 0)
                    return;
                s->write(answer.mid(at, bytes));
                at += bytes;
                if (sent)
                    sent(std::min(at, answer.size()) - (answer.indexOf("\r\n\r\n") + 4));
            });
            timer->start(m_paceMs);
            return;
        }
        if (m_mode == Mode::Endless) {
            // More goes out only as the client takes it.
            const auto more = [this, s] {
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 64 * 1024)
                    s->write(m_repeated);
            };
            connect(s, &QTcpSocket::bytesWritten, s, more);
            s->write(answer);
            more();
            return;
        }
        if (m_mode == Mode::Trickle) {
            auto* timer = new QTimer(s);
            connect(timer, &QTimer::timeout, s, [s, answer, sent = qsizetype(0)]() mutable {
                if (sent < answer.size())
                    s->write(answer.mid(sent++, 1));
                else
                    s->disconnectFromHost();
            });
            timer->start(10);
            return;
        }
        s->write(answer);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_request;
    QByteArray m_answer;
    QList<QByteArray> m_firstAnswers;
    qsizetype m_paceBytes = 1;
    int m_paceMs = 10;
    qint64 m_rate = 0;
    QByteArray m_repeated;
    QPointer<QTcpSocket> m_halfSent;
    QByteArray m_rest;
    int m_requests = 0;
    Mode m_mode = Mode::Answer;
};
