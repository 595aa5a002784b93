/*
 * Acts on each student message by its word: joins and renames bind a checked nickname to the
 * socket, chat lines are shown and relayed under that nickname, drawing words paint the student's
 * pads, and log-in, board and answer words go to their handlers when those are set. Every send
 * made while a message is being handled goes through sendTo, which adds its size to m_spent while
 * speakAs has set a speaker; speakAs then charges the total to that socket's relay budget in one
 * chargeRelay call. Per socket, m_joins holds a join number (0 for nobody) and m_miniPens a
 * small-pad pen, both grown on demand.
 */
#include "chat/server/Dispatcher.h"

#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/PaneLine.h"
#include "chat/server/Allowance.h"
#include "chat/server/AnswerHandler.h"
#include "chat/server/BoardHandler.h"
#include "chat/server/LoginHandler.h"
#include "chat/server/PeerLog.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"

#include <QDeadlineTimer>

#include <cmath>
#include <utility>

namespace chat::server {

using protocol::MessageId;
namespace p = protocol;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Only the width is used: miniPenAtStart takes the colour from m_penColorAtStart, which
// setPenColor keeps.
const Pen kMiniPenAtStart{5, 0};
} // namespace

// The default clock reads QDeadlineTimer's monotonic milliseconds, so rename pacing does not jump
// with the wall clock; setClock can replace it.
Dispatcher::Dispatcher(StudentTransport& transport, ServerView& view, UserList& users, PeerLog& log)
    : m_transport(transport)
    , m_view(view)
    , m_users(users)
    , m_log(log)
    , m_clock([] { return QDeadlineTimer::current().deadline(); })
{
}

bool Dispatcher::isFitNick(const QString& nick)
{
    return NickRules::fault(nick) == NickRules::Fault::None;
}

bool Dispatcher::isJoined(int socket) const
{
    return joinOf(socket) != 0;
}

// A negative or never-seen socket reads as 0, the same as a socket nobody has joined on.
quint64 Dispatcher::joinOf(int socket) const
{
    return socket >= 0 && socket < int(m_joins.size()) ? m_joins[std::size_t(socket)] : 0;
}

QString Dispatcher::nickOf(int socket) const
{
    return isJoined(socket) ? m_users.entry(UserList::entryOfSocket(socket)) : QString();
}

// Const, so it does not grow m_miniPens: a socket with no stored pen reports the start pen.
Pen Dispatcher::miniPen(int socket) const
{
    return socket >= 0 && socket < int(m_miniPens.size()) ? m_miniPens[socket] : miniPenAtStart();
}

Pen Dispatcher::miniPenAtStart() const
{
    return {kMiniPenAtStart.width, m_penColorAtStart};
}

// Changes the shared full pen and every stored mini pen at once, leaving widths alone, so existing
// students' next strokes take the new colour too.
void Dispatcher::setPenColor(qint32 color)
{
    m_penColorAtStart = color;
    m_fullPen.color = color;
    for (Pen& pen : m_miniPens)
        pen.color = color;
}

// Fills each missing index up to k with the start pen, so the reference returned is always to an
// existing element.
Pen& Dispatcher::miniPenRef(int k)
{
    while (int(m_miniPens.size()) <= k)
        m_miniPens.push_back(miniPenAtStart());
    return m_miniPens[k];
}

// The counter is pre-incremented, so join numbers start at 1 and 0 stays free for "not joined":
// the first join gets 1, the next 2, and a second join on the same socket gets a fresh number.
void Dispatcher::setJoined(int k, bool joined)
{
    if (k < 0)
        return;
    if (int(m_joins.size()) <= k)
        m_joins.resize(std::size_t(k) + 1, 0);
    m_joins[std::size_t(k)] = joined ? ++m_lastJoin : 0;
}

// Only sends that succeed are counted, and only while a speaker is set, so the teacher's own sends
// outside dispatch are never charged.
bool Dispatcher::sendTo(int s, const QByteArray& message)
{
    if (!m_transport.send(s, message))
        return false;
    if (m_speaker >= 0)
        m_spent += message.size();
    return true;
}

