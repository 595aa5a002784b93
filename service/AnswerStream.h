#pragma once

#include "AnswerSink.h"

#include <QByteArray>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// One answer on its way from the worker that makes it to the connection that
// sends it. The worker writes pieces; the HTTP library's thread takes them, a
// little at a time, as the client reads. At most a window of bytes waits
// between the two: once it is full the worker stops and leaves what is left
// of the answer here (see pause()), and the stream hands it to a worker again
// once the client has taken most of the window. So a slow client holds its
// window and its reading (its place and its connection to the database, no
// snapshot of it), a bounded few hundred KiB, but no worker. The
// stream owns what is left of its answer whenever no worker is making it.
//
// The library's thread never waits: when nothing is ready it suspends the
// connection, and the stream resumes it once something is (a piece, the end,
// the client gone, or the request turned away).
namespace service {

class AnswerStream final : public AnswerSink, public std::enable_shared_from_this<AnswerStream> {
public:
    // What the connection is to send, as far as it is known.
    enum class Outcome {
        Pending,    // nothing yet
        TurnedAway, // it waited too long for a worker: 503
        Whole,      // the whole answer (status and body)
        Pieces,     // a "200" answer, sent as its pieces come
        Abandoned,  // its client has gone: nothing
    };
    // What read() gives besides a length.
    static constexpr qint64 kEnd = -1;      // the answer is complete
    static constexpr qint64 kCutShort = -2; // the answer ends here, short

    // Queues proceed() of a paused stream on a worker; false when none will
    // take it (the server is stopping).
    using HandOn = std::function<bool(const std::shared_ptr<AnswerStream>&)>;

    // `resume` lets the library go on with a suspended connection. The
    // worker stops once `window` bytes wait, and the rest is handed on once
    // at most `lowMark` do. Made by make_shared: it hands itself on.
    AnswerStream(std::function<void()> resume, HandOn handOn, qsizetype window, qsizetype lowMark);

    // The id of the job that makes it, once queued.
    void setJob(quint64 id) { m_job = id; }
    quint64 job() const { return m_job; }

    // On the library's thread.
    // Runs `suspend` with the connection marked as waiting, so that a
    // worker's resume can only follow it.
    void suspend(const std::function<void()>& suspend);
    Outcome outcome() const;
    // The whole answer, taken.
    std::pair<int, QByteArray> takeWhole();
    // Copies what is ready into `buffer`: its length, or kEnd or kCutShort;
    // 0 after running `suspend`, when nothing is ready yet.
    qint64 read(char* buffer, qint64 max, const std::function<void()>& suspend);
    qint64 bytesSent() const;
    // Whether a worker began the answer and it was not yet made to its end
    // (or cut short).
    bool unfinished() const;

    // On any thread.
    // The worker starts: false when the client has gone meanwhile.
    bool start();
    // It waited too long for a worker; its job never runs.
    void turnAway();
    // Its client has gone: the worker stops at its next piece or row, and
    // an answer left waiting for its client is dropped.
    void abandon();
    // The worker stopped with the window full: what is left waits here, and
    // is handed on once the client has taken enough (at once when it has
    // already). Dropped when the client goes.
    void pause(std::unique_ptr<PendingAnswer> rest);
    // On the worker it was handed to: makes more of what was left, and
    // leaves it here again once the window is full.
    void proceed();
    // Whether the service cut the answer short (not its client, not a
    // deadline), and whether it did so at its bound on an answer's size.
    bool cutByService() const;
    bool cutPastBound() const;

    // AnswerSink, on the worker.
    void whole(int status, QByteArray body) override;
    bool part(QByteArray piece) override;
    bool hasRoom() const override;
    void end(bool complete) override;
    void endPastBound() override;
    bool abandoned() const override { return m_abandoned.load(); }

private:
    // Clears the connection's wait under the lock; true when it must be
    // resumed (after the lock is let go).
    bool wakeLocked();
    // Hands what is left on, outside the lock; dropped when nobody takes it.
    void handOn();

    const std::function<void()> m_resume;
    const HandOn m_handOn;
    const qsizetype m_window;
    const qsizetype m_lowMark;
    std::atomic<quint64> m_job{0};
    std::atomic<bool> m_abandoned{false};

    mutable std::mutex m_mutex;
    // What is left of the answer while it waits for its client, and whether
    // it waits for a worker.
    std::unique_ptr<PendingAnswer> m_rest;
    bool m_handedOn = false;
    bool m_suspended = false;
    bool m_started = false;
    bool m_turnedAway = false;
    bool m_hasWhole = false;
    int m_status = 0;
    QByteArray m_body;
    std::deque<QByteArray> m_pieces;
    qsizetype m_offset = 0; // into the first piece
    qsizetype m_held = 0;   // bytes given but not yet taken
    qint64 m_sent = 0;
    bool m_streaming = false;
    bool m_ended = false;
    bool m_complete = false;
    bool m_pastBound = false;
};

} // namespace service
