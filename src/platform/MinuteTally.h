#pragma once

#include "platform/FrequentAddresses.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The rule of a server's log about what its peers cause: nothing they cause
// is written line by line. Each kind of line is counted, and written at most
// once a minute with its count and the address that caused most of them
// (FrequentAddresses: a few entries, however many addresses take part). The
// first of a kind after a quiet minute is written at once, so that a single
// one is seen as it happens; what is counted and not written yet is written
// when the tally ends.
//
// So a log written through a tally grows by at most one line a minute for
// each kind; a line holds its kind's text, an address, two counts, the
// seconds it covers and the kind's last detail, which the caller bounds.
//
// The owner says when to look (flush): a timer of the event loop at
// nextDue(), or a thread of its own. Thread-safe: its lock is the last of
// all (nothing is taken under it), and lines are written outside it, on the
// thread that counted or flushed.
namespace platform {

class MinuteTally {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kMinute{60};

    enum class Form {
        // "<what>: 1, from <address>; more are counted and written once a
        // minute", then "<what>: <n> in the last <s> s, most from <address>
        // (<its count>)"; either ends with "; the last: <detail>" when the
        // kind has a detail.
        Addressed,
        // Lines of one text that name no address: "<what><detail>", then
        // "<what><detail> (<n> such lines in the last <s> s)".
        Text,
    };
    struct Kind {
        QString what;
        Form form = Form::Addressed;
    };

    // A line is written with the index of its kind.
    using Write = std::function<void(int kind, const QString& line)>;
    using Now = std::function<Clock::time_point()>;

    // `now` defaults to the steady clock.
    MinuteTally(std::vector<Kind> kinds, Write write, Now now = {});
    // Writes what is counted and not written yet.
    ~MinuteTally();
    MinuteTally(const MinuteTally&) = delete;
    MinuteTally& operator=(const MinuteTally&) = delete;

    // Counts one of `kind`, caused by `address` (empty: an address not
    // known), and writes its line when it is due. A `detail` that is not
    // empty becomes what the kind's lines end with.
    void count(int kind, const QString& address, const QString& detail = {});
    // Counts `times` of `kind` whose address is not known.
    void countUnaddressed(int kind, quint64 times);
    // The detail of the kind's next line, without counting one.
    void setDetail(int kind, const QString& detail);
    // Writes the lines that are due: a kind counted since its last line a
    // minute ago or more.
    void flush();
    // Writes every kind counted since its last line.
    void flushAll();
    // When the next counted line is due; nothing when none is counted.
    std::optional<Clock::time_point> nextDue() const;

    // How many of a kind were counted in all.
    quint64 total(int kind) const;
    int kinds() const { return int(m_kinds.size()); }
    Clock::time_point now() const;

private:
    struct Tally {
        Kind kind;
        quint64 pending = 0; // counted since its last line
        quint64 total = 0;
        Clock::time_point firstPending;
        std::optional<Clock::time_point> written; // its last line
        FrequentAddresses addresses;
        QString detail;
    };
    using Lines = std::vector<std::pair<int, QString>>;

    void note(int kind, const QString& address, const QString& detail, quint64 times);

    bool due(const Tally& tally, Clock::time_point at) const;
    QString line(Tally& tally, Clock::time_point at);
    Lines take(bool all);
    void writeAll(const Lines& lines) const;

    const Write m_write;
    const Now m_now;
    mutable std::mutex m_mutex;
    std::vector<Tally> m_kinds;
};

} // namespace platform
