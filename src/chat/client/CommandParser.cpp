/*
 * Routes each incoming message through one table that ties a message id to a handler and to
 * whether a peer may send it. dispatch resolves the word to its shape and calls the handler with
 * the cleaned argument; the two board words are handled apart because their rows follow with no
 * separator. Handlers write to the view, report to the connection, update the pen and user list
 * kept here, or pass test and board words to handlers that may be unset.
 */
#include "chat/client/CommandParser.h"

#include "chat/client/BoardHandler.h"
#include "chat/client/ConnectionEvents.h"
#include "chat/client/TestHandler.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/PaneLine.h"

#include <algorithm>

namespace chat::client {

namespace p = protocol;
using M = protocol::MessageId;

namespace {
// The text before this suffix is the joining nickname.
const QString kJoined = QStringLiteral(" Has joined Brushtalk");
constexpr qsizetype kBoardWordLength = 10; // SOH and "msgarray1"

// A peer's line names the peer as the server knows it, whatever name the
// line itself gives before its ":".
QString spokenByPeer(const QString& argument, const Origin& origin)
{
    if (!origin.peer)
        return argument;
    // Drops everything up to the first colon and names the peer instead; e.g. peer B sending "X:
    // hi" is shown as spoken by B with " hi", and text with no colon is kept whole.
    const qsizetype colon = argument.indexOf(u':');
    return p::spokenBy(origin.peerName, colon < 0 ? QStringView(argument) : QStringView(argument).mid(colon + 1));
}
} // namespace

// fromPeer false means a peer's copy of the word is ignored.
struct CommandParser::Row {
    M id;
    bool fromPeer; // a display word that the peer link may carry
    bool (CommandParser::*act)(M, const QString&, const Origin&);
};

// The words a student knows, in the order the teacher's window tests them.
const CommandParser::Row CommandParser::kRows[] = {
    {M::User, false, &CommandParser::userList},
    {M::ChinaChatRelay, true, &CommandParser::codeLine},
    {M::NoNick, false, &CommandParser::noNick},
    {M::ChNickNotice, false, &CommandParser::chNick},
    {M::ChatToStudents, true, &CommandParser::chat},
    {M::Green, false, &CommandParser::testWord},
    {M::WrongId, false, &CommandParser::testWord},
    {M::WrongId2, false, &CommandParser::testWord},
    {M::NameIP, false, &CommandParser::nameIp},
    {M::ClearList, false, &CommandParser::clearList},
    {M::TeacherDraw, true, &CommandParser::draw},
    {M::MsgArray1, false, &CommandParser::boardRows},
    {M::MsgArray2, false, &CommandParser::boardRows},
    {M::MultiChatRelay, true, &CommandParser::codeLine},
    {M::TimerTime, false, &CommandParser::testWord},
    {M::YourId, false, &CommandParser::testWord},
    {M::TeacherWidth, true, &CommandParser::width},
    {M::TeacherClear, true, &CommandParser::clear},
    {M::TeacherColor, true, &CommandParser::color},
    {M::Time, false, &CommandParser::testWord},
    {M::Time2, false, &CommandParser::testWord},
    {M::Question, false, &CommandParser::testWord},
    {M::TestNr, false, &CommandParser::testWord},
    {M::QuestionPinyin, false, &CommandParser::testWord},
    {M::QuestionTranslation, false, &CommandParser::testWord},
    {M::QuestionCharacterSound, false, &CommandParser::testWord},
    {M::QuestionPinyinSound, false, &CommandParser::testWord},
    {M::PinyinToStudents, true, &CommandParser::codeLine},
};

CommandParser::CommandParser(ClientView& view, ConnectionEvents& events) : m_view(view), m_events(events) {}

bool CommandParser::isColorValue(qint64 value)
{
    const auto v = static_cast<quint32>(value);
    // Values outside signed 32 bits are refused, so a system colour must arrive negative:
    // -2147483643 (pattern 0x80000005) passes, but 2147483653 does not.
    if (value != qint64(qint32(value)))
        return false;
    // -1, pattern 0xFFFFFFFF, fits neither range and is refused.
    return v <= 0xFFFFFFu || (v >= 0x80000000u && v <= 0x8000001Eu);
}

bool CommandParser::dispatch(const p::Message& message, const Origin& origin)
{
    const p::MessageShape* shape = p::findIncoming(p::Direction::ToClient, message.word);
    QByteArray argument = message.argument;
    if (!shape) {
        // The rest of a board message are the rows, in their own case.
        const auto board = boardWordOf(message);
        // A word matching nothing is ignored, and the rest of the data is still handled.
        if (!board)
            return true;
        shape = &p::shapeOf(*board);
        // The rows come from the raw text after the ten-character board word.
        argument = message.text.mid(kBoardWordLength);
    }
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) { return r.id == shape->id; });
    // Unknown words and non-display words from a peer are skipped without stopping the read.
    if (row == std::end(kRows) || (origin.peer && !row->fromPeer))
        return true;
    // Only a handler's false, from noNick, stops the read.
    return (this->*row->act)(shape->id, p::cleanArgument(*shape, QString::fromUtf8(argument)), origin);
}

