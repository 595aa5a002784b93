#include "chat/server/Intake.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace chat::server {

namespace {

using M = protocol::MessageId;

bool isLine(M id)
{
    return id == M::Chat || id == M::ChinaChat || id == M::Pinyin || id == M::MultiChat;
}

// What the relay budget pays for: it waits while that budget is spent. A
// board request is paced by the board's own budget and goes on at once.
bool waitsForRelay(M id)
{
    return isLine(id) || id == M::ChNick || id == M::Closed || id == M::Relist || id == M::WhoUser;
}

bool isLogIn(M id)
{
    return id == M::StudentId || id == M::NewStudentId;
}

// What reading and handling a message costs, in bytes read.
qint64 readCost(const protocol::MessageShape* shape, const protocol::Message& m)
{
    return m.text.size() + protocol::kMessageReadCost + (shape && isLogIn(shape->id) ? protocol::kLookupReadCost : 0);
}

} // namespace

Intake::Intake(const Limits& limits, qint64 nowMs)
    : m_allowance(pacing::Budget(double(limits.relayBytesPerSecond), limits.relayBurst, nowMs),
                  pacing::HoldingBudget(limits.drawPiecesPerSecond, limits.drawBurst, nowMs),
                  pacing::HoldingBudget(limits.readBytesPerSecond, limits.readBurst, nowMs))
    , m_unread(limits.unread)
    , m_relayRate(std::max<qint64>(1, limits.relayBytesPerSecond))
{
}

Intake::Answer Intake::take(const protocol::MessageShape* shape, const protocol::Message& m, bool ending, qint64 nowMs)
{
    if (m_stage == Stage::Stopped)
        return {};
    if (ending)
        peerEnded();
    // Judged before it is paid for: the message that spends a budget still
    // counts, as it would have been read before a hold.
    bool past = false;
    if (m_stage == Stage::Ending) {
        if (shape && protocol::isDrawing(shape->id))
            past = m_allowance.drawing.balance(nowMs) < 0;
        else if (shape && waitsForRelay(shape->id))
            past = m_allowance.relay.balance(nowMs) < 0;
        else
            past = m_allowance.reading.balance(nowMs) < 0;
    }
    // Reading it is the cost, whatever becomes of it.
    const qint64 holdMs = m_allowance.reading.spend(readCost(shape, m), nowMs);
    Answer a;
    switch (m_stage) {
    case Stage::BeforeNick:
        // A join needs its nickname, which the program's client sends first;
        // whatever else comes first is no student's. Either way nothing more
        // is read until the join, and TCP holds the sender back at no cost
        // until the join deadline closes a connection that never joins.
        // Closed at once, a script would connect again at once.
        m_stage = Stage::HeldForJoin;
        a.fate = shape && shape->id == M::Nick ? Fate::Deliver : Fate::Drop;
        break;
    case Stage::HeldForJoin:
    case Stage::Stopped: a.fate = Fate::Drop; break;
    case Stage::Joined: a = takeJoined(shape, m, nowMs); break;
    case Stage::Ending:
        // What a student that has gone left past its budgets is dropped,
        // not worked through at the budgets' pace; what waited goes first
        // (nextDue).
        a.fate = past ? Fate::Drop : Fate::Deliver;
        break;
    }
    a.holdMs = holdMs;
    return a;
}

Intake::Answer Intake::takeJoined(const protocol::MessageShape* shape, const protocol::Message& m, qint64 nowMs)
{
    Answer a{.fate = Fate::Deliver};
    if (!shape)
        return a;
    Kind kind;
    if (waitsForRelay(shape->id)) {
        if (!waits() && relayWaitMs(nowMs) == 0)
            return a;
        kind = isLine(shape->id) ? Kind::Line : shape->id == M::ChNick ? Kind::Rename : Kind::Request;
    } else if (isLogIn(shape->id) && m_renamesWaiting > 0) {
        // It takes her name as it is then: after the rename she sent first.
        kind = Kind::LogIn;
    } else {
        return a;
    }
    const qint64 before = m_relayBytesIn;
    if (!keep(kind, m.text)) {
        a.fate = Fate::Drop;
        a.flooded = !std::exchange(m_floodTold, true);
        return a;
    }
    a.fate = Fate::Wait;
    if (kind == Kind::Line) {
        m_newestLineMark = before;
        a.tellWaitMs = tellFor(nowMs);
    }
    return a;
}

