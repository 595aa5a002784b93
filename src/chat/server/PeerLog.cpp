/*
 * Counts what connections cause, by kind, in a platform::MinuteTally and writes its lines through
 * one single-shot QTimer. Each count() or countUnaddressed() passes the event to the tally and
 * then calls watch(), which arms the timer for the tally's next due line. When the timer fires, it
 * flushes what is due and arms again for whatever is due next. kindsFor() supplies each kind's
 * text from the options, and escaped() bounds and escapes outside text before it becomes a line's
 * detail.
 */
#include "chat/server/PeerLog.h"

#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"
#include "chat/server/Log.h"
#include "platform/OutsideText.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace chat::server {

namespace {

// The tally finds a kind's text by the kind's int value, so these 14 entries must stay in the
// order of PeerLog::Kind; moving one would write one kind's count under another's text.
std::vector<platform::MinuteTally::Kind> kindsFor(const ChatServerOptions& o)
{
    // Shared opening of the two give-way kinds, GaveWayForJoin and GaveWayPastWaiting.
    const QString gaveWay = QStringLiteral("Closed connections that had waited longest without joining, as ");
    // In the order of PeerLog::Kind.
    return {
        {QStringLiteral("Lost connections that broke")},
        {QStringLiteral("Closed connections that had gone before anything of them was read")},
        {QStringLiteral("Dropped connections that sent more than %1 bytes without a message end").arg(o.bufferLimit)},
        {QStringLiteral("Dropped connections that left more than %1 bytes for them unread").arg(o.outputLimit)},
        {QStringLiteral("Dropped connections that sent more than %1 bytes that waited unread")
             .arg(protocol::kMaxUnreadBytes)},
        {QStringLiteral("Dropped connections that sent no nickname within %1 ms").arg(o.joinDeadlineMs)},
        {QStringLiteral("Refused connections as all %1 places are taken").arg(o.maxStudents)},
        {QStringLiteral("Refused connections from addresses of which more than %1 at once and %2 a minute did not join")
             .arg(o.connectionBurst)
             .arg(o.connectionsPerMinute)},
        {gaveWay + QStringLiteral("a student joining needed its place")},
        {gaveWay + QStringLiteral("more than %1 connections were waiting").arg(o.waitingConnections)},
        {QStringLiteral("Refused the nicknames of students joining")},
        {QStringLiteral("Connections ended by their students")},
        {QStringLiteral("Refused new nicknames of students")},
        {QStringLiteral("Freed the places of connections no longer open")},
    };
}

// Text from outside as one line of the log: cut to `units` UTF-16 code
// units (a surrogate pair whole or not at all), each control, invisible or
// line-breaking character, one drawn as nothing, and a lone surrogate, as
// \uXXXX.
QString escaped(const QString& text, qsizetype units)
{
    QString out;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // The limit is checked before a character is taken, so a pair is never split. With units
        // 40 and 39 already taken, a pair needs 41 and ends the line with "...", while a single
        // unit still fits.
        if (taken + (pair ? 2 : 1) > units) {
            out += QStringLiteral("...");
            break;
        }
        taken += pair ? 2 : 1;
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const QChar::Category category = QChar::category(code);
        // A lone surrogate fails the first test and is escaped, and so is a whole pair that is
        // unprintable or drawn as nothing.
        const bool shown = (pair || !c.isSurrogate()) && QChar::isPrint(code) && category != QChar::Separator_Line
                           && category != QChar::Separator_Paragraph && !platform::drawsNothing(code);
        if (shown) {
            out += c;
            // Copies the low half and steps past it, so the next turn starts at the following
            // character.
            if (pair)
                out += text[++i];
            continue;
        }
        // Escapes a pair as its two units, then the next line skips the low one.
        out += unitEscapes(QStringView(text).sliced(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    return out;
}

} // namespace

// With no writer given, each line goes to lcChatServer at warning or info level, chosen from the
// int kind that the tally passes back.
PeerLog::PeerLog(const ChatServerOptions& options, Write write, Now now)
    : m_tally(kindsFor(options),
              write ? std::move(write)
                    : [](int kind, const QString& line) {
                          if (isWarning(Kind(kind)))
                              qCWarning(lcChatServer).noquote() << line;
                          else
                              qCInfo(lcChatServer).noquote() << line;
                      },
              std::move(now))
{
    // Single-shot, and watch() does not start it when nothing is due, so an idle log sets no
    // timer.
    m_due.setSingleShot(true);
    QObject::connect(&m_due, &QTimer::timeout, [this] {
        m_tally.flush();
        watch();
    });
}

void PeerLog::count(Kind kind, const QString& address, const QString& detail)
{
    m_tally.count(int(kind), address, detail);
    watch();
}

void PeerLog::countUnaddressed(Kind kind, int times)
{
    // Negative counts become 0 before the unsigned cast; otherwise -1 would wrap to the largest
    // quint64.
    m_tally.countUnaddressed(int(kind), quint64(std::max(0, times)));
    watch();
}

void PeerLog::watch()
{
    const std::optional<platform::MinuteTally::Clock::time_point> due = m_tally.nextDue();
    if (!due)
        return;
    // Rounds up so the timer never fires before the line is due: 1.2 ms left waits 2 ms. A time
    // already past waits 0.
    const auto wait = std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(*due - m_tally.now()).count());
    // Restarts only when idle or when the running timer would fire later, so an earlier due line
    // never waits behind a later one; QTimer takes an int, hence the cap.
    if (!m_due.isActive() || m_due.remainingTime() > wait)
        m_due.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

QString PeerLog::refusal(const QString& nick, const QString& why)
{
    // Both parts are cut and escaped separately, so a long nickname cannot crowd out the reason.
    return QLatin1Char('"') + escaped(nick, kNickChars) + QStringLiteral("\": ") + escaped(why, kWhyChars);
}

QString PeerLog::reason(const QString& why)
{
    return escaped(why, kWhyChars);
}

} // namespace chat::server
