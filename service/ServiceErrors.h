#pragma once

#include "platform/MinuteTally.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

// The service's own errors as its log tells them. While one lasts (the
// database unreadable, say) every request may meet it, so each kind is
// written as what clients cause is (platform::MinuteTally): the first after
// a quiet minute at once, then at most one line a minute with the count of
// those since and the last one's text. Nothing here runs on its own: what
// is due is written at the next error or flush(), which the service calls
// with each request, and what is left when this is destroyed.
//
// Thread-safe; its tally's lock takes nothing, and lines are written outside
// it.
namespace service {

class ServiceErrors {
public:
    using Clock = platform::MinuteTally::Clock;

    enum class Kind {
        ReadingNotStarted, // the database could not start a reading
        ReadingFailed,     // a reading failed once begun: its answer a fault, or cut short
    };
    static constexpr int kKinds = 2;

    // An error's text is cut to this in the lines here, so that no line is
    // longer than ClosingLog::kMostLineBytes.
    static constexpr qsizetype kTextChars = 240;

    using Write = std::function<void(const QString& line)>;

    // `write` defaults to a warning of the service's log; `now` to the
    // steady clock.
    explicit ServiceErrors(Write write = {}, platform::MinuteTally::Now now = {});

    // One error of a kind, and what it says.
    void note(Kind kind, const QString& text);
    // Writes the counts that are due; costs next to nothing before then.
    void flush();

private:
    // Keeps when the next count is due, for flush() to look at first.
    void plan();

    platform::MinuteTally m_tally;
    std::atomic<Clock::rep> m_nextDue{Clock::time_point::max().time_since_epoch().count()};
};

} // namespace service