bool Intake::joined()
{
    const bool held = m_stage == Stage::HeldForJoin;
    if (held || m_stage == Stage::BeforeNick)
        m_stage = Stage::Joined;
    return held;
}

void Intake::peerEnded()
{
    if (m_stage == Stage::Joined)
        m_stage = Stage::Ending;
}

void Intake::stop()
{
    m_stage = Stage::Stopped;
    m_entries = {};
    m_texts = QByteArray();
    m_first = 0;
    m_textAt = 0;
    m_waitingCount = m_renamesWaiting = m_logInsWaiting = 0;
    endWait();
}

bool Intake::keep(Kind kind, const QByteArray& text)
{
    compact(text.size());
    // The room each store grows to is counted, and it grows by half at a
    // time: copied seldom, and never far past what it holds.
    const qsizetype textNeed = m_texts.size() + text.size();
    qsizetype textRoom = m_texts.capacity();
    if (textNeed > textRoom)
        textRoom = std::max(textNeed, std::min(textRoom + textRoom / 2, m_unread));
    const std::size_t entryNeed = m_entries.size() + 1;
    std::size_t entryRoom = m_entries.capacity();
    if (entryNeed > entryRoom)
        entryRoom = std::max<std::size_t>({entryNeed, entryRoom + entryRoom / 2, 16});
    if (textRoom + qsizetype(entryRoom) * kEntryBytes > m_unread)
        return false;
    m_texts.reserve(textRoom);
    m_entries.reserve(entryRoom);
    m_texts.append(QByteArrayView(text)); // a copy in its room, never a share of text
    m_entries.push_back({quint32(text.size()), kind, false});
    ++m_waitingCount;
    if (kind == Kind::Rename)
        ++m_renamesWaiting;
    if (kind == Kind::LogIn)
        ++m_logInsWaiting;
    else
        m_relayBytesIn += text.size();
    return true;
}

QByteArray Intake::handOver(std::size_t i)
{
    qsizetype at = m_textAt;
    for (std::size_t j = m_first; j < i; ++j)
        at += m_entries[j].length;
    Entry& e = m_entries[i];
    QByteArray text(m_texts.constData() + at, e.length);
    e.handed = true;
    --m_waitingCount;
    if (e.kind == Kind::Rename)
        --m_renamesWaiting;
    if (e.kind == Kind::LogIn)
        --m_logInsWaiting;
    else
        m_relayBytesOut += e.length;
    dropFront();
    return text;
}

void Intake::dropFront()
{
    while (m_first < m_entries.size() && m_entries[m_first].handed) {
        m_textAt += m_entries[m_first].length;
        ++m_first;
    }
    if (m_waitingCount > 0)
        return;
    // Nothing waits: its memory goes.
    m_entries = {};
    m_texts = QByteArray();
    m_first = 0;
    m_textAt = 0;
    m_freeLogIns = false;
    endWait();
}

void Intake::compact(qsizetype adding)
{
    // What went goes once it is the larger part, so each byte is moved a
    // few times at most, and before the store would grow for what comes,
    // so it grows only for what it holds.
    const bool full = m_texts.size() + adding > m_texts.capacity();
    if (m_textAt > 0 && (full || m_textAt >= m_texts.size() - m_textAt)) {
        const qsizetype rest = m_texts.size() - m_textAt;
        std::memmove(m_texts.data(), m_texts.constData() + m_textAt, std::size_t(rest));
        m_texts.resize(rest);
        m_textAt = 0;
    }
    if (m_first > 0 && (m_entries.size() == m_entries.capacity() || m_first >= m_entries.size() - m_first)) {
        m_entries.erase(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(m_first));
        m_first = 0;
    }
}

