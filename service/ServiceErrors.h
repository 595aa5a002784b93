#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The service's own errors as its log tells them. While one lasts (the
// database unreadable, say) every request may meet it, so each kind is
// written as ClosingLog writes what clients cause: the first after a quiet
// minute at once, then at most one line a minute with the count and the
// last text. Nothing here runs on its own: what is due is written at the
// next error or flush(), which the service calls with each request, and
// what is left when this is destroyed.
//
// Thread-safe; its lock takes nothing, and lines are written outside it.
namespace service {

class ServiceErrors {
public:
    using Clock = std::chrono::steady_clock;

    enum class Kind {
        ReadingNotStarted, // the database could not start a reading
        ReadingFailed,     // a reading failed once begun: its answer a fault, or cut short
    };
    static constexpr int kKinds = 2;

    static constexpr std::chrono::seconds kMinute{60};
    // An error's text is cut to this in the lines here, so that no line is
    // longer than ClosingLog::kMostLineBytes.
    static constexpr qsizetype kTextChars = 240;

    using Write = std::function<void(const QString& line)>;
    using Now = std::function<Clock::time_point()>;

    // `write` defaults to a warning of the service's log; `now` to the
    // steady clock.
    explicit ServiceErrors(Write write = {}, Now now = {});
    // Writes what is counted and not written yet.
    ~ServiceErrors();
    ServiceErrors(const ServiceErrors&) = delete;
    ServiceErrors& operator=(const ServiceErrors&) = delete;

    // One error of a kind, and what it says.
    void note(Kind kind, const QString& text);
    // Writes the counts that are due; costs next to nothing while none is
    // pending.
    void flush();

private:
    struct Tally {
        quint64 pending = 0; // since its last line
        Clock::time_point firstPending;
        std::optional<Clock::time_point> written; // its last line
        QString text;                             // the last error's
    };

    Clock::time_point now() const;
    QString line(Tally& tally, int kind, Clock::time_point at);
    std::vector<QString> takeDue(bool all);
    static bool due(const Tally& tally, Clock::time_point at);
    // Sets when the next count is due, under the lock.
    void planLocked();

    const Write m_write;
    const Now m_now;
    std::mutex m_mutex;
    std::array<Tally, kKinds> m_kinds;
    // When the next count is due: flush() looks at nothing else before then.
    std::atomic<Clock::rep> m_nextDue{Clock::time_point::max().time_since_epoch().count()};
};

} // namespace service
