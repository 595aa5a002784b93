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
    buffer_.clear();
    scanned_ = 0;
    skipLf_ = false;
    skipping_ = false;
}

qsizetype Framer::limitFor(const QByteArray& text) const
{
    static const QByteArray kBoard("\x01msgarray");
    if (boardLimit_ > limit_ && text.size() >= kBoard.size()
        && qstrnicmp(text.constData(), kBoard.constData(), kBoard.size()) == 0)
        return boardLimit_;
    return limit_;
}

qsizetype Framer::skipOversized(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == kSoh || c == kDc1) {
            skipping_ = false;
            return i;
        }
        if (c == kCr) {
            skipping_ = false;
            if (i + 1 == bytes.size())
                skipLf_ = true;
            return i + 1 < bytes.size() && bytes[i + 1] == kLf ? i + 2 : i + 1;
        }
    }
    return bytes.size();
}

bool Framer::feed(QByteArrayView bytes, QList<Message>& out)
{
    qsizetype start = 0;
    if (skipLf_ && !bytes.isEmpty()) {
        if (bytes[0] == kLf)
            start = 1;
        skipLf_ = false;
    }
    if (skipping_)
        start = skipOversized(bytes, start);
    buffer_.append(bytes.data() + start, bytes.size() - start);

    qsizetype consumed = 0;
    qsizetype from = scanned_;
    bool undecided = false;
    for (;;) {
        if (const qsizetype bare = bareMessageLength(QByteArrayView(buffer_.constData() + consumed, buffer_.size() - consumed))) {
            out.append(split(buffer_.mid(consumed, bare)));
            consumed += bare;
            from = consumed;
            continue;
        }
        qsizetype end = -1;
        undecided = false;
        for (qsizetype i = std::max(from, consumed); i < buffer_.size(); ++i) {
            const char c = buffer_[i];
            if (c == kCr) { end = i; break; }
            if (i == consumed)
                continue;
            if (c == kSoh) { end = i; break; }
            if (c == kDc1) {
                const int u = dc1StartsUserList(buffer_, i);
                if (u == 1) { end = i; break; }
                if (u < 0) { undecided = true; from = i; break; }
            }
        }
        if (end < 0) {
            if (!undecided)
                from = buffer_.size();
            break;
        }
        const QByteArray text = buffer_.mid(consumed, end - consumed);
        consumed = end;
        if (buffer_[end] == kCr) {
            ++consumed;
            if (consumed < buffer_.size()) {
                if (buffer_[consumed] == kLf)
                    ++consumed;
            } else {
                skipLf_ = true;
            }
        }
        if (text.size() > limitFor(text)) {
            if (oversize_ == Oversize::Refuse) {
                clear();
                return false;
            }
            from = consumed; // passed over
            continue;
        }
        if (!text.isEmpty())
            out.append(split(text));
        from = consumed;
    }
    buffer_.remove(0, consumed);
    scanned_ = std::max<qsizetype>(0, from - consumed);

    if (buffer_.size() > limitFor(buffer_)) {
        if (oversize_ == Oversize::Refuse) {
            clear();
            return false;
        }
        // The message is passed over; a DC1 at its end that may still start
        // a user list is kept.
        buffer_ = undecided ? buffer_.mid(scanned_) : QByteArray();
        scanned_ = 0;
        skipping_ = !undecided;
    }
    return true;
}

bool Framer::takeTail(Message& out)
{
    if (buffer_.isEmpty())
        return false;
    out = split(buffer_);
    buffer_.clear();
    scanned_ = 0;
    return true;
}

} // namespace chat::protocol
