#include "ClosingLog.h"

#include "ServiceLog.h"

#include <cstring>

namespace service {

namespace {

constexpr int kLibraryKind = int(ClosingLog::Kind::LibraryAboutClient);
// A tally of the library's texts not about a client.
constexpr int kLibraryText = -1;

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
    if (line.size() > ClosingLog::kLibraryTextChars)
        line = line.left(ClosingLog::kLibraryTextChars - 3) + QStringLiteral("...");
    return line;
}

} // namespace

ClosingLog::ClosingLog(const HttpLimits& limits, Write write, Now now)
    : m_what(descriptions(limits))
    , m_write(write ? std::move(write) : [](const QString& line) { qCWarning(lcService).noquote() << line; })
    , m_now(std::move(now))
{
    m_library.reserve(kLibraryTexts);
}

ClosingLog::~ClosingLog()
{
    if (m_flusher.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stopped.notify_all();
        m_flusher.join();
    }
    writeAll(takeDue(true));
}

void ClosingLog::startFlushing()
{
    if (m_flusher.joinable())
        return;
    m_flusher = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopped.wait_for(lock, kFlushEvery, [this] { return m_stopping; })) {
            lock.unlock();
            flush();
            lock.lock();
        }
    });
}

ClosingLog::Clock::time_point ClosingLog::now() const
{
    return m_now ? m_now() : Clock::now();
}

bool ClosingLog::due(const Tally& tally, Clock::time_point at) const
{
    return tally.pending > 0 && (!tally.written || at - *tally.written >= kMinute);
}

std::optional<QString> ClosingLog::note(Tally& tally, int kind, Clock::time_point at)
{
    if (tally.pending++ == 0)
        tally.firstPending = at;
    ++tally.total;
    if (!due(tally, at))
        return std::nullopt;
    return line(tally, kind, at);
}

QString ClosingLog::line(Tally& tally, int kind, Clock::time_point at)
{
    const quint64 n = std::exchange(tally.pending, 0);
    tally.written = at;
    const qint64 seconds =
        std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(at - tally.firstPending).count());
    if (kind == kLibraryText)
        return n == 1 ? QStringLiteral("libmicrohttpd: %1").arg(tally.text)
                      : QStringLiteral("libmicrohttpd: %1 (%2 such lines in the last %3 s)")
                            .arg(tally.text)
                            .arg(n)
                            .arg(seconds);
    const FrequentAddresses::Top top = tally.addresses.top();
    tally.addresses.clear();
    const QString address = top.address.isEmpty() ? QStringLiteral("an address not known") : top.address;
    QString text;
    if (n == 1) {
        text = QStringLiteral("%1: 1, from %2; more are counted and written once a minute").arg(m_what[kind], address);
    } else {
        const QString caused =
            top.atLeast == top.atMost ? QString::number(top.atLeast) : QStringLiteral("at least %1").arg(top.atLeast);
        text = QStringLiteral("%1: %2 in the last %3 s, most from %4 (%5)")
                   .arg(m_what[kind])
                   .arg(n)
                   .arg(seconds)
                   .arg(address, top.address.isEmpty() ? QStringLiteral("-") : caused);
    }
    if (kind == kLibraryKind)
        text += QStringLiteral("; the last: ") + tally.text;
    return text;
}

void ClosingLog::writeAll(const std::vector<QString>& lines) const
{
    for (const QString& l : lines)
        m_write(l);
}

void ClosingLog::count(Kind kind, const QString& share)
{
    std::optional<QString> due;
    {
        const std::lock_guard lock(m_mutex);
        Tally& tally = m_kinds[size_t(kind)];
        tally.addresses.add(share);
        due = note(tally, int(kind), now());
    }
    if (due)
        m_write(*due);
}

bool ClosingLog::aboutClient(const char* format)
{
    for (const char* text : kAboutClient)
        if (std::strncmp(format, text, std::strlen(text)) == 0)
            return true;
    return false;
}

ClosingLog::Tally& ClosingLog::libraryTally(const char* format)
{
    for (Tally& t : m_library)
        if (std::strcmp(t.format, format) == 0)
            return t;
    if (m_library.size() < size_t(kLibraryTexts)) {
        m_library.emplace_back();
        m_library.back().format = format;
    }
    return m_library.back();
}

void ClosingLog::libraryLine(const char* format, const QString& text)
{
    std::optional<QString> due;
    {
        const std::lock_guard lock(m_mutex);
        if (aboutClient(format)) {
            m_kinds[size_t(kLibraryKind)].text = oneLine(text);
            ++m_unnamed;
            return;
        }
        Tally& tally = libraryTally(format);
        tally.text = oneLine(text);
        due = note(tally, kLibraryText, now());
    }
    if (due)
        m_write(*due);
}

void ClosingLog::connectionClosed(const PeerAddress& peer)
{
    if (m_unnamed.load() == 0)
        return;
    std::optional<QString> due;
    {
        const std::lock_guard lock(m_mutex);
        if (m_unnamed == 0)
            return;
        --m_unnamed;
        Tally& tally = m_kinds[size_t(kLibraryKind)];
        tally.addresses.add(peer.share);
        due = note(tally, kLibraryKind, now());
    }
    if (due)
        m_write(*due);
}

std::vector<QString> ClosingLog::takeDue(bool all)
{
    std::vector<QString> lines;
    const std::lock_guard lock(m_mutex);
    const Clock::time_point at = now();
    // Lines of the library's no closing has named since the last look.
    if (const quint64 unnamed = m_unnamed.exchange(0); unnamed > 0) {
        Tally& t = m_kinds[size_t(kLibraryKind)];
        if (t.pending == 0)
            t.firstPending = at;
        t.pending += unnamed;
        t.total += unnamed;
    }
    for (int k = 0; k < kKinds; ++k)
        if (Tally& t = m_kinds[size_t(k)]; all ? t.pending > 0 : due(t, at))
            lines.push_back(line(t, k, at));
    for (Tally& t : m_library)
        if (all ? t.pending > 0 : due(t, at))
            lines.push_back(line(t, kLibraryText, at));
    return lines;
}

void ClosingLog::flush()
{
    writeAll(takeDue(false));
}

quint64 ClosingLog::total(Kind kind) const
{
    const std::lock_guard lock(m_mutex);
    return m_kinds[size_t(kind)].total + (kind == Kind::LibraryAboutClient ? m_unnamed.load() : 0);
}

} // namespace service