// The previous speaker and sum are saved and restored, so a nested call (leave inside dispatch
// calling connectionLost) charges its own sends once and the outer call charges only what is left.
void Dispatcher::speakAs(int k, const std::function<void()>& act)
{
    const int speaker = std::exchange(m_speaker, k);
    const qint64 spent = std::exchange(m_spent, 0);
    act();
    if (m_spent > 0)
        m_transport.chargeRelay(k, m_spent);
    m_speaker = speaker;
    m_spent = spent;
}

void Dispatcher::dispatch(int k, const p::Message& message)
{
    speakAs(k, [&] { dispatchMessage(k, message); });
}

// Unknown words are dropped; "nick" and "ip" are handled before the join check, so they are the
// only words an unjoined connection gets answered.
void Dispatcher::dispatchMessage(int k, const p::Message& message)
{
    const p::MessageShape* shape = p::findIncoming(p::Direction::ToServer, message.word);
    if (!shape)
        return;
    // The raw argument goes to join and rename, which tidy it with NickRules; the other words get
    // the argument cleaned for their shape.
    const QString raw = QString::fromUtf8(message.argument);
    const QString argument = p::cleanArgument(*shape, raw);

    switch (shape->id) {
    case MessageId::Nick: join(k, raw); return;
    case MessageId::Ip:
        // The address that counts is the one the connection comes from; the
        // join has stored it already.
        if (isJoined(k))
            m_users.setAddress(UserList::entryOfSocket(k), m_transport.peerAddress(k));
        return;
    default: break;
    }
    // Any other word from a connection that has not joined is ignored without reply.
    if (!isJoined(k))
        return;

    switch (shape->id) {
    case MessageId::WhoUser: whoUser(k, argument); break;
    case MessageId::StudentId:
        if (m_login)
            m_login->studentId(k, argument);
        break;
    case MessageId::NewStudentId:
        if (m_login)
            m_login->newStudentId(k, argument);
        break;
    case MessageId::Relist: sendEntriesTo(k); break;
    case MessageId::ChNick: rename(k, raw); break;
    case MessageId::ChinaChat:
    case MessageId::MultiChat:
    case MessageId::Chat:
    case MessageId::Pinyin: relayLine(k, *shape, argument); break;
    case MessageId::Closed: leave(k); break;
    case MessageId::Draw:
    case MessageId::Width:
    case MessageId::Clear:
    case MessageId::Color: drawing(k, shape->id, argument); break;
    case MessageId::MsgBoardHeading:
        if (m_board)
            m_board->heading(k, argument);
        break;
    case MessageId::MsgBoardMessage:
        if (m_board)
            m_board->message(k, argument);
        break;
    case MessageId::ValtSubject:
        if (m_board)
            m_board->reply(k, argument);
        break;
    case MessageId::MsgBoardFyll:
        if (m_board)
            m_board->fill(k);
        break;
    case MessageId::TestsvarChinese:
        if (m_answers)
            m_answers->answer(k, AnswerHandler::Kind::Chinese, argument);
        break;
    case MessageId::TestsvarPinyin:
        if (m_answers)
            m_answers->answer(k, AnswerHandler::Kind::Pinyin, argument);
        break;
    case MessageId::TestsvarTranslation:
        if (m_answers)
            m_answers->answer(k, AnswerHandler::Kind::Translation, argument);
        break;
    default: break; // the client's own "nonick" has no meaning here
    }
}

bool Dispatcher::hears(int k) const
{
    return isJoined(k) && m_transport.isConnected(k);
}

void Dispatcher::sendToJoined(const QByteArray& message, int except)
{
    // Every socket is tried in turn; one that fails does not stop the rest.
    for (int s = 0; s < m_transport.socketCount(); ++s)
        if (s != except && hears(s))
            sendTo(s, message);
}

