/*
 * Tests how postOnce over an HttpConnection reads raw HTTP answers, both well-formed and hostile,
 * and when it keeps a connection for the next post. RawPeer listens on loopback and collects each
 * connection's bytes until a whole request is in, meaning the head plus the number of body bytes
 * its Content-Length header gives. It then writes its next canned answer. The helper post() sends
 * one fixed statement and appends every body piece handed on to a buffer, which each row then
 * compares with the body it expects.
 */
#include "support/QtTestMain.h"

#include "webservice/HttpConnection.h"
#include "webservice/PacedPost.h"
#include "webservice/ServiceProtocol.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace webservice;

namespace {

// A loopback peer that answers each whole request with the next of its
// answers (the last one again once they run out), as raw bytes, and then
// closes the connection or keeps it open.
class RawPeer : public QObject {
public:
    RawPeer(const QList<QByteArray>& answers, bool closeAfter) : m_answers(answers), m_closeAfter(closeAfter)
    {
        // Port 0 lets the system choose a free port; url() reads it back through serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal may stand for several pending sockets, so all of them are
        // drained. Each socket is parented to the peer, and m_open holds a QPointer so closeIdle
        // skips sockets already deleted.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                m_open << s;
                ++m_connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/svc/x.asmx").arg(m_server.serverPort())); }
    int connections() const { return m_connections; }
    int requests() const { return m_requests; }
    // Closes every open connection and waits until each has closed.
    bool closeIdle()
    {
        for (const QPointer<QTcpSocket>& s : std::as_const(m_open)) {
            if (!s || s->state() != QAbstractSocket::ConnectedState)
                continue;
            // The spy exists before disconnectFromHost, and the state check skips the wait when
            // the socket is already unconnected. Without that check, a close completed within the
            // call would leave wait() to time out after 5 s and report false.
            QSignalSpy closed(s.get(), &QTcpSocket::disconnected);
            s->disconnectFromHost();
            if (s->state() != QAbstractSocket::UnconnectedState && !closed.wait(5000))
                return false;
        }
        return true;
    }

private:
    void onRead(QTcpSocket* s)
    {
        // Bytes are kept per socket across readyRead calls, because a request may arrive in pieces
        // and a kept connection may carry several requests.
        QByteArray& request = m_pending[s];
        request += s->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        const qsizetype at = request.indexOf("\r\nContent-Length: ");
        // A request without a Content-Length header is never counted as whole, so it gets no
        // answer.
        if (end < 0 || at < 0)
            return;
        // 18 is the length of "\r\nContent-Length: ". For "\r\nContent-Length: 12\r\n", the slice
        // starts at "12" and ends before the next CRLF, giving 12.
        const qint64 length = request.mid(at + 18, request.indexOf("\r\n", at + 18) - at - 18).toLongLong();
        if (request.size() < end + 4 + length)
            return;
        // Only the request just answered is removed, so any bytes of a following request on the
        // same connection stay pending.
        request.remove(0, end + 4 + length);
        // With answers {a, b}, requests 0 and 1 get a and b, and every later request gets b again.
        s->write(m_answers.value(m_requests, m_answers.last()));
        ++m_requests;
        if (m_closeAfter)
            s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QByteArray> m_answers;
    bool m_closeAfter;
    QList<QPointer<QTcpSocket>> m_open;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_connections = 0;
    int m_requests = 0;
};

// The callback returns true for every piece, so reading is never stopped by the receiver; only the
// answer's own bytes, bounds or close decide the outcome.
PostResult post(HttpConnection& connection, const QUrl& url, QByteArray* body)
{
    QNetworkRequest request(url);
    request.setRawHeader("SOAPAction", "\"urn:x\"");
    request.setRawHeader("Content-Type", protocol::kContentType);
    Pacing pacing;
    // Generous: no case here may end by the clock.
    pacing.silenceMs = 20000;
    pacing.start = QDeadlineTimer(60000);
    pacing.windowMs = 60000;
    return postOnce(connection, request, "<statement/>", pacing, [body](QByteArrayView piece, QString*) {
        body->append(piece);
        return true;
    });
}

// Only the status line; each row adds its own headers and blank line.
const QByteArray kOk = "HTTP/1.1 200 OK\r\n";
const QByteArray kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

} // namespace

class TestHttpExchange : public QObject {
    Q_OBJECT
private slots:
    // Every answer ends, read whole, refused at a bound, or failed, without
    // waiting on a peer that sends no more; what it says is kept.
    void oddAndHostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error"); // QNetworkReply::NetworkError
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("why"); // part of the error's text
        const int none = QNetworkReply::NoError;
        const int failure = QNetworkReply::ProtocolFailure;
        const int closed = QNetworkReply::RemoteHostClosedError;
        // 100 KiB, which exceeds both the 64 KiB header bound and the 4096-byte chunk-size line
        // bound named in the expected errors.
        const QByteArray endless(qsizetype{100} * 1024, 'a');
        QTest::newRow("Content-Length answer") << kOk + "Content-Length: 11\r\n\r\nhello world" << false << 200 << none
                                               << QByteArray("hello world") << QString();
        QTest::newRow("answer to the connection's close") << kOk + "Connection: close\r\n\r\nhello world" << true << 200
                                                          << none << QByteArray("hello world") << QString();
        QTest::newRow("HTTP/1.0 answer to the close")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true << 200 << none << QByteArray("hello") << QString();
        QTest::newRow("chunked, extensions and trailers")
            << kChunked + "5;name=\"x\"\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n"
            << false << 200 << none << QByteArray("hello world") << QString();
        QTest::newRow("an interim answer first")
            << "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok" << false << 200 << none
            << QByteArray("ok") << QString();
        QTest::newRow("busy, with Retry-After kept")
            << QByteArray("HTTP/1.1 503 Busy\r\nRetry-After: 7\r\nContent-Length: 4\r\n\r\nbusy") << false << 503
            << none << QByteArray() << QString();
        // Status 0 where the head was never complete, so no status could be read.
        QTest::newRow("a header without end") << kOk + "X-Long: " + endless << false << 0 << failure << QByteArray()
                                              << QStringLiteral("headers are longer than 64 KiB");
        QTest::newRow("headers past the bound, line by line")
            << kOk + QByteArray("X-Many: 0123456789abcdef0123456789abcdef\r\n").repeated(2000) << false << 0 << failure
            << QByteArray() << QStringLiteral("headers are longer than 64 KiB");
        QTest::newRow("no HTTP") << QByteArray("SSH-2.0-Other\r\n\r\n") << false << 0 << failure << QByteArray()
                                 << QStringLiteral("no HTTP/1.1 answer");
        // Two differing Content-Length headers are expected to be refused as a length that is no
        // number, with no status kept.
        QTest::newRow("two lengths") << kOk + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc" << false << 0
                                     << failure << QByteArray() << QStringLiteral("length is no number");
        QTest::newRow("a chunk-size line without end")
            << kChunked + "5;" + endless << false << 200 << failure << QByteArray()
            << QStringLiteral("chunk-size line of the answer is longer than 4096 bytes");
        // This hex size is a number but lies past the bound, so the expected error is
        // OperationCanceledError, which the test pairs with tooLarge.
        QTest::newRow("a chunk size past the bound")
            << kChunked + "FFFFFFFFFFFF\r\nhello" << false << 200 << int(QNetworkReply::OperationCanceledError)
            << QByteArray() << QString();
        // Twenty hex digits need 80 bits, more than a 64-bit size holds, so the size is expected
        // to be no number.
        QTest::newRow("a chunk size past any number")
            << kChunked + "10000000000000000000\r\nhello" << false << 200 << failure << QByteArray()
            << QStringLiteral("size in the answer is no number");
        // The chunk says 2 bytes, so "he" is handed on before the bytes after it fail the check
        // for the chunk's end.
        QTest::newRow("a chunk longer than its size")
            << kChunked + "2\r\nhello\r\n0\r\n\r\n"
            << false << 200 << failure << QByteArray("he") << QStringLiteral("does not end where its size says");
        QTest::newRow("trailers without end") << kChunked + "2\r\nhe\r\n0\r\nX-T: " + endless << false << 200 << failure
                                              << QByteArray("he") << QStringLiteral("trailers are longer");
        // A is 10 in hex, but only 5 bytes arrive before the peer closes, and those 5 are expected
        // to be kept.
        QTest::newRow("closed mid-chunk") << kChunked + "A\r\nhello" << true << 200 << closed << QByteArray("hello")
                                          << QStringLiteral("Connection closed");
        QTest::newRow("closed before its length") << kOk + "Content-Length: 10\r\n\r\nhello" << true << 200 << closed
                                                  << QByteArray("hello") << QStringLiteral("Connection closed");
        QTest::newRow("closed within the head")
            << kOk + "Content-Le" << true << 0 << closed << QByteArray() << QStringLiteral("Connection closed");
        QTest::newRow("a length past the largest answer")
            << kOk + "Content-Length: " + QByteArray::number(protocol::kMaxAnswerBytes + 1) + "\r\n\r\nabc" << false
            << 200 << int(QNetworkReply::OperationCanceledError) << QByteArray() << QString();
    }
    // Each row makes exactly one request on a fresh connection and checks status, error, text,
    // body and flags together.
    void oddAndHostileAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closeAfter);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QByteArray, body);
        QFETCH(QString, why);
        RawPeer peer({answer}, closeAfter);
        HttpConnection connection;
        QByteArray read;
        const PostResult result = post(connection, peer.url(), &read);
        QCOMPARE(result.status, status);
        QCOMPARE(int(result.error), error);
        QVERIFY2(result.errorText.contains(why), qPrintable(result.errorText));
        QCOMPARE(read, body);
        QVERIFY(!result.silent && !result.overdue && !result.slow);
        // Only a refusal at a size bound is expected to set tooLarge.
        QCOMPARE(result.tooLarge, error == QNetworkReply::OperationCanceledError);
        // The 503 body is not handed to the callback; it is expected in kept, next to the
        // Retry-After value.
        if (status == 503) {
            QCOMPARE(result.retryAfter, QByteArray("7"));
            QCOMPARE(result.kept, QByteArray("busy"));
        }
        QCOMPARE(peer.requests(), 1);
    }

    // A connection carries the next post when its answer was read whole and
    // it is still open; otherwise the next post makes a new one. Either way
    // each request reaches the peer once.
    void connectionsAreKeptWhileTheyCanCarryAPost_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // True makes the peer close the connection while it is idle, after the first answer and
        // before the second post.
        QTest::addColumn<bool>("closeIdle"); // the peer closes it between the posts
        QTest::addColumn<int>("connections");
        const QByteArray lengthAnswer = kOk + "Content-Length: 2\r\n\r\nok";
        QTest::newRow("kept") << lengthAnswer << false << 1;
        QTest::newRow("kept, chunked") << kChunked + "2\r\nok\r\n0\r\n\r\n" << false << 1;
        // After the idle close, the second post must open a new connection instead of writing to
        // the closed one.
        QTest::newRow("closed by the peer while idle") << lengthAnswer << true << 2;
        // The answer itself asks for a close, so the connection is not reused even though the peer
        // leaves it open.
        QTest::newRow("the answer asks to close")
            << kOk + "Connection: close\r\nContent-Length: 2\r\n\r\nok" << false << 2;
    }
    void connectionsAreKeptWhileTheyCanCarryAPost()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closeIdle);
        QFETCH(int, connections);
        // The peer never closes after answering, so any second connection comes from the client's
        // own choice or from closeIdle.
        RawPeer peer({answer}, false);
        HttpConnection connection;
        for (int i = 0; i < 2; ++i) {
            QByteArray read;
            const PostResult result = post(connection, peer.url(), &read);
            QCOMPARE(int(result.error), int(QNetworkReply::NoError));
            QCOMPARE(read, QByteArray("ok"));
            // Checked after each post, so a request sent twice, for instance as a retry on a stale
            // connection, would be caught at once.
            QCOMPARE(peer.requests(), i + 1);
            if (i == 0 && closeIdle)
                QVERIFY(peer.closeIdle());
        }
        // One connection means the first was reused; two means the second post opened a new one.
        QCOMPARE(peer.connections(), connections);
    }
};

int main(int argc, char** argv)
{
    // Startup is handed to the shared test runner with this test class.
    return testsupport::runQtTest<TestHttpExchange>(argc, argv);
}
#include "http_exchange_test.moc"
