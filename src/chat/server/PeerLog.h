#pragma once

#include "platform/MinuteTally.h"

#include <QString>
#include <QTimer>
#include <QtGlobal>

namespace chat::server {

struct ChatServerOptions;

// What the chat server writes to its log (lcChatServer) about what its
// students and their connections cause: the connections it drops, refuses
// or closes and why, the nicknames it refuses, the connections that end. A
// script can cause any number of them, so none is written as it comes: each
// kind is counted and written at most once a minute, with its count and the
// address that caused most of them (platform::MinuteTally). The first of a
// kind after a quiet minute is written at once; a timer of the event loop
// writes the count when it is due, and what is counted and not written yet
// is written when the server ends.
//
// So whatever students do, the log grows by at most kKinds lines a minute
// (kWarnings of them at the warning level, the rest at info, shown only
// with "velmora.chat.server.info=true"), each at most kMostLineBytes bytes
// before the category's prefix: 14 KB a minute at the very most, and one
// line of 150-250 bytes a minute for a flood of one kind. The server's own
// errors (a port it cannot take, the listening socket failing) and the
// teacher's refused renames are not counted: they are written at once.
//
// The event loop's thread only.
class PeerLog {
public:
    enum class Kind {
        // Warnings.
        Lost,               // its connection broke
        GoneBeforeRead,     // gone before anything of it was read
        Overflow,           // it sent more than the message bound without a message end
        Backlogged,         // it left more than the output bound unread
        FloodedUnread,      // more than the read-ahead it sent waited unread
        NoNickInTime,       // no nickname within the join deadline
        ClassFull,          // refused: every place taken by students who joined
        PastThePace,        // refused: its address opened more that did not join than the pace allows
        GaveWayForJoin,     // it had waited longest without joining, and a joining student needed its place
        GaveWayPastWaiting, // it had waited longest without joining, and more than the bound waited
        NickRefused,        // a joining nickname refused
        // Info: routine.
        Ended,         // its student closed it
        RenameRefused, // a new nickname refused
        PlaceFreed,    // the reaper freed the place of a connection no longer open
    };
    static constexpr int kKinds = 14;
    static constexpr int kWarnings = 11;

    // A nickname is cut to this many UTF-16 code units in a line, a reason
    // (why a nickname was refused, a socket's error) to kWhyChars; their
    // control and invisible characters are escaped (\uXXXX), so a line is
    // one line and never more than 6 bytes a code unit of either.
    static constexpr qsizetype kNickChars = 40;
    static constexpr qsizetype kWhyChars = 64;
    // No line is longer, in UTF-8: the longest kind's text with the largest
    // figures, an IPv6 address with its scope, the counts, and the longest
    // detail (a nickname and why it was refused, both escaped throughout).
    static constexpr qsizetype kMostLineBytes = 1000;

    using Write = platform::MinuteTally::Write;
    using Now = platform::MinuteTally::Now;

    // `write` defaults to the server's log, at the kind's level; `now` to
    // the steady clock.
    explicit PeerLog(const ChatServerOptions& options, Write write = {}, Now now = {});

    // One of a kind caused by the connection from address (empty: not
    // known); `detail` ends the kind's next line when it is not empty.
    void count(Kind kind, const QString& address, const QString& detail = {});
    // `times` of a kind whose addresses are not known.
    void countUnaddressed(Kind kind, int times);
    quint64 total(Kind kind) const { return m_tally.total(int(kind)); }

    static bool isWarning(Kind kind) { return int(kind) < kWarnings; }
    // A refused nickname and why, as a line's detail: "\"<nick>\": <why>".
    static QString refusal(const QString& nick, const QString& why);
    // A reason as a line's detail.
    static QString reason(const QString& why);

private:
    // Starts the timer for the next counted line that is due.
    void watch();

    platform::MinuteTally m_tally;
    QTimer m_due;
};

} // namespace chat::server