// The clear goes first so each client empties its list before the new entries arrive.
void Dispatcher::sendWholeListToAll()
{
    const QByteArray clear = p::build(MessageId::ClearList);
    const QByteArray list = p::userListMessage(m_users.entries());
    sendToJoined(clear);
    sendToJoined(list);
}

// Only the asker gets the list, and the bytes are charged to it through sendTo.
void Dispatcher::sendEntriesTo(int k)
{
    if (m_transport.isConnected(k))
        sendTo(k, p::userListMessage(m_users.entries()));
}

// Rule faults are reported before lookalikes. ownEntry is passed to find so a rename can be
// checked against the student's own entry; a join passes -1.
QString Dispatcher::nickRefusal(const QString& nick, int ownEntry) const
{
    if (const NickRules::Fault fault = NickRules::fault(nick); fault != NickRules::Fault::None)
        return NickRules::describe(fault, nick);
    if (const int taken = m_users.find(nick, ownEntry); taken >= 0)
        return QStringLiteral("it could pass for ") + m_users.entry(taken);
    return {};
}

void Dispatcher::refuseJoin(int k, const QString& nick, const QString& why)
{
    m_log.count(PeerLog::Kind::NickRefused, m_transport.peerAddress(k), PeerLog::refusal(nick, why));
    // Why first, as a chat line from the teacher (the name as far as a name
    // may go), then the refusal that ends the student's connection.
    sendTo(k, p::build(MessageId::ChatToStudents,
                       p::spokenBy(m_users.entry(0),
                                   QStringLiteral("The nickname %1 was not accepted: %2. Choose another one.")
                                       .arg(nick.left(p::kMaxNickLength), why))));
    sendTo(k, p::build(MessageId::NoNick));
    // A refused joiner gets no second try on the same connection.
    m_transport.closeAfterSending(k);
}

// The relay charge for this join's sends is made by speakAs after join returns, so it falls on
// whatever allowance takeOverAllowance left on socket k.
void Dispatcher::join(int k, const QString& typed)
{
    if (isJoined(k) || !m_transport.isConnected(k))
        return; // a nickname is bound once; renames go through "chnick"
    const QString nick = NickRules::tidy(typed);
    if (const QString why = nickRefusal(nick); !why.isEmpty()) {
        refuseJoin(k, nick, why);
        return;
    }
    // A student who joined from this address within the minute under this
    // name goes on with what it spent; joining again is no rename.
    m_transport.takeOverAllowance(k, nick);
    const int entry = UserList::entryOfSocket(k);
    m_view.appendToPane(Pane::Chat, p::joinLine(nick, u" has joined Brushtalk."));
    // Only the first student to join after resetAnnouncedNick is told the teacher's name, since
    // every join or rename leaves m_announcedNick non-empty.
    if (m_announcedNick.isEmpty())
        sendTo(k, p::build(MessageId::TeacherNickNotice, m_users.entry(0)));
    m_announcedNick = nick;

    // Marked joined before the list and the join notice go out: hears() needs the join, so the
    // newcomer receives both.
    setJoined(k, true);
    miniPenRef(k) = miniPenAtStart();
    m_users.setEntry(entry, nick);
    m_users.setAddress(entry, m_transport.peerAddress(k));
    m_view.showUserList(m_users.entries());
    sendWholeListToAll();

    m_view.setStudentName(k, nick);
    m_view.restoreTeacherNick();
    m_view.clearTeacherPads();
    sendToJoined(p::joinMessage(nick));
}

