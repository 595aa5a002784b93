/*
 * Cuts a connection's byte stream into messages. feed() appends each read to a buffer, first
 * dropping an LF still owed to a CR that ended the last read and any rest of an oversized message
 * being passed over. It then takes whole any message bareMessageLength reports, or scans for the
 * next CR, SOH, or DC1 that starts a user list. m_scanned keeps how far the buffer is known to
 * hold no end, so a stalled tail is not scanned again. The first message of a word older peers
 * left open records whether this peer terminates it, and takeTail() depends on that.
 */
#include "chat/protocol/Framer.h"

#include "chat/protocol/Catalogue.h"

#include <algorithm>

namespace chat::protocol {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kSoh = '\x01';
constexpr char kDc1 = '\x11';

// DC1 at i starts a user list when "user;" follows; -1 when the bytes so far
// cannot tell yet.
int dc1StartsUserList(const QByteArray& b, qsizetype i)
{
    // Letters are lowered before the compare, so "\x11USER;" matches too. "\x11us" at the end of
    // the buffer gives -1, and "\x11usx" gives 0.
    static const char kUser[] = "user;";
    for (int k = 0; k < 5; ++k) {
        const qsizetype j = i + 1 + k;
        if (j >= b.size())
            return -1;
        char c = b[j];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kUser[k])
            return 0;
    }
    return 1;
}
} // namespace

Message Framer::split(const QByteArray& text)
{
    Message m;
    m.text = text;
    // Only the first ';' splits: "Nick;Li;x" gives word "nick" and argument "Li;x".
    const qsizetype semi = text.indexOf(';');
    if (semi < 0) {
        m.word = text.toLower();
    } else {
        m.word = text.left(semi).toLower();
        m.argument = text.mid(semi + 1);
    }
    return m;
}

void Framer::clear()
{
    m_buffer.clear();
    m_scanned = 0;
    m_skipLf = false;
    m_skipping = false;
    m_peer = Peer::Unknown;
}

bool Framer::startsBoard(QByteArrayView bytes)
{
    static constexpr QByteArrayView kBoard("\x01msgarray");
    return bytes.size() >= kBoard.size() && qstrnicmp(bytes.data(), kBoard.data(), kBoard.size()) == 0;
}

qsizetype Framer::limitFor(const QByteArray& text) const
{
    // The board limit counts only when it exceeds the ordinary one, so while it is unset (0) every
    // message gets m_limit.
    return m_boardLimit > m_limit && startsBoard(text) ? m_boardLimit : m_limit;
}

qsizetype Framer::skipOversized(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == kSoh || c == kDc1) {
            m_skipping = false;
            return i;
        }
        if (c == kCr) {
            m_skipping = false;
            // A CR as the last byte may have its LF in the next read; feed() drops that LF.
            if (i + 1 == bytes.size())
                m_skipLf = true;
            return i + 1 < bytes.size() && bytes[i + 1] == kLf ? i + 2 : i + 1;
        }
    }
    return bytes.size();
}

bool Framer::feed(QByteArrayView bytes, QList<Message>& out)
{
    qsizetype start = 0;
    if (m_skipLf && !bytes.isEmpty()) {
        if (bytes[0] == kLf)
            start = 1;
        m_skipLf = false;
    }
    if (m_skipping)
        start = skipOversized(bytes, start);
    m_buffer.append(bytes.data() + start, bytes.size() - start);

    qsizetype consumed = 0;
    qsizetype from = m_scanned;
    bool undecided = false;
    for (;;) {
        if (const qsizetype bare =
                bareMessageLength(QByteArrayView(m_buffer.constData() + consumed, m_buffer.size() - consumed))) {
            out.append(split(m_buffer.mid(consumed, bare)));
            consumed += bare;
            from = consumed;
            continue;
        }
        qsizetype end = -1;
        undecided = false;
        for (qsizetype i = std::max(from, consumed); i < m_buffer.size(); ++i) {
            const char c = m_buffer[i];
            if (c == kCr) {
                end = i;
                break;
            }
            // The byte at a message's start is its own lead, so an SOH or DC1 there ends nothing;
            // only a CR does.
            if (i == consumed)
                continue;
            if (c == kSoh) {
                end = i;
                break;
            }
            if (c == kDc1) {
                const int u = dc1StartsUserList(m_buffer, i);
                if (u == 1) {
                    end = i;
                    break;
                }
                if (u < 0) {
                    undecided = true;
                    // from stays on the DC1, so the next read checks it again once more bytes have
                    // come.
                    from = i;
                    break;
                }
            }
        }
        if (end < 0) {
            if (!undecided)
                from = m_buffer.size();
            break;
        }
        const QByteArray text = m_buffer.mid(consumed, end - consumed);
        consumed = end;
        if (m_buffer[end] == kCr) {
            ++consumed;
            if (consumed < m_buffer.size()) {
                if (m_buffer[consumed] == kLf)
                    ++consumed;
            } else {
                m_skipLf = true;
            }
        }
        // In Skip mode the oversized text is dropped, and its terminator has already been
        // consumed.
        if (text.size() > limitFor(text)) {
            if (m_oversize == Oversize::Refuse) {
                clear();
                return false;
            }
            from = consumed; // passed over
            continue;
        }
        // A lone CR or CRLF yields no message.
        if (!text.isEmpty()) {
            Message m = split(text);
            if (m_peer == Peer::Unknown && olderPeersLeftUnterminated(m.word))
                m_peer = m_buffer[end] == kCr ? Peer::Terminates : Peer::LeavesOpen;
            out.append(std::move(m));
        }
        from = consumed;
    }
    m_buffer.remove(0, consumed);
    // The offsets are shifted by the removed prefix.
    m_scanned = std::max<qsizetype>(0, from - consumed);

    // An unterminated tail past the limit: in Skip mode m_skipping makes later reads discard bytes
    // until a CR or lead.
    if (m_buffer.size() > limitFor(m_buffer)) {
        if (m_oversize == Oversize::Refuse) {
            clear();
            return false;
        }
        // The message is passed over; a DC1 at its end that may still start
        // a user list is kept.
        m_buffer = undecided ? m_buffer.mid(m_scanned) : QByteArray();
        m_scanned = 0;
        m_skipping = !undecided;
    }
    return true;
}

bool Framer::takeTail(Message& out)
{
    // Only a peer seen leaving messages open gets its tail taken whole; otherwise the tail is part
    // of a message and waits.
    if (m_buffer.isEmpty() || m_peer != Peer::LeavesOpen)
        return false;
    out = split(m_buffer);
    m_buffer.clear();
    m_scanned = 0;
    return true;
}

} // namespace chat::protocol
