#include "chat/server/Dispatcher.h"

#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/server/AnswerHandler.h"
#include "chat/server/BoardHandler.h"
#include "chat/server/Log.h"
#include "chat/server/LoginHandler.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"

#include <cmath>

namespace chat::server {

using protocol::MessageId;
namespace p = protocol;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const Pen kMiniPenAtStart{5, 0};
} // namespace

Dispatcher::Dispatcher(StudentTransport& transport, ServerView& view, UserList& users)
    : transport_(transport)
    , view_(view)
    , users_(users)
{
}

bool Dispatcher::isFitNick(const QString& nick)
{
    return NickRules::fault(nick) == NickRules::Fault::None;
}

bool Dispatcher::isJoined(int socket) const
{
    return socket >= 0 && socket < int(joined_.size()) && joined_[socket];
}

QString Dispatcher::nickOf(int socket) const
{
    return isJoined(socket) ? users_.entry(UserList::entryOfSocket(socket)) : QString();
}

Pen Dispatcher::miniPen(int socket) const
{
    return socket >= 0 && socket < int(miniPens_.size()) ? miniPens_[socket] : kMiniPenAtStart;
}

Pen& Dispatcher::miniPenRef(int k)
{
    while (int(miniPens_.size()) <= k)
        miniPens_.push_back(kMiniPenAtStart);
    return miniPens_[k];
}

void Dispatcher::setJoined(int k, bool joined)
{
    if (k < 0)
        return;
    if (int(joined_.size()) <= k)
        joined_.resize(k + 1, false);
    joined_[k] = joined;
}

void Dispatcher::dispatch(int k, const p::Message& message)
{
    const p::MessageShape* shape = p::findIncoming(p::Direction::ToServer, message.word);
    if (!shape)
        return;
    const QString raw = QString::fromUtf8(message.argument);
    const QString argument = p::cleanArgument(*shape, raw);

    switch (shape->id) {
    case MessageId::Nick:
        join(k, raw);
        return;
    case MessageId::Ip:
        // The address that counts is the one the connection comes from; the
        // join has stored it already.
        if (isJoined(k))
            users_.setAddress(UserList::entryOfSocket(k), transport_.peerAddress(k));
        return;
    default:
        break;
    }
    if (!isJoined(k))
        return;

    switch (shape->id) {
    case MessageId::WhoUser: whoUser(k, argument); break;
    case MessageId::StudentId: if (login_) login_->studentId(k, argument); break;
    case MessageId::NewStudentId: if (login_) login_->newStudentId(k, argument); break;
    case MessageId::Relist: sendEntriesTo(k); break;
    case MessageId::ChNick: rename(k, raw); break;
    case MessageId::ChinaChat:
    case MessageId::MultiChat:
    case MessageId::Chat:
    case MessageId::Pinyin: relayLine(k, *shape, argument); break;
    case MessageId::Closed: leave(k); break;
    case MessageId::Draw: draw(k, argument); break;
    case MessageId::Width: width(k, argument); break;
    case MessageId::Clear: view_.clearStudentDrawing(k); break;
    case MessageId::Color: color(k, argument); break;
    case MessageId::MsgBoardHeading: if (board_) board_->heading(k, argument); break;
    case MessageId::MsgBoardMessage: if (board_) board_->message(k, argument); break;
    case MessageId::ValtSubject: if (board_) board_->reply(k, argument); break;
    case MessageId::MsgBoardFyll: if (board_) board_->fill(k); break;
    case MessageId::TestsvarChinese:
        if (answers_) answers_->answer(k, AnswerHandler::Kind::Chinese, argument);
        break;
    case MessageId::TestsvarPinyin:
        if (answers_) answers_->answer(k, AnswerHandler::Kind::Pinyin, argument);
        break;
    case MessageId::TestsvarTranslation:
        if (answers_) answers_->answer(k, AnswerHandler::Kind::Translation, argument);
        break;
    default:
        break; // the client's own "nonick" has no meaning here
    }
}

bool Dispatcher::hears(int k) const
{
    return isJoined(k) && transport_.isConnected(k);
}

void Dispatcher::sendToJoined(const QByteArray& message, int except)
{
    // Every socket is tried in turn; one that fails does not stop the rest.
    for (int s = 0; s < transport_.socketCount(); ++s)
        if (s != except && hears(s))
            transport_.send(s, message);
}

void Dispatcher::sendWholeListToAll()
{
    const QByteArray clear = p::build(MessageId::ClearList);
    const QByteArray list = p::userListMessage(users_.entries());
    sendToJoined(clear);
    sendToJoined(list);
}

void Dispatcher::sendEntriesTo(int k)
{
    if (transport_.isConnected(k))
        transport_.send(k, p::userListMessage(users_.entries()));
}

QString Dispatcher::nickRefusal(const QString& nick, int ownEntry) const
{
    if (const NickRules::Fault fault = NickRules::fault(nick); fault != NickRules::Fault::None)
        return QString::fromLatin1(NickRules::describe(fault));
    if (const int taken = users_.find(nick, ownEntry); taken >= 0)
        return QStringLiteral("it could pass for ") + users_.entry(taken);
    return {};
}

void Dispatcher::refuseJoin(int k, const QString& nick, const QString& why)
{
    qCWarning(lcChatServer).nospace() << "Refused the nickname " << nick << " from "
                                      << transport_.peerAddress(k) << ": " << qUtf8Printable(why);
    transport_.send(k, p::build(MessageId::NoNick));
    // A refused joiner gets no second try on the same connection.
    transport_.closeAfterSending(k);
}

