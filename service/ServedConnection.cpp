#include "ServedConnection.h"

#include "AnswerStream.h"
#include "HttpResponses.h"
#include "ServiceLog.h"
#include "webservice/ServiceProtocol.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>

namespace service {

namespace {

using Phase = ConnectionTable::Phase;

// How much of an answer may wait, made but not yet sent, before its worker
// leaves it to wait for its client (a piece more at most), and how little
// before a worker takes it up again: it then makes a piece or two at a time.
constexpr qsizetype kAnswerWindow = 2 * GetDataService::kPieceBytes;
constexpr qsizetype kAnswerLowMark = GetDataService::kPieceBytes;

constexpr char kHeaderPhase[] = "request header";
constexpr char kNextRequestPhase[] = "waiting for its next request";
constexpr char kBodyPhase[] = "request body";
constexpr char kTurnPhase[] = "wait for a worker";
constexpr char kAnswerPhase[] = "answer";
constexpr char kClosingPhase[] = "closing";

// Counts a request as in progress for as long as anything that carries its
// work on lives: its job, or what is left of its answer while that waits
// for its client.
struct InProgress {
    explicit InProgress(std::atomic<std::size_t>& requests) : m_requests(requests) { ++m_requests; }
    ~InProgress() { --m_requests; }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
    std::atomic<std::size_t>& m_requests;
};

// What is left of an answer, its request counted as in progress meanwhile.
class CountedRest final : public PendingAnswer {
public:
    CountedRest(std::unique_ptr<PendingAnswer> rest, std::shared_ptr<InProgress> counted)
        : m_rest(std::move(rest))
        , m_counted(std::move(counted))
    {
    }
    bool proceed(AnswerSink& sink) override { return m_rest->proceed(sink); }

private:
    std::unique_ptr<PendingAnswer> m_rest;
    std::shared_ptr<InProgress> m_counted;
};

// A phase with no deadline of its own, only a pace: at least `perSecond`
// bytes, as `moved` counts them, over each `window`.
ConnectionWatchdog::Phase paced(const char* name, ClosingLog::Kind closing, std::chrono::milliseconds window,
                                qint64 perSecond, std::function<qint64()> moved)
{
    const qint64 floor = perSecond * window.count() / 1000;
    return {.name = name,
            .time = window,
            .renew =
                [moved = std::move(moved), floor, last = qint64(0)]() mutable {
                    const qint64 now = moved();
                    return now - std::exchange(last, now) >= floor;
                },
            .closing = closing};
}

} // namespace

ServedConnection::ServedConnection(ServingContext& context, MHD_Connection* connection, quint64 key, PeerAddress peer,
                                   int socket)
    : m_context(context)
    , m_connection(connection)
    , m_key(key)
    , m_peer(std::move(peer))
    , m_socket(socket)
{
    if (m_socket < 0)
        return;
    m_context.watchdog.watch(m_key, m_socket, m_peer.share);
    m_context.watchdog.expect(
        m_key,
        {.name = kHeaderPhase, .time = m_context.limits.headerTime, .closing = ClosingLog::Kind::HeaderPastTime});
}

ServedConnection::~ServedConnection()
{
    // Before the socket is closed, and before the body's count goes.
    m_context.watchdog.forget(m_key);
    if (m_begun)
        --m_context.begun;
}

bool ServedConnection::sending() const
{
    int unread = 0;
    return m_dropping || (m_socket >= 0 && ::ioctl(m_socket, FIONREAD, &unread) == 0 && unread > 0);
}

MHD_Result ServedConnection::answered(MHD_Result queued)
{
    m_context.table.enter(m_key, Phase::Served);
    return queued;
}

MHD_Result ServedConnection::turnAway()
{
    ++m_context.turnedAway;
    return answered(queueBusy(m_connection, m_context.limits.retryAfter));
}

MHD_Result ServedConnection::header(const char* url, const char* method, void** requestContext)
{
    m_turnedAway = false;
    if (m_gaveWay)
        return dropRequest(requestContext);
    // Checked before any of the body is read.
    const HttpLimits& limits = m_context.limits;
    if (!lengthIsClear(m_connection))
        return answered(queueError(m_connection, MHD_HTTP_BAD_REQUEST, "The request's length is unclear.\n"));
    if (MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING))
        return answered(
            queueError(m_connection, MHD_HTTP_NOT_IMPLEMENTED, "Send the request with a Content-Length.\n"));
    if (std::strcmp(url, webservice::protocol::kServicePath) != 0
        || MHD_get_connection_values(m_connection, MHD_GET_ARGUMENT_KIND, nullptr, nullptr) > 0)
        return answered(queueError(m_connection, MHD_HTTP_NOT_FOUND, "Nothing is served at this address.\n"));
    if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0)
        return answered(queueError(m_connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only POST is served.\n", "POST"));
    const char* length = MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length)
        return answered(queueError(m_connection, MHD_HTTP_LENGTH_REQUIRED, "The request needs a Content-Length.\n"));
    bool ok = false;
    const qint64 bytes = QByteArray(length).trimmed().toLongLong(&ok);
    if (!ok || bytes > limits.bodyBytes)
        return answered(queueError(m_connection, MHD_HTTP_CONTENT_TOO_LARGE, "The request is too large.\n"));
    // Told to come back once its request is read, so that what it sent
    // meanwhile never meets a closed connection.
    if (m_overLimit || m_context.refusing)
        return dropRequest(requestContext);
    m_begun = true;
    ++m_context.begun;
    m_body.clear();
    m_body.reserve(bytes);
    m_bodyBytes = 0;
    *requestContext = this;
    m_context.table.enter(m_key, Phase::Body);
    m_context.watchdog.expect(m_key,
                              paced(kBodyPhase, ClosingLog::Kind::BodyPastPace, limits.bodyWindow,
                                    limits.bodyFloorBytesPerSecond, [&bytes = m_bodyBytes] { return bytes.load(); }));
    return MHD_YES;
}

