#pragma once

#include "chat/protocol/Limits.h"
#include "chat/protocol/Message.h"

#include <QByteArray>
#include <QList>

namespace chat::protocol {

// Cuts the byte stream of one connection into messages, whatever the TCP
// reads were. A message ends at CR (an LF right after it is skipped, also
// when it arrives in the next read), right before the next SOH, or right
// before DC1 followed by "user;". An argument-less message ("\x01relist;") is
// complete as soon as it is whole. Any other unterminated tail waits for its
// terminator or the next message's lead: every message of today ends with a
// terminator, so a stall inside one never cuts it. Only a peer seen leaving
// open a message that older peers sent without terminator ("\x01Nick;Li"
// followed by the next lead) has its tail taken whole with takeTail() after
// a quiet time. A message without lead ("color;") is told apart only after a
// terminated or argument-less message, or after such a quiet time.
class Framer {
public:
    // One message, or the buffered tail, at the most: the line bound.
    static constexpr qsizetype kDefaultLimit = kMaxLineBytes;

    // What feed() does with a message longer than its limit: refuse the
    // stream (feed() returns false), or pass over the message up to its end
    // (CR) or the next lead character and go on with the next one.
    enum class Oversize { Refuse, Skip };

    explicit Framer(qsizetype limit = kDefaultLimit, Oversize oversize = Oversize::Refuse)
        : m_limit(limit)
        , m_oversize(oversize)
    {
    }

    // The board's rows ("\x01msgarray1", "\x01msgarray2") may grow to this
    // larger limit.
    void setBoardLimit(qsizetype limit) { m_boardLimit = limit; }

    // Appends the messages completed by bytes to out. Returns false when a
    // message or the buffered tail exceeds the limit and oversized messages
    // are refused; the connection should then be dropped (the framer is left
    // empty).
    bool feed(QByteArrayView bytes, QList<Message>& out);

    // The unterminated tail of an older peer as one message; false when
    // nothing is pending or the peer is not known to leave messages open (the
    // tail is then a piece of a message: it stays).
    bool takeTail(Message& out);

    bool hasTail() const { return !m_buffer.isEmpty(); }
    // A tail is pending that only a quiet time can complete.
    bool tailWaitsForQuiet() const { return hasTail() && m_peer == Peer::LeavesOpen; }

    // What the messages so far tell of the peer.
    enum class Peer { Unknown, Terminates, LeavesOpen };
    Peer peer() const { return m_peer; }
    qsizetype pending() const { return m_buffer.size(); }
    // What has come of the message being received, from its start.
    QByteArrayView tail() const { return m_buffer; }
    void clear();

    // Splits one whole message into word and argument.
    static Message split(const QByteArray& text);
    // Whether bytes begin one of the board's messages ("msgarray1",
    // "msgarray2"), in any letter case.
    static bool startsBoard(QByteArrayView bytes);

private:
    qsizetype limitFor(const QByteArray& text) const;
    // Start of the bytes after an oversized message's end; m_skipping stays on
    // when the bytes hold none.
    qsizetype skipOversized(QByteArrayView bytes, qsizetype from);

    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer known to hold no end
    bool m_skipLf = false;
    bool m_skipping = false; // inside an oversized message being passed over
    Peer m_peer = Peer::Unknown;
    qsizetype m_limit;
    qsizetype m_boardLimit = 0;
    Oversize m_oversize;
};

} // namespace chat::protocol