void Dispatcher::join(int k, const QString& typed)
{
    if (isJoined(k) || !transport_.isConnected(k))
        return; // a nickname is bound once; renames go through "chnick"
    const QString nick = NickRules::tidy(typed);
    if (const QString why = nickRefusal(nick); !why.isEmpty()) {
        refuseJoin(k, nick, why);
        return;
    }
    const int entry = UserList::entryOfSocket(k);
    view_.appendToPane(Pane::Chat, nick + QStringLiteral(" has joined Brushtalk.") + kCrLf);
    if (announcedNick_.isEmpty())
        transport_.send(k, p::build(MessageId::TeacherNickNotice, users_.entry(0)));
    announcedNick_ = nick;

    setJoined(k, true);
    miniPenRef(k) = kMiniPenAtStart;
    users_.setEntry(entry, nick);
    users_.setAddress(entry, transport_.peerAddress(k));
    view_.showUserList(users_.entries());
    sendWholeListToAll();

    view_.setStudentName(k, nick);
    view_.restoreTeacherNick();
    view_.clearTeacherPads();
    sendToJoined(p::joinMessage(nick));
}

void Dispatcher::rename(int k, const QString& typed)
{
    const int entry = UserList::entryOfSocket(k);
    const QString nick = NickRules::tidy(typed);
    if (const QString why = nickRefusal(nick, entry); !why.isEmpty()) {
        qCInfo(lcChatServer).nospace() << "Refused the new nickname " << nick << " of "
                                       << transport_.peerAddress(k) << ": " << qUtf8Printable(why);
        view_.appendToPane(Pane::Chat, QStringLiteral("Nick Colission Detected.") + kCrLf);
        transport_.send(k, p::build(MessageId::NoNick));
        return;
    }
    const QString old = users_.entry(entry);
    view_.appendToPane(Pane::Chat, old + QStringLiteral(" is now known as ") + nick
                                       + QStringLiteral("...") + kCrLf);
    users_.setEntry(entry, nick);
    view_.setStudentName(k, nick);
    view_.showUserList(users_.entries());

    const QByteArray notice = p::chnickNoticeMessage(old, nick);
    const QByteArray clear = p::build(MessageId::ClearList);
    for (int s = 0; s < transport_.socketCount(); ++s) {
        if (!hears(s))
            continue;
        transport_.send(s, notice);
        transport_.send(s, clear);
        for (const QString& e : users_.entries())
            transport_.send(s, p::userEntryMessage(e));
    }
    announcedNick_ = nick;
}

void Dispatcher::leave(int k)
{
    transport_.close(k);
    connectionLost(k);
}

void Dispatcher::connectionLost(int k)
{
    if (!isJoined(k))
        return;
    setJoined(k, false);
    const int entry = UserList::entryOfSocket(k);
    users_.setEntry(entry, QString());
    users_.setAddress(entry, QString());
    miniPenRef(k) = kMiniPenAtStart;
    view_.resetStudent(k);
    view_.showUserList(users_.entries());

    const QByteArray clear = p::build(MessageId::ClearList);
    for (int s = 0; s < transport_.socketCount(); ++s) {
        if (!hears(s))
            continue;
        transport_.send(s, clear);
        for (const QString& e : users_.entries())
            transport_.send(s, p::userEntryMessage(e));
    }
}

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
        view_.appendToPane(Pane::Chat, line + kCrLf);
        relay = MessageId::ChatToStudents;
        break;
    case MessageId::ChinaChat:
        view_.appendToPane(Pane::Chinese, p::AppendChineseLine(line));
        relay = MessageId::ChinaChatRelay;
        break;
    case MessageId::MultiChat:
        view_.appendToPane(Pane::Multi, p::AppendMixedLine(line));
        relay = MessageId::MultiChatRelay;
        break;
    case MessageId::Pinyin:
        view_.appendToPane(Pane::Pinyin, p::AppendPinyinLine(line));
        relay = MessageId::PinyinToStudents;
        break;
    default:
        return;
    }
    sendToJoined(p::build(relay, line), k);
}

void Dispatcher::draw(int k, const QString& argument)
{
    qint16 c[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = p::roundToInt16(p::leadingNumber(p::GetPiece(argument, u":", i + 1)));
        if (!v)
            return;
        c[i] = *v;
    }
    const QLineF full(c[0], c[1], c[2], c[3]);
    const QLineF mini(c[0] / 2.0, c[1] / 2.0, c[2] / 2.0, c[3] / 2.0);
    view_.drawStudentLine(k, full, fullPen_, mini, miniPenRef(k));
}

void Dispatcher::width(int k, const QString& argument)
{
    double w = p::leadingNumber(argument);
    const auto rounded = p::roundToInt16(w);
    if (!rounded || *rounded < 1)
        return;
    w = std::min<double>(w, kMaxPenWidth);
    fullPen_.width = int(std::nearbyint(w));
    miniPenRef(k).width = int(std::nearbyint(w > 1 ? w / 2 : w));
}

void Dispatcher::color(int k, const QString& argument)
{
    const auto value = p::roundToInt32(p::leadingNumber(argument));
    if (!value)
        return;
    fullPen_.color = *value;
    miniPenRef(k).color = *value;
}

void Dispatcher::whoUser(int k, const QString& argument)
{
    const auto n = p::wholeNumber(argument);
    if (!n || *n < 0 || *n >= users_.addressCount())
        return;
    transport_.send(k, p::build(MessageId::NameIP, users_.address(int(*n))));
}

} // namespace chat::server
