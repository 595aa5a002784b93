#pragma once

#include "HttpLimits.h"
#include "PeerAddress.h"
#include "ServiceLog.h"
#include "platform/MinuteTally.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the service writes to its log about the closings and refusals its
// clients cause, and about the lines libmicrohttpd writes of its own. A
// client can cause any number of them, so none is written as it comes: each
// kind is counted, and written at most once a minute, with its count and the
// address that caused most of them (FrequentAddresses: a few entries, however
// many addresses take part). The first of a kind after a quiet minute is
// written at once, so that a single one is seen as it happens (the rule of
// platform::MinuteTally, which counts them).
//
// A line of the library's that is not about a client (accept failing for
// lack of files, say) is written in the same way, each text on its own: its
// first in a minute at once, those after it counted. A line of the library's
// about a client names no address; it is counted for the connection the
// library closes next, which is almost always the one it spoke of.
//
// So the log grows by at most one line a minute for each kind, and one for
// each of kLibraryTexts texts of the library's; each line is bounded (see
// kMostLineBytes). The service's own errors are not written here.
//
// Thread-safe: counted on the library's thread and the watchdog's. Its locks
// (its own, for the library's texts and its flusher, and its tally's) are the
// last of all: nothing is taken under them, and lines are written outside
// them.
namespace service {

class ClosingLog {
public:
    using Clock = std::chrono::steady_clock;

    enum class Kind {
        GaveWay,            // closed before its request was whole, for a newer one of its address
        BodyPastPace,       // its request body moved too little in a window
        HeaderPastTime,     // its request header was not whole in time
        ClientGone,         // its client hung up before its answer was complete
        AnswerNotTaken,     // its client took too little of its answer
        RefusedAtBound,     // closed at once, the most connections being open
        CutWhileClosing,    // closed at once, its address having the most closing
        LibraryAboutClient, // a line of the library's about a client
        AnswerPastBound,    // its answer cut short at the most the service sends in one answer
        CutForNewcomer,     // closed at once, closing or silent, for a newcomer at the most connections
    };
    static constexpr int kKinds = 10;

    static constexpr std::chrono::seconds kMinute = platform::MinuteTally::kMinute;
    // Texts of the library's, not about a client, each written on its own;
    // any more share the last.
    static constexpr int kLibraryTexts = 8;
    // A text of the library's is cut to this in the lines here.
    static constexpr qsizetype kLibraryTextChars = 240;
    // No line here is longer: the longest description, an IPv6 address with
    // its port twice over and the counts, or the library's text.
    static constexpr qsizetype kMostLineBytes = 400;
    // How often the counted lines are looked at, once flushing.
    static constexpr std::chrono::seconds kFlushEvery = FlushingThread::kEvery;

    using Write = std::function<void(const QString& line)>;
    using Now = std::function<Clock::time_point()>;

    // `write` defaults to a warning of the service's log; `now` to the
    // steady clock.
    explicit ClosingLog(const HttpLimits& limits, Write write = {}, Now now = {});
    // Writes what is counted and not written yet.
    ~ClosingLog();
    ClosingLog(const ClosingLog&) = delete;
    ClosingLog& operator=(const ClosingLog&) = delete;

    // One closing or refusal a client caused, counted for its address as
    // the limits count it (PeerAddress::share).
    void count(Kind kind, const PeerAddress& peer) { count(kind, peer.share); }
    void count(Kind kind, const QString& share);
    // A line libmicrohttpd wrote: its format, and the text made of it.
    void libraryLine(const char* format, const QString& text);
    // The library closed a connection (on its thread): it names the client
    // of a line of the library's not named yet.
    void connectionClosed(const PeerAddress& peer);
    // Writes the lines that are due: a kind counted since its last line a
    // minute ago or more.
    void flush();
    // Flushes every kFlushEvery on a thread of its own until destroyed.
    void startFlushing();

    // How many of a kind were counted in all.
    quint64 total(Kind kind) const;
    // Whether a format of the library's speaks of something its client did.
    static bool aboutClient(const char* format);

private:
    // The tally's kinds: those of Kind, then the library's texts not about
    // a client, kLibraryTexts of them.
    static std::vector<platform::MinuteTally::Kind> tallyKinds(const HttpLimits& limits);
    // The tally's kind of a text of the library's not about a client.
    int libraryKind(const char* format);
    // Counts the lines of the library's about a client no closing has named.
    void countUnnamed();

    std::mutex m_mutex; // the library's texts
    std::array<const char*, kLibraryTexts> m_formats{};
    int m_formatsUsed = 0;
    // Lines of the library's about a client, counted once a closing names
    // their address (or at the next flush without one).
    std::atomic<quint64> m_unnamed{0};
    platform::MinuteTally m_tally;
    std::unique_ptr<FlushingThread> m_flusher;
};

} // namespace service
