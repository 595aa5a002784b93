#pragma once

#include "chat/protocol/Catalogue.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/Message.h"
#include "chat/server/Allowance.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace chat::server {

// What one student's connection takes in, without sockets: which of her
// messages is handed over, which waits, which is dropped, when her reading
// is held, and what it all costs. Her connection only carries out what it
// answers. Times are milliseconds of one monotonic clock.
//
// Stages:
// - BeforeNick: one message is read. A nickname is handed over (the join);
//   anything else is dropped. Either way nothing more is read until the
//   join (HeldForJoin), which may wait for a place; a connection that never
//   joins is closed by its deadline.
// - HeldForJoin: nothing is read, nothing is taken in ahead.
// - Joined: every message read pays the reading budget (its bytes and
//   protocol::kMessageReadCost, a look-up in the register
//   protocol::kLookupReadCost more), past which reading is held; drawing
//   pays the drawing budget, likewise. What her messages make the server
//   send is charged to the relay budget; past it, what that budget pays
//   for (her lines, renames, "closed;", list and address requests) waits,
//   in the order sent, until the budget is back at empty. A log-in or a
//   registration waits only while a rename of hers sent before it waits,
//   and goes as soon as that rename has gone: both take her name at that
//   moment. Everything else goes on at once, ahead of what waits, because
//   its order against a waiting message changes nothing:
//     - drawing goes to the teacher's boxes only, under no name;
//     - test answers are stored under the id of her log-in and her place;
//     - board posts carry their author in their own text, and a board
//       request is answered with the board whoever asks (its own budget
//       puts it aside when spent; it never waits in her queue);
//     - a log-in or registration with no rename of hers waiting reads a
//       name that no waiting message changes;
//     - "Ip" keeps the connection's own address, a nickname after the
//       join is passed over, and a word nobody knows is dropped.
//   A line that waits a second or more is told, once the wait begins and
//   again, at most every kRetellMs, when her newest waiting line goes out a
//   second or more later than she was last told, with that line's time.
// - Ending: the peer has ended its stream. Nothing waits any more: what
//   waited and what comes is handed over while within its budget and
//   dropped past it (a log-in behind a dropped rename is dropped too).
// - Stopped: the connection is closed or closing; nothing is handed over.
//
// What it holds for the student, the waiting messages in the memory they
// take (their text in one buffer, an index entry each, and the room each
// has grown to) and what her connection takes in ahead while held
// (readAheadRoom), is at most Limits::unread; a message that would take it
// past is dropped and the connection reported flooded, once.
class Intake {
public:
    enum class Stage { BeforeNick, HeldForJoin, Joined, Ending, Stopped };
    enum class Fate { Deliver, Wait, Drop };

    // A line told to wait is told again at most this often.
    static constexpr qint64 kRetellMs = 5000;
    // A line that waits this long is told.
    static constexpr qint64 kToldWaitMs = 1000;
    // What one waiting message's index entry takes.
    static constexpr qsizetype kEntryBytes = 8;

    struct Limits {
        qint64 relayBytesPerSecond = protocol::kRelayBytesPerSecond;
        qint64 relayBurst = protocol::kRelayBurstBytes;
        qint64 drawPiecesPerSecond = protocol::kDrawPiecesPerSecond;
        qint64 drawBurst = protocol::kDrawBurstPieces;
        qint64 readBytesPerSecond = protocol::kReadBytesPerSecond;
        qint64 readBurst = protocol::kReadBurstBytes;
        qsizetype unread = protocol::kMaxUnreadBytes;
    };

    // What to do with a message just read, and after it.
    struct Answer {
        Fate fate = Fate::Drop;
        qint64 holdMs = 0;     // hold reading this long (0: not)
        bool flooded = false;  // what it holds would pass the bound: report it, once
        qint64 tellWaitMs = 0; // tell her that her newest line waits about this long
        bool operator==(const Answer&) const = default;
    };

    Intake(const Limits& limits, qint64 nowMs);

    Stage stage() const { return m_stage; }
    Allowance& allowance() { return m_allowance; }