void Dispatcher::rename(int k, const QString& typed)
{
    const int entry = UserList::entryOfSocket(k);
    const QString nick = NickRules::tidy(typed);
    const qint64 now = m_clock();
    // The pace is checked first and mayAnnounceName records the attempt, so a name refused
    // afterwards as unfit still uses one of the minute's kMaxRenamesPerMinute renames.
    if (!mayAnnounceName(k, now)) {
        refuseRename(k, nick, QStringLiteral("more than %1 renames within a minute").arg(p::kMaxRenamesPerMinute), now);
        return;
    }
    if (const QString why = nickRefusal(nick, entry); !why.isEmpty()) {
        refuseRename(k, nick, why, now);
        return;
    }
    // After a rename goes through, the next refusal is shown to the teacher again.
    if (Allowance* spent = m_transport.allowance(k))
        spent->nameRefusalsShown.clear();
    const QString old = m_users.entry(entry);
    m_view.appendToPane(Pane::Chat, p::renameLine(old, u" is now known as ", nick, u"..."));
    m_users.setEntry(entry, nick);
    m_view.setStudentName(k, nick);
    m_view.showUserList(m_users.entries());

    const QByteArray notice = p::chnickNoticeMessage(old, nick);
    const QByteArray clear = p::build(MessageId::ClearList);
    // Each listener gets the notice, a clear and one message per entry, rather than the single
    // list message a join sends.
    for (int s = 0; s < m_transport.socketCount(); ++s) {
        if (!hears(s))
            continue;
        sendTo(s, notice);
        sendTo(s, clear);
        for (const QString& e : m_users.entries())
            sendTo(s, p::userEntryMessage(e));
    }
    m_announcedNick = nick;
}

// Without an allowance every refusal is shown. Otherwise only one that finds the window empty is
// shown, so a burst of refusals shows the teacher its first line only.
bool Dispatcher::firstNameRefusal(int k, qint64 now)
{
    Allowance* spent = m_transport.allowance(k);
    if (!spent)
        return true;
    if (spent->nameRefusalsShown.count(now) > 0)
        return false;
    spent->nameRefusalsShown.add(now);
    return true;
}

bool Dispatcher::mayAnnounceName(int k, qint64 now)
{
    Allowance* spent = m_transport.allowance(k);
    if (!spent)
        return true;
    if (spent->names.count(now) >= p::kMaxRenamesPerMinute)
        return false;
    spent->names.add(now);
    return true;
}

// Unlike a refused join, the connection stays open and keeps its old name.
void Dispatcher::refuseRename(int k, const QString& nick, const QString& why, qint64 now)
{
    sendTo(k, p::build(MessageId::NoNick));
    m_log.count(PeerLog::Kind::RenameRefused, m_transport.peerAddress(k), PeerLog::refusal(nick, why));
    // A burst of refusals (a script, or a student trying name after name)
    // shows the teacher one line a minute at most.
    if (!firstNameRefusal(k, now))
        return;
    m_view.appendToPane(Pane::Chat, QStringLiteral("Nick Colission Detected.") + kCrLf);
}

// The socket is closed first; connectionLost then announces the leave as a nested speakAs inside
// dispatch.
void Dispatcher::leave(int k)
{
    m_transport.close(k);
    connectionLost(k);
}

// Also called from outside dispatch, where no speaker is set; speakAs makes socket k pay for the
// list updates either way.
void Dispatcher::connectionLost(int k)
{
    if (!isJoined(k))
        return;
    // The student pays for telling the class it left, as for its join.
    speakAs(k, [&] { announceLeaving(k); });
}

// The watcher runs before the join number and name are cleared so it can report both. After
// setJoined(false), hears(k) is false, so the leaver is sent nothing.
void Dispatcher::announceLeaving(int k)
{
    const int entry = UserList::entryOfSocket(k);
    if (m_leaveWatch)
        m_leaveWatch(k, joinOf(k), m_users.entry(entry));
    setJoined(k, false);
    m_users.setEntry(entry, QString());
    m_users.setAddress(entry, QString());
    miniPenRef(k) = miniPenAtStart();
    m_view.resetStudent(k);
    m_view.showUserList(m_users.entries());

    const QByteArray clear = p::build(MessageId::ClearList);
    for (int s = 0; s < m_transport.socketCount(); ++s) {
        if (!hears(s))
            continue;
        sendTo(s, clear);
        for (const QString& e : m_users.entries())
            sendTo(s, p::userEntryMessage(e));
    }
}