MHD_Result ServedConnection::body(const char* data, size_t* size)
{
    if (m_dropping || m_gaveWay) {
        m_bodyBytes += qint64(*size);
        *size = 0;
        m_body = QByteArray();
        return m_bodyBytes > m_context.limits.bodyBytes ? closeExplained() : MHD_YES;
    }
    if (m_body.size() + qint64(*size) > m_context.limits.bodyBytes)
        return MHD_NO;
    m_body.append(data, qsizetype(*size));
    m_bodyBytes = m_body.size();
    *size = 0;
    return MHD_YES;
}

MHD_Result ServedConnection::bodyWhole()
{
    if (m_answer)
        return sendAnswer();
    if (m_gaveWay)
        return closeExplained();
    if (m_dropping || m_context.stopping || !m_context.workers.hasRoom(m_peer.share))
        return turnAway();
    return startAnswer();
}

MHD_Result ServedConnection::dropRequest(void** requestContext)
{
    m_dropping = true;
    m_body = QByteArray();
    m_bodyBytes = 0;
    *requestContext = this;
    // One closing has its time already; one past the served connections
    // sends its body at the pace of any.
    if (!m_closing) {
        m_context.table.enter(m_key, Phase::Body);
        m_context.watchdog.expect(m_key, paced(kBodyPhase, ClosingLog::Kind::BodyPastPace, m_context.limits.bodyWindow,
                                               m_context.limits.bodyFloorBytesPerSecond,
                                               [&bytes = m_bodyBytes] { return bytes.load(); }));
    }
    return MHD_YES;
}

void ServedConnection::closeWithin()
{
    m_closing = true;
    m_context.watchdog.expect(m_key, {.name = kClosingPhase, .time = m_context.limits.closingTime, .routine = true});
}

void ServedConnection::turnAwayAtOnce()
{
    m_overLimit = true;
    m_turnedAway = true;
    closeWithin();
}

void ServedConnection::takePlace()
{
    m_overLimit = false;
    m_turnedAway = false;
    m_closing = false;
    // Its header is whole: what it asks sets its next phase at once, and
    // an answer queued now is bounded as the header's.
    m_context.watchdog.expect(
        m_key,
        {.name = kHeaderPhase, .time = m_context.limits.headerTime, .closing = ClosingLog::Kind::HeaderPastTime});
}

// The request is whole: a worker makes its answer while the connection
// waits, so the library goes on serving the others.
MHD_Result ServedConnection::startAnswer()
{
    ServingContext& context = m_context;
    const quint64 key = m_key;
    const quint64 job = ++context.nextKey;
    WorkerPool& workers = context.workers;
    auto stream =
        std::make_shared<AnswerStream>([connection = m_connection] { MHD_resume_connection(connection); },
                                       [&workers, share = m_peer.share](const std::shared_ptr<AnswerStream>& s) {
                                           return workers.resume(share, [s] { s->proceed(); });
                                       },
                                       kAnswerWindow, kAnswerLowMark);
    stream->setJob(job);
    m_answer = stream;
    context.keepStream(key, stream);
    context.table.enter(key, Phase::Served);
    const char* action = MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, "SOAPAction");
    const QByteArray soapAction = action ? QByteArray(action) : QByteArray();
    stream->suspend([connection = m_connection] { MHD_suspend_connection(connection); });

    // A client that hangs up, and a wait for a worker that lasts too long,
    // end the request before a worker takes it.
    const auto gone = [&workers, stream] {
        workers.withdraw(stream->job());
        stream->abandon();
    };
    const auto turnAway = [&context, stream] {
        if (context.workers.withdraw(stream->job())) {
            ++context.turnedAway;
            stream->turnAway();
        }
    };
    context.watchdog.expect(
        key, {.name = kTurnPhase, .time = context.limits.queueWait, .onDeadline = turnAway, .onGone = gone});
    const auto counted = std::make_shared<InProgress>(context.inProgress);
    const bool posted = workers.post(
        job, m_peer.share, [&context, key, stream, counted, body = std::exchange(m_body, QByteArray()), soapAction] {
            if (!stream->start())
                return;
            // The answer's pace counts from here: making it, then sending it.
            ConnectionWatchdog::Phase answer =
                paced(kAnswerPhase, ClosingLog::Kind::AnswerNotTaken, context.limits.answerWindow,
                      context.limits.answerFloorBytesPerSecond, [stream] { return stream->bytesSent(); });
            answer.onGone = [stream] { stream->abandon(); };
            context.watchdog.expect(key, std::move(answer));
            // What is left once the client has enough waiting for it stays
            // with the stream, which hands it on as the client takes more.
            if (std::unique_ptr<PendingAnswer> rest = context.service.answer(body, soapAction, *stream))
                stream->pause(std::make_unique<CountedRest>(std::move(rest), counted));
        });
    if (!posted) // the server is stopping
        stream->abandon();
    return MHD_YES;
}