    // A whole message read; ending: the peer has ended its stream.
    Answer take(const protocol::MessageShape* shape, const protocol::Message& m, bool ending, qint64 nowMs);
    // Her join went through: reading goes on (unless it already did).
    // True when a hold for the join is to be lifted.
    bool joined();
    // The peer has ended its stream: nothing waits for a budget any more.
    void peerEnded();
    // The connection is closed or closing: what waits is dropped.
    void stop();

    // The next waiting message that may be handed over at nowMs, in order;
    // none while the budget it waits for is spent. Past Ending, a waiting
    // message past its budget is dropped instead.
    std::optional<QByteArray> nextDue(qint64 nowMs);
    // When something waiting is due next (a message, or a retelling), in
    // milliseconds from nowMs; -1 when nothing is.
    qint64 wakeInMs(qint64 nowMs);
    // A retelling that came due at nowMs: the newest line's wait to tell;
    // 0 for none.
    qint64 retell(qint64 nowMs);

    // The server sent bytes because of what she said.
    void chargeRelay(qint64 bytes, qint64 nowMs);
    // She drew; the hold it asks for.
    qint64 chargeDrawing(qint64 pieces, qint64 nowMs);
    // She goes on with what an earlier connection spent; the hold it asks
    // for.
    qint64 takeOver(const Allowance& spent, qint64 nowMs);
    // How many are sent each of her lines, the teacher's pane among them.
    void setCopies(int copies) { m_copies = copies > 0 ? copies : 1; }

    bool waits() const { return m_waitingCount > 0; }
    int waitingCount() const { return m_waitingCount; }
    // The memory the waiting messages take.
    qsizetype heldBytes() const;
    // What the connection may take in ahead while held: 0 while held for the
    // join, else what the waiting messages leave of the bound.
    qsizetype readAheadRoom() const;

private:
    enum class Kind : quint8 { Line, Rename, Request, LogIn };
    struct Entry {
        quint32 length;
        Kind kind;
        bool handed; // handed over (or dropped) out of order
    };
    static_assert(sizeof(Entry) <= kEntryBytes);

    Answer takeJoined(const protocol::MessageShape* shape, const protocol::Message& m, qint64 nowMs);
    Answer takeEnding(const protocol::MessageShape* shape, const protocol::Message& m, qint64 nowMs);
    // Keeps m waiting; false when that would pass the bound.
    bool keep(Kind kind, const QByteArray& text);
    // Takes the entry at index i out: its text.
    QByteArray handOver(std::size_t i);
    void dropFront();
    // Moves what waits to the front of its stores, making room for adding
    // bytes more.
    void compact(qsizetype adding);
    // The relay budget's wait; 0 while it is not spent.
    qint64 relayWaitMs(qint64 nowMs);
    // How long her newest waiting line waits from nowMs.
    qint64 newestLineWaitMs(qint64 nowMs);
    // A line was added: whether to tell now (the wait), or later.
    qint64 tellFor(qint64 nowMs);
    void endWait();

    Stage m_stage = Stage::BeforeNick;
    Allowance m_allowance;
    qsizetype m_unread;
    qint64 m_relayRate;
    int m_copies = 1;

    // The waiting messages: their texts one after another in m_texts from
    // m_textAt, their entries in m_entries from m_first.
    QByteArray m_texts;
    qsizetype m_textAt = 0;
    std::vector<Entry> m_entries;
    std::size_t m_first = 0;
    int m_waitingCount = 0;
    int m_renamesWaiting = 0;
    int m_logInsWaiting = 0;
    // The bytes of what waits for the relay budget, ever kept and ever gone,
    // and how many had been kept when her newest line was.
    qint64 m_relayBytesIn = 0;
    qint64 m_relayBytesOut = 0;
    qint64 m_newestLineMark = 0;
    // A rename has gone: the log-ins behind it (up to the next rename) go.
    bool m_freeLogIns = false;
    // A rename was dropped at the end: the log-ins behind it are too.
    bool m_renameDropped = false;

    qint64 m_toldAt = -1;    // when she was last told, in this wait
    qint64 m_toldUntil = -1; // when the line she was told of was to go
    qint64 m_retellAt = -1;  // a retelling held back by kRetellMs
    bool m_floodTold = false;
};

} // namespace chat::server
