#include "webservice/PacedPost.h"

#include "webservice/HttpAnswerParser.h"
#include "webservice/HttpConnection.h"
#include "webservice/ServiceProtocol.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <deque>

namespace webservice {

namespace {

// How much of an answer that is no "200" is kept for its message: its
// fault, or the start of an error page.
constexpr qsizetype kKeptBytes = qsizetype{64} * 1024;
// Samples of the bytes received per window of the rate rule: the rule is
// checked this many times a window, each time over the last whole window.
constexpr int kRateSteps = 6;
// The service's word that it closes the connection without reading the
// request whole; the connection is not used again.
constexpr int kNotReadStatus = 408;

bool holdsLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// The request's head: its URL's path and query, its host, its headers, and
// the body's length; false when a header would break the head's lines.
bool requestHead(const QNetworkRequest& request, qsizetype bodyBytes, QByteArray* head)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (!target.startsWith('/'))
        target.prepend('/');
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() > 0 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    *head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        // These the post sets itself.
        if (name.compare("Host", Qt::CaseInsensitive) == 0 || name.compare("Content-Length", Qt::CaseInsensitive) == 0
            || name.compare("Connection", Qt::CaseInsensitive) == 0
            || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray value = request.rawHeader(name);
        if (holdsLineBreak(name) || holdsLineBreak(value))
            return false;
        *head += name + ": " + value + "\r\n";
    }
    *head += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n";
    return !holdsLineBreak(target) && !holdsLineBreak(host);
}

// A socket's failure in the terms the sender tells apart: no connection
// made, or one made and lost.
QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error, bool connected)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    default: return connected ? QNetworkReply::RemoteHostClosedError : QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

// One post, with user input held until it ends.
PostResult postOnce(HttpConnection& connection, const QNetworkRequest& request, const QByteArray& envelope,
                    const Pacing& pacing, const AnswerPieces& pieces)
{
    PostResult result;
    QByteArray head;
    if (!requestHead(request, envelope.size(), &head)) {
        result.error = QNetworkReply::UnknownNetworkError; // nothing was sent
        result.errorText = QStringLiteral("a request header holds a line break");
        return result;
    }
    const QString host = request.url().host();
    const auto port = quint16(request.url().port(80));
    QTcpSocket* kept = connection.reusable(host, port);
    QTcpSocket& socket = kept ? *kept : connection.fresh(host, port);
    result.reused = kept != nullptr;
    HttpAnswerParser answer(protocol::kMaxAnswerBytes);
    bool connected = kept != nullptr;
    bool ended = false;
    bool taking = false;
    bool trailing = false; // bytes came after the answer's end

    QEventLoop loop;
    const auto finish = [&](QNetworkReply::NetworkError error, const QString& text) {
        if (ended)
            return;
        ended = true;
        result.error = error;
        result.errorText = text;
        loop.quit();
    };
    const auto giveUp = [&](bool PostResult::*why) {
        result.*why = true;
        finish(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    };
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { giveUp(&PostResult::silent); });
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, &loop, [&] { giveUp(&PostResult::overdue); });
    // The rate rule: the bytes received at each step, the newest last.
    QTimer rate;
    std::deque<qint64> samples;
    QObject::connect(&rate, &QTimer::timeout, &loop, [&] {
        samples.push_back(result.received);
        if (samples.size() <= size_t(kRateSteps))
            return;
        const qint64 moved = samples.back() - samples.front();
        samples.pop_front();
        if (moved < pacing.floorPerWindow)
            giveUp(&PostResult::slow);
    });
    // Once the status and headers are in, the answer has begun: its length
    // no longer counts, its pace does.
    const auto begin = [&] {
        if (result.status != 0 || !answer.headRead())
            return;
        result.status = answer.status();
        result.retryAfter = answer.header("Retry-After");
        start.stop();
        samples.assign(1, result.received);
        rate.start(std::max(pacing.windowMs / kRateSteps, 1));
    };
    // No more than the read buffer is taken at a time, and the socket takes
    // no more from the connection until it is.
    const auto take = [&] {
        if (taking)
            return;
        taking = true;
        while (!ended) {
            const QByteArray bytes = socket.read(HttpConnection::kReadBufferBytes);
            if (bytes.isEmpty())
                break;
            result.heard = true;
            silence.start(pacing.silenceMs);
            QByteArray body;
            trailing = answer.take(bytes, &body) < bytes.size();
            begin();
            if (answer.tooLarge()) {
                giveUp(&PostResult::tooLarge);
                break;
            }
            result.received += body.size();
            if (result.status == 200 && !body.isEmpty()) {
                if (!pieces(body, &result.stopReason)) {
                    giveUp(&PostResult::stopped);
                    break;
                }
            } else if (result.kept.size() < kKeptBytes) {
                result.kept += body.left(kKeptBytes - result.kept.size());
            }
            if (answer.state() == HttpAnswerParser::State::Failed)
                finish(QNetworkReply::ProtocolFailure, answer.error());
            else if (answer.state() == HttpAnswerParser::State::Done)
                finish(QNetworkReply::NoError, {});
        }
        taking = false;
    };
    const auto send = [&] {
        connected = true;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.write(head);
        socket.write(envelope);
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, send);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, take);
    // The time-out counts from the last sign of life either way, so a large
    // answer that keeps arriving is not cut off while a silent peer still is.
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, [&] { silence.start(pacing.silenceMs); });
    const auto lost = [&](QAbstractSocket::SocketError error) {
        // What came before the close is read first: it may end the answer.
        take();
        if (ended)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            answer.closed();
            begin();
            if (answer.state() == HttpAnswerParser::State::Done) {
                finish(QNetworkReply::NoError, {});
                return;
            }
        }
        const QNetworkReply::NetworkError code = networkError(error, connected);
        finish(code, code == QNetworkReply::RemoteHostClosedError ? QStringLiteral("Connection closed")
                     : code == QNetworkReply::HostNotFoundError   ? QStringLiteral("Host %1 not found").arg(host)
                                                                  : socket.errorString());
    };
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, lost);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] { lost(QAbstractSocket::RemoteHostClosedError); });

    silence.start(pacing.silenceMs);
    start.start(std::chrono::milliseconds(std::max<qint64>(0, pacing.start.remainingTime())));
    if (kept)
        send();
    else
        socket.connectToHost(host, port);
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();
    start.stop();
    rate.stop();
    QObject::disconnect(&socket, nullptr, &loop, nullptr);

    // Only a connection whose answer was read to its end, and nothing past
    // it, can carry the next request.
    if (result.error == QNetworkReply::NoError && answer.keepsConnection() && !trailing
        && result.status != kNotReadStatus && socket.state() == QAbstractSocket::ConnectedState)
        connection.keep();
    else
        connection.close();
    return result;
}

} // namespace webservice
