#pragma once

#include "ServiceLog.h"
#include "platform/MinuteTally.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// The service's own errors as its log tells them (a Server fault, or an
// answer cut short), and the stored rows its readings pass over rather than
// serve, never what a request is refused for. While one lasts (the database
// unreadable, or a row an admin stored, say) every request may meet it, so
// each kind is written as what clients cause is (platform::MinuteTally): the
// first after a quiet minute at once, then at most one line a minute with the
// count of those since and the last one's text. What is due is written at the next
// error or flush(): once flushing has started, a thread of its own flushes
// every few seconds, so a count is written then even when the service has
// gone quiet; what is left is written when this is destroyed.
//
// Thread-safe: what is due, and when, is kept under the tally's one lock,
// which takes nothing; lines are written outside it.
namespace service {

class ServiceErrors {
public:
    using Clock = platform::MinuteTally::Clock;

    enum class Kind {
        ReadingNotStarted, // the database could not start a reading
        ReadingFailed,     // a reading failed once begun: its answer a fault, or cut short
        ChangeFailed,      // the database could not be opened for a change, or failed under it
        RowsPassedOver,    // a reading passed stored rows over: the program could not read them, or at the horizon
    };
    static constexpr int kKinds = 4;

    // An error's text is cut to this in the lines here, so that no line is
    // longer than ClosingLog::kMostLineBytes.
    static constexpr qsizetype kTextChars = 240;

    using Write = std::function<void(const QString& line)>;

    // `write` defaults to a warning of the service's log; `now` to the
    // steady clock.
    explicit ServiceErrors(Write write = {}, platform::MinuteTally::Now now = {});

    // One error of a kind, and what it says.
    void note(Kind kind, const QString& text);
    // Writes the counts that are due.
    void flush();
    // Flushes every `every` on a thread of its own until destroyed.
    void startFlushing(std::chrono::milliseconds every = FlushingThread::kEvery);

private:
    platform::MinuteTally m_tally;
    // Declared after the tally, which it flushes: it stops first.
    std::unique_ptr<FlushingThread> m_flusher;
};

} // namespace service