// The connection is resumed: what its worker has to say, if anything.
MHD_Result ServedConnection::sendAnswer()
{
    switch (m_answer->outcome()) {
    case AnswerStream::Outcome::Pending:
        m_answer->suspend([connection = m_connection] { MHD_suspend_connection(connection); });
        return MHD_YES;
    case AnswerStream::Outcome::TurnedAway: return queueBusy(m_connection, m_context.limits.retryAfter);
    case AnswerStream::Outcome::Whole: {
        auto [status, body] = m_answer->takeWhole();
        return queueWhole(m_connection, status, std::move(body));
    }
    case AnswerStream::Outcome::Pieces: return queueStream(m_connection, m_answer);
    case AnswerStream::Outcome::Abandoned: break;
    }
    return closeExplained();
}

void ServedConnection::requestEnded(MHD_RequestTerminationCode termination)
{
    ServingContext& context = m_context;
    if (const std::shared_ptr<AnswerStream> stream = std::exchange(m_answer, nullptr)) {
        context.dropStream(m_key);
        if (termination != MHD_REQUEST_TERMINATED_COMPLETED_OK) {
            // Its work stops at its next row, or, waiting for the client, is
            // dropped here.
            if (stream->unfinished())
                ++context.dropped;
            // Ended by the service itself (cut short, past a deadline, or
            // stopping), it was logged where it ended; past the bound on an
            // answer's size, it is counted here, for its client's address.
            const bool pastBound = stream->cutPastBound();
            const bool explained =
                stream->cutByService() || context.watchdog.closedAtDeadline(m_key) || context.stopping;
            stream->abandon();
            if (pastBound)
                context.closings.count(ClosingLog::Kind::AnswerPastBound, m_peer);
            else if (!explained && termination == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED)
                context.closings.count(ClosingLog::Kind::AnswerNotTaken, m_peer);
            else if (!explained)
                context.closings.count(ClosingLog::Kind::ClientGone, m_peer);
        }
    }
    m_body = QByteArray();
    m_dropping = false;
    if (std::exchange(m_begun, false))
        --context.begun;
    // One closing keeps its time.
    if (m_closing)
        return;
    // A kept-alive connection now waits for its next request; closing it
    // when none comes is routine.
    context.table.enter(m_key, Phase::Idle);
    context.watchdog.expect(m_key, {.name = kNextRequestPhase, .time = context.limits.headerTime, .routine = true});
}

void ServedConnection::giveWay(Phase phase)
{
    m_gaveWay = true;
    // One the watchdog has just closed at its bound goes anyway, and the log
    // has said why.
    if (m_context.watchdog.closedAtDeadline(m_key))
        return;
    ++m_context.givenWay;
    // The service has read no request whole on it, so the client is told
    // that it may ask again (408), and then sees the end of what the service
    // sends. What the client sends meanwhile (a request on its way) is read
    // and dropped, never run, and the connection closes once that request is
    // whole, or the client closes, or at its closing time: closed before,
    // the system would answer those bytes with a reset, and the client might
    // never read its 408. The library, busy on this thread, writes nothing
    // to it now, and would write nothing after the end.
    static const char kTimedOut[] = "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n"
                                    "Content-Type: text/plain\r\nContent-Length: 43\r\n\r\n"
                                    "The connection made room for a newer one.\r\n";
    ::send(m_socket, kTimedOut, sizeof kTimedOut - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(m_socket, SHUT_WR);
    closeWithin();
    const unsigned perAddress = m_context.limits.connectionsPerAddress;
    if (phase == Phase::Idle)
        qCDebug(lcService).noquote() << "closing the connection of" << m_peer.text
                                     << "kept open after its answer, for a newer one from its address, which has"
                                     << perAddress << "open";
    else
        m_context.closings.count(ClosingLog::Kind::GaveWay, m_peer);
}

void ServedConnection::cut(ClosingLog::Kind why)
{
    // Its client sends nothing (or, all of its address's closing ones
    // sending, it is the oldest of them): it has been told what it asked,
    // or has asked nothing.
    m_cut = true;
    m_turnedAway = false;
    m_context.closings.count(why, m_peer);
    ::shutdown(m_socket, SHUT_RDWR);
}

} // namespace service
