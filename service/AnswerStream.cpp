/*
 * Carries one answer from the worker that writes it to the library thread that reads it, with all
 * state under one mutex except the atomic abandoned flag. The worker calls whole(), or part() and
 * then end(); the reader asks outcome() and read(), and suspends its connection when nothing is
 * ready. Any writer call that finds the reader suspended calls m_resume after letting go of the
 * lock. When the window fills, the worker pause()s with its remainder; once held bytes fall to
 * lowMark it is handed on, and proceed() continues it on a worker.
 */
#include "AnswerStream.h"

#include <algorithm>
#include <cstring>

namespace service {

AnswerStream::AnswerStream(std::function<void()> resume, HandOn handOn, qsizetype window, qsizetype lowMark)
    : m_resume(std::move(resume))
    , m_handOn(std::move(handOn))
    , m_window(window)
    , m_lowMark(lowMark)
{
}

// std::exchange both reports and clears the suspension, so each suspend gets at most one resume.
bool AnswerStream::wakeLocked()
{
    return std::exchange(m_suspended, false);
}

void AnswerStream::suspend(const std::function<void()>& suspend)
{
    const std::lock_guard lock(m_mutex);
    m_suspended = true;
    // Running it under the lock means a writer's wakeLocked() cannot see the flag, and resume,
    // before the connection is actually suspended.
    suspend();
}

AnswerStream::Outcome AnswerStream::outcome() const
{
    const std::lock_guard lock(m_mutex);
    if (m_abandoned.load())
        return Outcome::Abandoned;
    if (m_turnedAway)
        return Outcome::TurnedAway;
    if (m_hasWhole)
        return Outcome::Whole;
    if (m_streaming || m_ended)
        return Outcome::Pieces;
    return Outcome::Pending;
}

std::pair<int, QByteArray> AnswerStream::takeWhole()
{
    const std::lock_guard lock(m_mutex);
    // Counts the whole body as sent once it is taken.
    m_sent = m_body.size();
    return {m_status, std::exchange(m_body, QByteArray())};
}

qint64 AnswerStream::read(char* buffer, qint64 max, const std::function<void()>& suspend)
{
    std::unique_lock lock(m_mutex);
    if (!m_pieces.empty()) {
        const QByteArray& first = m_pieces.front();
        // For a 100-byte first piece with m_offset 60 and max 64, this copies 40 bytes and pops
        // the piece.
        const qint64 n = std::min<qint64>(max, first.size() - m_offset);
        std::memcpy(buffer, first.constData() + m_offset, size_t(n));
        m_offset += n;
        m_held -= n;
        m_sent += n;
        if (m_offset == first.size()) {
            m_pieces.pop_front();
            m_offset = 0;
        }
        // The rest is handed on once per pause; m_handedOn stays set until proceed() clears it.
        const bool due = m_rest && !m_handedOn && m_held <= m_lowMark;
        m_handedOn = m_handedOn || due;
        // Unlocked first because handOn() may call abandon(), which takes the same mutex.
        lock.unlock();
        if (due)
            handOn();
        return n;
    }
    // Checked only once the queue is empty, so queued pieces are still delivered after abandonment
    // or the end.
    if (m_abandoned.load())
        return kCutShort;
    if (m_ended)
        return m_complete ? kEnd : kCutShort;
    m_suspended = true;
    suspend();
    return 0;
}

qint64 AnswerStream::bytesSent() const
{
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

bool AnswerStream::unfinished() const
{
    const std::lock_guard lock(m_mutex);
    return m_started && !m_hasWhole && !m_ended;
}

bool AnswerStream::start()
{
    const std::lock_guard lock(m_mutex);
    // After this returns true, turnAway() does nothing.
    m_started = !m_abandoned.load() && !m_turnedAway;
    return m_started;
}

void AnswerStream::turnAway()
{
    std::unique_lock lock(m_mutex);
    if (m_started)
        return;
    m_turnedAway = true;
    const bool wake = wakeLocked();
    lock.unlock();
    if (wake)
        m_resume();
}

void AnswerStream::abandon()
{
    std::unique_ptr<PendingAnswer> dropped; // what waited for the client goes outside the lock
    std::unique_lock lock(m_mutex);
    // A second call returns here.
    if (m_abandoned.exchange(true))
        return;
    const bool wake = wakeLocked();
    dropped = std::move(m_rest);
    lock.unlock();
    if (wake)
        m_resume();
}

void AnswerStream::pause(std::unique_ptr<PendingAnswer> rest)
{
    std::unique_lock lock(m_mutex);
    if (m_abandoned.load())
        return; // dropped on the way out, after the lock
    m_rest = std::move(rest);
    // Above the low mark, read() hands the rest on later instead.
    if (m_held > m_lowMark)
        return;
    m_handedOn = true;
    lock.unlock();
    handOn();
}

void AnswerStream::proceed()
{
    std::unique_lock lock(m_mutex);
    std::unique_ptr<PendingAnswer> rest = std::move(m_rest);
    m_handedOn = false;
    lock.unlock();
    // False means the window filled again, so the rest is stored for the next hand-off; it is null
    // if abandon() took it.
    if (rest && !rest->proceed(*this))
        pause(std::move(rest));
}

void AnswerStream::handOn()
{
    // When no worker will take it, the stream abandons itself, which drops the rest and wakes the
    // reader, who then gets kCutShort.
    if (!m_handOn(shared_from_this()))
        abandon();
}

bool AnswerStream::cutByService() const
{
    const std::lock_guard lock(m_mutex);
    return m_ended && !m_complete && !m_abandoned.load();
}

bool AnswerStream::cutPastBound() const
{
    const std::lock_guard lock(m_mutex);
    return m_pastBound;
}

void AnswerStream::whole(int status, QByteArray body)
{
    std::unique_lock lock(m_mutex);
    m_status = status;
    m_body = std::move(body);
    m_hasWhole = true;
    const bool wake = wakeLocked();
    lock.unlock();
    if (wake)
        m_resume();
}

bool AnswerStream::part(QByteArray piece)
{
    std::unique_lock lock(m_mutex);
    if (m_abandoned.load())
        return false;
    m_held += piece.size();
    m_pieces.push_back(std::move(piece));
    m_streaming = true;
    const bool wake = wakeLocked();
    lock.unlock();
    if (wake)
        m_resume();
    return true;
}

bool AnswerStream::hasRoom() const
{
    const std::lock_guard lock(m_mutex);
    // Once abandoned it reports room, so the worker reaches part(), which returns false and stops
    // it.
    return m_held < m_window || m_abandoned.load();
}

void AnswerStream::endPastBound()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set in its own lock scope because end() takes the mutex itself.
        m_pastBound = true;
    }
    end(false);
}

void AnswerStream::end(bool complete)
{
    std::unique_lock lock(m_mutex);
    m_ended = true;
    m_complete = complete;
    const bool wake = wakeLocked();
    lock.unlock();
    if (wake)
        m_resume();
}

} // namespace service