// Only the first colon splits: "Bob:hi:there" becomes text "hi:there" spoken by the connection's
// nickname, and a line with no colon is relayed whole.
void Dispatcher::relayLine(int k, const p::MessageShape& shape, const QString& argument)
{
    // The line names its sender as the connection's own nickname, whatever
    // name the student put before the ":".
    const qsizetype colon = argument.indexOf(u':');
    const QString text = colon < 0 ? argument : argument.mid(colon + 1);
    const QString line = p::spokenBy(nickOf(k), text);

    MessageId relay = MessageId::ChatToStudents;
    switch (shape.id) {
    case MessageId::Chat:
        m_view.appendToPane(Pane::Chat, p::paneLine(nickOf(k), u" :", text));
        relay = MessageId::ChatToStudents;
        break;
    case MessageId::ChinaChat:
        m_view.appendToPane(Pane::Chinese, p::paneLine(p::AppendChineseLine(line)));
        relay = MessageId::ChinaChatRelay;
        break;
    case MessageId::MultiChat:
        m_view.appendToPane(Pane::Multi, p::paneLine(p::AppendMixedLine(line)));
        relay = MessageId::MultiChatRelay;
        break;
    case MessageId::Pinyin:
        m_view.appendToPane(Pane::Pinyin, p::paneLine(p::AppendPinyinLine(line)));
        relay = MessageId::PinyinToStudents;
        break;
    default: return;
    }
    const QByteArray message = p::build(relay, line);
    // Added directly rather than through sendTo: the pane is charged as one more copy of the line.
    m_spent += message.size(); // the teacher's pane is one more reader
    // The sender is skipped, so it never gets its own line back.
    sendToJoined(message, k);
}

// The piece is charged before parsing, so malformed drawing words cost the same as painted ones.
void Dispatcher::drawing(int k, MessageId id, const QString& argument)
{
    // Every piece is paid for, painted or not: reading it is the cost.
    m_transport.chargeDrawing(k, 1);
    switch (id) {
    case MessageId::Draw: draw(k, argument); break;
    case MessageId::Width: width(k, argument); break;
    case MessageId::Clear: m_view.clearStudentDrawing(k); break;
    case MessageId::Color: color(k, argument); break;
    default: break;
    }
}

// The small pad gets half-scale coordinates: a stroke from (100,40) to (200,80) is drawn there
// from (50,20) to (100,40). The full pen is one pen shared by all students; the mini pen is per
// student.
void Dispatcher::draw(int k, const QString& argument)
{
    const auto full = p::strokeLine(argument);
    if (!full)
        return;
    const QLineF mini(full->p1() / 2.0, full->p2() / 2.0);
    m_view.drawStudentLine(k, *full, m_fullPen, mini, miniPenRef(k));
}

// A width that does not round into a 16-bit integer of at least 1 is ignored; others are capped at
// kMaxPenWidth. The full pen takes the width and the mini pen half of it when above 1: width 6
// gives 6 and 3.
void Dispatcher::width(int k, const QString& argument)
{
    double w = p::leadingNumber(argument);
    const auto rounded = p::roundToInt16(w);
    if (!rounded || *rounded < 1)
        return;
    w = std::min<double>(w, protocol::kMaxPenWidth);
    m_fullPen.width = int(std::nearbyint(w));
    miniPenRef(k).width = int(std::nearbyint(w > 1 ? w / 2 : w));
}

// A colour changes the shared full pen and only this student's mini pen.
void Dispatcher::color(int k, const QString& argument)
{
    const auto value = p::roundToInt32(p::leadingNumber(argument));
    if (!value)
        return;
    m_fullPen.color = *value;
    miniPenRef(k).color = *value;
}

// The number indexes the address list directly, entry 0 being the teacher; a negative or too-large
// index gets no reply, and only the asker is answered.
void Dispatcher::whoUser(int k, const QString& argument)
{
    const auto n = p::wholeNumber(argument);
    if (!n || *n < 0 || *n >= m_users.addressCount())
        return;
    sendTo(k, p::build(MessageId::NameIP, m_users.address(int(*n))));
}

} // namespace chat::server