std::optional<M> CommandParser::boardWordOf(const p::Message& message)
{
    const QByteArray head = message.word.left(kBoardWordLength);
    for (M id : {M::MsgArray1, M::MsgArray2})
        if (head == p::matchWord(p::shapeOf(id)))
            return id;
    return std::nullopt;
}

bool CommandParser::chat(M, const QString& argument, const Origin& origin)
{
    // The server's notice of a join is the one line without a ":", as no
    // name holds one.
    const bool joined = !origin.peer && argument.endsWith(kJoined) && !argument.contains(u':');
    m_view.appendToPane(Pane::Chat, joined ? p::joinLine(argument.chopped(kJoined.size()), kJoined)
                                           : p::paneLine(spokenByPeer(argument, origin)));
    if (!origin.peer && argument.endsWith(kJoined))
        m_events.userJoined(argument.chopped(kJoined.size()));
    return true;
}

bool CommandParser::codeLine(M id, const QString& argument, const Origin& origin)
{
    const QString line = spokenByPeer(argument, origin);
    switch (id) {
    case M::ChinaChatRelay: m_view.appendToPane(Pane::Chinese, p::paneLine(p::AppendChineseLine(line))); break;
    case M::MultiChatRelay: m_view.appendToPane(Pane::Multi, p::paneLine(p::AppendMixedLine(line))); break;
    case M::PinyinToStudents: m_view.appendToPane(Pane::Pinyin, p::paneLine(p::AppendPinyinLine(line))); break;
    default: break;
    }
    return true;
}

bool CommandParser::userList(M, const QString& argument, const Origin&)
{
    // Every name ends with Chr(3); text after the last one is no name.
    qsizetype start = 0;
    // Appends without clearing, so names pile up until clearlist or clearUsers; writing Chr(3) as
    // |, "a|b|c" adds a and b, and "||" adds two empty names.
    for (qsizetype end = argument.indexOf(u'\x03'); end >= 0; end = argument.indexOf(u'\x03', start)) {
        const QString name = argument.mid(start, end - start);
        m_users.append(name);
        m_view.addUser(name);
        start = end + 1;
    }
    return true;
}

void CommandParser::clearUsers()
{
    m_users.clear();
    m_view.clearUserList();
}

bool CommandParser::clearList(M, const QString&, const Origin&)
{
    clearUsers();
    return true;
}

bool CommandParser::noNick(M, const QString&, const Origin&)
{
    // Inverted: a closed connection becomes false, so the caller drops the rest of the data.
    return !m_events.nickRefused();
}

bool CommandParser::chNick(M, const QString& argument, const Origin&)
{
    m_events.nickAnnounced(argument);
    return true;
}

bool CommandParser::nameIp(M, const QString& argument, const Origin&)
{
    m_events.addressNamed(argument);
    return true;
}

bool CommandParser::draw(M, const QString& argument, const Origin&)
{
    // A stroke that strokeLine rejects is skipped; a drawn one takes the pen left by earlier width
    // and colour words.
    if (const auto line = p::strokeLine(argument))
        m_view.drawOtherLine(*line, m_pen);
    return true;
}

bool CommandParser::width(M, const QString& argument, const Origin&)
{
    const auto w = p::roundToInt16(p::leadingNumber(argument));
    // A non-number, a value outside 16 bits or a width below 1 keeps the old width; larger widths
    // are cut to kMaxPenWidth.
    if (w && *w >= 1)
        m_pen.width = std::min<int>(*w, protocol::kMaxPenWidth);
    return true;
}

bool CommandParser::clear(M, const QString&, const Origin&)
{
    m_view.clearOther();
    return true;
}

bool CommandParser::color(M, const QString& argument, const Origin&)
{
    const auto c = p::roundToInt32(p::leadingNumber(argument));
    if (c && isColorValue(*c))
        m_pen.color = *c;
    return true;
}

bool CommandParser::testWord(M id, const QString& argument, const Origin&)
{
    if (id == M::TestNr) {
        // The question kind: 0 pinyin, 1 characters, 2 translation.
        const auto kind = p::wholeNumber(argument);
        // A test number that is not whole or lies outside 0 to 2 never reaches the test handler.
        if (!kind || *kind < 0 || *kind > 2)
            return true;
    }
    // Without a test handler the word is dropped; boardRows does likewise without a board handler.
    if (m_test)
        m_test->testMessage(id, argument);
    return true;
}

bool CommandParser::boardRows(M id, const QString& rows, const Origin&)
{
    if (m_board)
        m_board->boardRows(id, rows);
    return true;
}

} // namespace chat::client
