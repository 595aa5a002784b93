/*
 * Counts each closing or refusal by kind in a platform::MinuteTally, which writes the lines. Lines
 * of the library's about a client wait in m_unnamed until connectionClosed counts one for the
 * closing's address, or a flush counts what is left without an address. Other library lines get a
 * tally kind of their own for each distinct format, up to kLibraryTexts. Flushing runs on a
 * FlushingThread once startFlushing is called, and the destructor stops that thread before the
 * last flush.
 */
#include "ClosingLog.h"

#include "ServiceLog.h"

#include <cstring>
#include <utility>

namespace service {

namespace {

// The tally's index for lines about a client; Kind's values are the first tally indices.
constexpr int kLibraryKind = int(ClosingLog::Kind::LibraryAboutClient);

// The texts of the library's lines that speak of what a client did or
// left undone (libmicrohttpd 0.9.75): a request cut off, a reset, a send to
// one gone, a header or length it cannot take.
constexpr const char* kAboutClient[] = {
    "Socket has been disconnected when reading request.",
    "Connection socket is closed when reading request due to the error:",
    "Connection was closed by remote side with incomplete request.",
    "Failed to send ",
    "Error processing request (HTTP response code is ",
    "Received HTTP/1.1 request without `Host' header.",
    "Too large value of 'Content-Length' header.",
    "Failed to parse `Content-Length' header.",
    "Not enough memory in pool to allocate header record!",
    "Not enough memory in pool to parse cookies!",
    "Failed to push the data from buffers to the network.",
    "Setting %s option to %s state failed",
};

// Kept in Kind's order: tallyKinds adds them in this order and count passes int(kind) as the tally
// index. The byte floor is per window, so 100 bytes a second over a 2000 ms window reads 200
// bytes.
std::array<QString, ClosingLog::kKinds> descriptions(const HttpLimits& limits)
{
    return {
        QStringLiteral("connections closed before their request was whole, each for a newer one from its address, "
                       "which had %1 open")
            .arg(limits.connectionsPerAddress),
        QStringLiteral("connections closed whose request body moved less than %1 bytes in %2 ms")
            .arg(limits.bodyFloorBytesPerSecond * limits.bodyWindow.count() / 1000)
            .arg(limits.bodyWindow.count()),
        QStringLiteral("connections closed whose request header was not whole within %1 ms")
            .arg(limits.headerTime.count()),
        QStringLiteral("clients that hung up before their answer was complete"),
        QStringLiteral("connections closed whose client took less than %1 bytes of its answer in %2 ms, or nothing "
                       "of it for %3 s")
            .arg(limits.answerFloorBytesPerSecond * limits.answerWindow.count() / 1000)
            .arg(limits.answerWindow.count())
            .arg(limits.idleTime.count()),
        QStringLiteral("connections closed at once, unanswered, as the most this service takes were open"),
        QStringLiteral("connections closed at once, unread, each as its address had %1 more closing")
            .arg(limits.closingPerAddress),
        QStringLiteral("lines of libmicrohttpd about its clients"),
        QStringLiteral("answers cut short at the most this service sends in one answer"),
        QStringLiteral("connections closed at once, closing or silent, each for a newcomer as the most this service "
                       "takes were open, from the address that held the most"),
    };
}

// The library's text on one line, never blank, and cut to a bound.
QString oneLine(const QString& text)
{
    QString line = text.simplified();
    if (line.isEmpty())
        return QStringLiteral("(a line without text)");
    // A longer text keeps its first kLibraryTextChars - 3 characters and gains "...", so it is
    // exactly kLibraryTextChars long.
    if (line.size() > ClosingLog::kLibraryTextChars)
        line = line.left(ClosingLog::kLibraryTextChars - 3) + QStringLiteral("...");
    return line;
}

} // namespace

std::vector<platform::MinuteTally::Kind> ClosingLog::tallyKinds(const HttpLimits& limits)
{
    std::vector<platform::MinuteTally::Kind> kinds;
    for (QString& what : descriptions(limits))
        kinds.push_back({std::move(what)});
    // Tally indices kKinds to kKinds + kLibraryTexts - 1, one for each text not about a client.
    for (int i = 0; i < kLibraryTexts; ++i)
        kinds.push_back({QStringLiteral("libmicrohttpd: "), platform::MinuteTally::Form::Text});
    return kinds;
}

ClosingLog::ClosingLog(const HttpLimits& limits, Write write, Now now)
    : m_tally(tallyKinds(limits), countedLines(std::move(write)), std::move(now))
{
}

ClosingLog::~ClosingLog()
{
    // The thread goes first, so it cannot flush while the last counts are made.
    m_flusher.reset();
    countUnnamed();
    m_tally.flushAll();
}

void ClosingLog::startFlushing()
{
    if (!m_flusher)
        m_flusher = std::make_unique<FlushingThread>(kFlushEvery, [this] { flush(); });
}

void ClosingLog::count(Kind kind, const QString& share)
{
    m_tally.count(int(kind), share);
}

bool ClosingLog::aboutClient(const char* format)
{
    // A prefix match, so a format that goes on past a listed text ("Failed to send " and anything
    // after it) matches too.
    for (const char* text : kAboutClient)
        if (std::strncmp(format, text, std::strlen(text)) == 0)
            return true;
    return false;
}

int ClosingLog::libraryKind(const char* format)
{
    const std::lock_guard lock(m_mutex);
    // Formats are compared by their text, but only the pointer is kept in m_formats.
    for (int i = 0; i < m_formatsUsed; ++i)
        if (std::strcmp(m_formats[size_t(i)], format) == 0)
            return kKinds + i;
    if (m_formatsUsed < kLibraryTexts)
        m_formats[size_t(m_formatsUsed++)] = format;
    // Once all slots are taken, a new format gets the last one: with 8 used, it returns 10 + 8 - 1
    // = 17.
    return kKinds + m_formatsUsed - 1;
}

void ClosingLog::libraryLine(const char* format, const QString& text)
{
    if (aboutClient(format)) {
        // Only the text is set here; the line is counted when a closing names its address.
        m_tally.setDetail(kLibraryKind, oneLine(text));
        ++m_unnamed;
        return;
    }
    m_tally.count(libraryKind(format), {}, oneLine(text));
}

void ClosingLog::connectionClosed(const PeerAddress& peer)
{
    quint64 unnamed = m_unnamed.load();
    // Takes one line only if one waits, so a closing with none counts nothing, and this can run
    // alongside countUnnamed's exchange without going below zero.
    do {
        if (unnamed == 0)
            return;
    } while (!m_unnamed.compare_exchange_weak(unnamed, unnamed - 1));
    m_tally.count(kLibraryKind, peer.share);
}

void ClosingLog::countUnnamed()
{
    // Counted with no address, as no closing named one.
    m_tally.countUnaddressed(kLibraryKind, m_unnamed.exchange(0));
}

void ClosingLog::flush()
{
    countUnnamed();
    m_tally.flush();
}

quint64 ClosingLog::total(Kind kind) const
{
    // Lines still waiting for a closing are included, so the total is right before they are
    // counted.
    return m_tally.total(int(kind)) + (kind == Kind::LibraryAboutClient ? m_unnamed.load() : 0);
}

} // namespace service
