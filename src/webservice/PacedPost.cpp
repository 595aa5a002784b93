#include "webservice/PacedPost.h"

#include "webservice/ServiceProtocol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>

namespace webservice {

namespace {

// The request body, readable once. Qt's HTTP stack posts a request again on a
// new connection when the first one closes before the answer began; it cannot
// rewind this body, so such a close is reported instead. The service may have
// run the statement already, and an insert must not run twice.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_data.size() - m_read);
        std::memcpy(data, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// How much of an answer that is no "200" is kept for its message: its
// fault, or the start of an error page.
constexpr qsizetype kKeptBytes = qsizetype{64} * 1024;
// Qt takes no more than this from the connection before the program has read
// it, so neither a fast link nor a busy machine can pile an answer up in
// memory while a piece of it is being stored; and the program reads no more
// than this at a time.
constexpr qint64 kReadBufferBytes = qint64{256} * 1024;
// Samples of the bytes received per window of the rate rule: the rule is
// checked this many times a window, each time over the last whole window.
constexpr int kRateSteps = 6;

} // namespace

// One post, with user input held until it ends.
PostResult postOnce(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& envelope,
                    const Pacing& pacing, const AnswerPieces& pieces)
{
    PostResult result;
    OneShotBody body(envelope);
    QNetworkRequest once(request);
    once.setHeader(QNetworkRequest::ContentLengthHeader, envelope.size());
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    const std::unique_ptr<QNetworkReply> reply(network.post(once, &body));
    // Qt hands the read buffer's size to its HTTP thread only once the reply
    // has started its request, which it does from the event loop; a size set
    // before is lost, and one set later comes after bytes that thread read
    // without a bound while this one was busy. So the request is started
    // here, and the bound reaches that thread before the request's body
    // (which goes out from this thread), so before any answer is read.
    QCoreApplication::sendPostedEvents(reply.get(), QEvent::MetaCall);
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    const auto giveUp = [&](bool PostResult::*why) {
        result.*why = true;
        reply->abort();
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
        if (result.status != 0)
            return;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (result.status == 0)
            return;
        start.stop();
        samples.assign(1, result.received);
        rate.start(std::max(pacing.windowMs / kRateSteps, 1));
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, begin);
    const auto take = [&] {
        begin();
        while (reply->isOpen()) {
            const QByteArray piece = reply->read(kReadBufferBytes);
            if (piece.isEmpty())
                return;
            result.received += piece.size();
            if (result.received > protocol::kMaxAnswerBytes) {
                giveUp(&PostResult::tooLarge);
                return;
            }
            if (result.status == 200) {
                if (!pieces(piece, &result.stopReason)) {
                    giveUp(&PostResult::stopped);
                    return;
                }
            } else if (result.kept.size() < kKeptBytes) {
                result.kept += piece.left(kKeptBytes - result.kept.size());
            }
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    // The time-out counts from the last sign of life, so a large answer that
    // keeps arriving is not cut off while a silent peer still is.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, [&] { silence.start(pacing.silenceMs); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        if (total > protocol::kMaxAnswerBytes) {
            giveUp(&PostResult::tooLarge);
            return;
        }
        silence.start(pacing.silenceMs);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(pacing.silenceMs);
    start.start(std::chrono::milliseconds(std::max<qint64>(0, pacing.start.remainingTime())));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();
    start.stop();
    rate.stop();

    const bool gaveUp = result.silent || result.overdue || result.slow || result.tooLarge || result.stopped;
    if (!gaveUp && reply->isOpen())
        take();
    result.error = reply->error();
    // Qt words a close it could not post again after as an unknown error.
    result.errorText =
        result.error == QNetworkReply::ContentReSendError ? QStringLiteral("Connection closed") : reply->errorString();
    if (result.status == 0)
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.retryAfter = reply->rawHeader("Retry-After");
    return result;
}

} // namespace webservice