std::optional<QByteArray> Intake::nextDue(qint64 nowMs)
{
    if (!waits() || (m_stage != Stage::Joined && m_stage != Stage::Ending))
        return std::nullopt;
    if (m_stage == Stage::Ending) {
        // Nothing waits for its budget any more: within it, it goes; past
        // it, it is dropped, and a log-in behind a dropped rename with it.
        while (waits()) {
            const Kind kind = m_entries[m_first].kind;
            const bool drop = kind == Kind::LogIn ? m_renameDropped : (relayWaitMs(nowMs) > 0);
            if (kind == Kind::Rename)
                m_renameDropped = drop;
            QByteArray text = handOver(m_first);
            if (!drop)
                return text;
        }
        return std::nullopt;
    }
    if (m_freeLogIns) {
        // A rename went: the log-ins she sent after it, before her next
        // waiting rename, go now, ahead of the lines between.
        for (std::size_t i = m_first; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            if (e.handed)
                continue;
            if (e.kind == Kind::Rename)
                break;
            if (e.kind == Kind::LogIn)
                return handOver(i);
        }
        m_freeLogIns = false;
    }
    const Entry& front = m_entries[m_first];
    if (front.kind != Kind::LogIn && relayWaitMs(nowMs) > 0)
        return std::nullopt;
    const Kind kind = front.kind;
    QByteArray text = handOver(m_first);
    if (kind == Kind::Rename && m_logInsWaiting > 0)
        m_freeLogIns = true;
    return text;
}

qint64 Intake::wakeInMs(qint64 nowMs)
{
    if (m_stage != Stage::Joined || !waits())
        return -1;
    qint64 ms = m_freeLogIns || m_entries[m_first].kind == Kind::LogIn ? 0 : relayWaitMs(nowMs);
    if (m_retellAt >= 0)
        ms = std::min(ms, std::max<qint64>(0, m_retellAt - nowMs));
    return ms;
}

qint64 Intake::relayWaitMs(qint64 nowMs)
{
    return m_allowance.relay.spend(0, nowMs);
}

qint64 Intake::newestLineWaitMs(qint64 nowMs)
{
    // Each waiting message ahead of it spends its bytes once for each who
    // is sent it, about; the first of them once the budget is back at empty.
    const qint64 ahead = std::max<qint64>(0, m_newestLineMark - m_relayBytesOut);
    return relayWaitMs(nowMs) + ahead * m_copies * 1000 / m_relayRate;
}

qint64 Intake::tellFor(qint64 nowMs)
{
    const qint64 waitMs = newestLineWaitMs(nowMs);
    // A line a moment late is not worth a word; one told of already is not
    // told again unless it goes out a second or more later than told.
    if (waitMs < kToldWaitMs || (m_toldAt >= 0 && nowMs + waitMs < m_toldUntil + kToldWaitMs))
        return 0;
    if (m_toldAt >= 0 && nowMs - m_toldAt < kRetellMs) {
        m_retellAt = m_toldAt + kRetellMs;
        return 0;
    }
    m_toldAt = nowMs;
    m_toldUntil = nowMs + waitMs;
    m_retellAt = -1;
    return waitMs;
}

qint64 Intake::retell(qint64 nowMs)
{
    if (m_retellAt < 0 || nowMs < m_retellAt || m_stage != Stage::Joined)
        return 0;
    m_retellAt = -1;
    // Her newest line may have gone meanwhile.
    if (m_relayBytesOut > m_newestLineMark)
        return 0;
    return tellFor(nowMs);
}

void Intake::endWait()
{
    m_toldAt = -1;
    m_toldUntil = -1;
    m_retellAt = -1;
}

void Intake::chargeRelay(qint64 bytes, qint64 nowMs)
{
    m_allowance.relay.spend(bytes, nowMs);
}

qint64 Intake::chargeDrawing(qint64 pieces, qint64 nowMs)
{
    return m_allowance.drawing.spend(pieces, nowMs);
}

qint64 Intake::takeOver(const Allowance& spent, qint64 nowMs)
{
    m_allowance = spent;
    return std::max(m_allowance.drawing.spend(0, nowMs), m_allowance.reading.spend(0, nowMs));
}

qsizetype Intake::heldBytes() const
{
    return m_texts.capacity() + qsizetype(m_entries.capacity()) * kEntryBytes;
}

qsizetype Intake::readAheadRoom() const
{
    if (m_stage == Stage::HeldForJoin)
        return 0;
    return std::max<qsizetype>(0, m_unread - heldBytes());
}

} // namespace chat::server
