/*
 * Keeps the teacher's choice of recipient and turns her chat lines, renames and drawing into
 * messages sent through ChatServer. A Choice records the list entry, its socket, the join count of
 * the student there when chosen, and her nick. Comparing that join with the socket's current one
 * tells whether the chosen student is still there. A leave watch on the dispatcher keeps her nick
 * once she leaves. Chat lines pass length and recipient checks in deliver before byRule sends
 * them.
 */
#include "chat/server/TeacherChat.h"

#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/PaneLine.h"
#include "chat/server/ChatServer.h"
#include "chat/server/Log.h"
#include "chat/server/NickRules.h"
#include "chat/server/UserList.h"

#include <algorithm>

namespace chat::server {

using protocol::MessageId;
namespace p = protocol;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

// The watch captures this, so the destructor must clear it before the object goes.
TeacherChat::TeacherChat(ChatServer& server) : m_server(server)
{
    m_server.dispatcher().setLeaveWatch(
        [this](int /*socket*/, quint64 join, const QString& nick) { studentLeft(join, nick); });
}

TeacherChat::~TeacherChat()
{
    m_server.dispatcher().setLeaveWatch({});
}

// A negative entry clears the choice. Entry 0, the teacher's own, gets no socket, join or nick,
// and chosenIsThere counts it as always present.
void TeacherChat::choose(int entry)
{
    if (entry < 0) {
        m_chosen.reset();
        return;
    }
    Choice c;
    c.entry = entry;
    if (entry > 0) {
        c.socket = UserList::socketOfEntry(entry);
        // A join of 0 here means the place was empty when chosen, which chosenEmptyPlace reports.
        c.join = m_server.dispatcher().joinOf(c.socket);
        c.nick = m_server.users().entry(entry);
    }
    m_chosen = c;
}

// Only the stored nick changes, so later labels and refusals can name who left. A join of 0 is
// excluded, so an empty place never matches a leaver.
void TeacherChat::studentLeft(quint64 join, const QString& nick)
{
    if (m_chosen && m_chosen->join != 0 && m_chosen->join == join)
        m_chosen->nick = nick;
}

bool TeacherChat::chosenIsThere() const
{
    if (!m_chosen)
        return false;
    if (m_chosen->entry == 0)
        return true;
    // The student counts as present only while the socket still carries the stored join. If the
    // stored join is 7 and the socket now reads 9 or 0, she has left.
    return m_chosen->join != 0 && m_server.dispatcher().joinOf(m_chosen->socket) == m_chosen->join;
}

// Returns -1 when no entry should be marked in the list.
int TeacherChat::markedEntry() const
{
    if (chosenIsThere())
        return m_chosen->entry;
    // A newcomer in the chosen empty place is not whom she chose.
    if (chosenEmptyPlace() && m_server.dispatcher().joinOf(m_chosen->socket) == 0)
        return m_chosen->entry;
    return -1;
}

// While m_toAll is set this is -1 even for a present student, so byRule's single-socket branch
// sends nothing.
int TeacherChat::chosenSocket() const
{
    // Her own entry is there and has no socket.
    return !m_toAll && chosenIsThere() ? m_chosen->socket : -1;
}

// This and chosenEmptyPlace never both hold, since one needs a join other than 0 and the other a
// join of 0.
bool TeacherChat::chosenHasLeft() const
{
    return m_chosen && m_chosen->join != 0 && !chosenIsThere();
}

bool TeacherChat::chosenEmptyPlace() const
{
    return m_chosen && m_chosen->entry > 0 && m_chosen->join == 0;
}

// The label comes in three parts: a prefix, a name and a suffix. The name is empty when no student
// is named.
TeacherChat::Label TeacherChat::recipientLabel() const
{
    // Only a name that lines reach follows "Sending to user: "; whatever
    // else the label says begins otherwise, so no name reads as it.
    const QString toNoOne = QStringLiteral("Sending to no one: ");
    if (chosenNobody())
        return {toNoOne + QStringLiteral("nobody is chosen in the list"), {}, {}};
    if (chosenEmptyPlace())
        return {toNoOne + QStringLiteral("the place chosen is empty"), {}, {}};
    if (chosenHasLeft())
        return {toNoOne, m_chosen->nick, QStringLiteral(" has left the class")};
    // A renamed student, or the teacher renamed, is named as she reads now.
    return {QStringLiteral("Sending to user: "), m_server.users().entry(m_chosen->entry), {}};
}

// When the chosen student is absent and not all are addressed, nothing is sent and nothing is
// reported here. deliver reports that case before calling this.
void TeacherChat::byRule(const QByteArray& message)
{
    if (sendsToAll()) {
        m_server.sendToEvery(message);
        return;
    }
    if (const int k = chosenSocket(); k >= 0)
        m_server.send(k, message);
}

// Both the text and the built message must fit. The second part of Sent is the line for the
// teacher's pane either way: the refusal with its line end, or paneLine.
TeacherChat::Sent TeacherChat::deliver(const QByteArray& message, const QString& text, QString paneLine)
{
    if (!p::chatTextFits(text) || message.size() > p::kMaxLineBytes)
        return {false, QStringLiteral("Not delivered: the line is longer than one chat line may be.") + kCrLf};
    // Sending to all skips the recipient checks.
    if (const QString why = m_toAll ? QString() : undeliverable(); !why.isEmpty())
        return {false, why + kCrLf};
    byRule(message);
    return {true, std::move(paneLine)};
}

// A student who has left is named first, then an empty place, then no choice. An empty result
// means the line can go.
QString TeacherChat::undeliverable() const
{
    if (chosenHasLeft())
        return QStringLiteral("Not delivered: %1 has left the class, so the line reached no one. Choose a student in "
                              "the list again, or send to all.")
            .arg(m_chosen->nick);
    if (chosenEmptyPlace())
        return QStringLiteral("Not delivered: no student holds the place chosen in the list, so the line reached no "
                              "one. Choose a student in the list, or send to all.");
    if (chosenNobody())
        return QStringLiteral("Not delivered: nobody is chosen in the list, so the line reached no one. Choose a "
                              "student in the list, or send to all.");
    return {};
}

TeacherChat::Sent TeacherChat::chatLine(const QString& nick, const QString& line)
{
    return deliver(p::build(MessageId::ChatToStudents, p::spokenBy(nick, line)), line, p::paneLine(nick, u" :", line));
}

// The length check runs on code rather than on the shown text. The pane line ends with a carriage
// return, unlike the other panes.
TeacherChat::Sent TeacherChat::chineseChat(const QString& nick, const QString& code, const QString& shown)
{
    return deliver(p::teacherChinaChatMessage(nick, code), code, p::paneLine(nick, u":", shown, u"\r"));
}

TeacherChat::Sent TeacherChat::pinyinChat(const QString& nick, const QString& code, const QString& shown)
{
    return deliver(p::build(MessageId::PinyinToStudents, p::spokenBy(nick, code)), code,
                   p::paneLine(nick, u" :", shown));
}

TeacherChat::Sent TeacherChat::multiChat(const QString& nick, const QString& code, const QString& shown)
{
    return deliver(p::build(MessageId::TeacherMultiChat, p::spokenBy(nick, code)), code,
                   p::paneLine(nick, u": ", shown));
}

// The nick is tidied before it is checked. A refusal returns r without setting done or paneLine
// and only logs why.
TeacherChat::Rename TeacherChat::rename(const QString& typed)
{
    Rename r;
    r.nick = NickRules::tidy(typed);
    if (const NickRules::Fault fault = NickRules::fault(r.nick); fault != NickRules::Fault::None) {
        qCInfo(lcChatServer).nospace() << "Refused the teacher's new nickname " << r.nick << ": "
                                       << qUtf8Printable(NickRules::describe(fault, r.nick));
        return r;
    }
    // A name the user list finds is refused; the log names the entry it could pass for.
    if (const int taken = m_server.users().find(r.nick, 0); taken >= 0) {
        qCInfo(lcChatServer).nospace() << "Refused the teacher's new nickname " << r.nick << ": it could pass for "
                                       << m_server.users().entry(taken);
        return r;
    }
    // The pane line still uses m_previousNick, which is updated only afterwards, so it reads from
    // the old name to the new one.
    m_server.setTeacherNick(r.nick);
    m_server.sendToEvery(p::build(MessageId::TeacherChNick, r.nick));
    r.paneLine = p::renameLine(m_previousNick, u": Is now know as ", r.nick, u"....");
    m_previousNick = r.nick;
    r.done = true;
    return r;
}

// A leading number of 0 or less gives nothing. So does a rounding that fails or lands below 1.
// Larger widths are capped at kMaxPenWidth.
std::optional<int> TeacherChat::penWidthOf(const QString& text)
{
    const double n = p::leadingNumber(text);
    const auto w = n > 0 ? p::roundToInt16(n) : std::nullopt;
    if (!w || *w < 1)
        return std::nullopt;
    return std::min<int>(*w, protocol::kMaxPenWidth);
}

// The width goes first, then a segment from (x, y) to itself. Both follow the same recipient rule
// as chat lines.
void TeacherChat::strokeStart(const QString& widthText, int x, int y)
{
    byRule(p::build(MessageId::TeacherWidth, widthText));
    byRule(p::drawMessage(MessageId::TeacherDraw, x, y, x, y));
}

void TeacherChat::strokePiece(int x1, int y1, int x2, int y2)
{
    byRule(p::drawMessage(MessageId::TeacherDraw, x1, y1, x2, y2));
}

// Pen width, colour and clearing always go to every student, whatever is chosen, unlike strokes.
void TeacherChat::penWidth(const QString& text)
{
    m_server.sendToEvery(p::build(MessageId::TeacherWidth, text));
}

void TeacherChat::penColor(qint32 color)
{
    m_server.sendToEvery(p::build(MessageId::TeacherColor, QString::number(color)));
}

void TeacherChat::clearPad()
{
    m_server.sendToEvery(p::build(MessageId::TeacherClear));
}

} // namespace chat::server
