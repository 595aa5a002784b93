#pragma once

#include "chat/protocol/Message.h"
#include "chat/server/NickRules.h"
#include "chat/server/ServerView.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace chat::protocol {
struct MessageShape;
enum class MessageId;
} // namespace chat::protocol

namespace chat::server {

class AnswerHandler;
class BoardHandler;
class LoginHandler;
class PeerLog;
class StudentTransport;
class UserList;

// Acts on every message a student sends: keeps the user list and the
// addresses, shows what students say and draw, relays chat lines to the
// other students, answers list and address requests, and hands the log-in,
// board and answer words to their handlers.
//
// The server trusts nothing a student says about itself: a nickname is bound
// to its connection when it joins (refused, and the connection closed, when
// it is unfit or could pass for one in the list: NickRules), relayed lines
// carry the connection's own nickname, the stored address is the
// connection's real peer, and a connection that has not joined may only
// join and hears nothing of the class.
//
// What one student may make the server do is bounded by what its connection
// has spent (its Allowance, which a reconnect under its name takes over),
// never by its current name: renames per minute
// (protocol::kMaxRenamesPerMinute; joining again is no rename), and every byte sent because of its message
// (relayed lines, list updates when it joins or leaves, answers) is charged
// to its relay budget (StudentTransport::chargeRelay), one more copy of a
// relayed line counted for the teacher's pane; every drawing message takes a
// piece of its drawing budget (StudentTransport::chargeDrawing), and a
// stroke reaching far beyond the pad is not painted (protocol::strokeLine).
class Dispatcher {
public:
    // Refused nicknames are counted in `log`.
    Dispatcher(StudentTransport& transport, ServerView& view, UserList& users, PeerLog& log);

    void setLoginHandler(LoginHandler* h) { m_login = h; }
    void setBoardHandler(BoardHandler* h) { m_board = h; }
    void setAnswerHandler(AnswerHandler* h) { m_answers = h; }
    // Told as a joined student leaves, before its entry is emptied: its
    // socket, its join and the name it had last. One watcher; an empty
    // function unhooks it.
    using LeaveWatch = std::function<void(int socket, quint64 join, const QString& nick)>;
    void setLeaveWatch(LeaveWatch watch) { m_leaveWatch = std::move(watch); }
    // The clock in milliseconds that paces renames (monotonic by default).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    void dispatch(int socket, const protocol::Message& message);

    // The connection of socket k is gone (closed by the peer, broken or
    // dropped): its entry, labels and drawing box are emptied and the list
    // goes to everyone, so the next student on that socket is entry k + 1.
    void connectionLost(int socket);

    // The server button empties the announced nickname; while it is empty
    // the next student to join is told the teacher's nickname.
    void resetAnnouncedNick() { m_announcedNick.clear(); }
    QString announcedNick() const { return m_announcedNick; }

    bool isJoined(int socket) const;
    // The join of the student on socket k: a number no other join of this
    // server shares, 0 while nobody has joined there. It outlives renames,
    // so it names the student where a place or a nickname cannot.
    quint64 joinOf(int socket) const;
    QString nickOf(int socket) const;
    Pen fullPen() const { return m_fullPen; }
    Pen miniPen(int socket) const;
    // The window's text colour (RGB): the colour of every student's strokes
    // from now until their next colour message, and of a new student's.
    void setPenColor(qint32 color);

    // A nickname that may travel (NickRules::fault finds nothing).
    static bool isFitNick(const QString& nick);

private:
    // Runs act with socket k as the speaker: what it sends is charged to k.
    void speakAs(int k, const std::function<void()>& act);
    void dispatchMessage(int k, const protocol::Message& message);
    // Sends on socket s what the message being dispatched made the server
    // send: its speaker's relay budget pays.
    bool sendTo(int s, const QByteArray& message);
    void join(int k, const QString& typed);
    // Why nick may not be taken by the student of ownEntry; empty when it may.
    QString nickRefusal(const QString& nick, int ownEntry = -1) const;
    // Why in a chat line, "nonick", the connection closed, and counted in
    // the log.
    void refuseJoin(int k, const QString& nick, const QString& why);
    // Whether a refused name of the student on socket k is the first within
    // a minute (the teacher hears of that one); it counts.
    bool firstNameRefusal(int k, qint64 now);
    // Whether the student on socket k may announce one more name now (its
    // allowance's name bound); the attempt counts when it may.
    bool mayAnnounceName(int k, qint64 now);
    void rename(int k, const QString& typed);
    // Only "nonick" goes back; the teacher sees one line per burst, the log
    // counts each.
    void refuseRename(int k, const QString& nick, const QString& why, qint64 now);
    void leave(int k);
    void announceLeaving(int k);
    void relayLine(int k, const protocol::MessageShape& shape, const QString& argument);
    // "draw", "width", "clear" and "color": each takes one piece of the
    // student's drawing budget.
    void drawing(int k, protocol::MessageId id, const QString& argument);
    void draw(int k, const QString& argument);
    void width(int k, const QString& argument);
    void color(int k, const QString& argument);
    void whoUser(int k, const QString& argument);

    // A joined student whose connection is open.
    bool hears(int k) const;
    void sendToJoined(const QByteArray& message, int except = -1);
    void sendWholeListToAll();
    void sendEntriesTo(int k);
    void setJoined(int k, bool joined);
    Pen& miniPenRef(int k);
    Pen miniPenAtStart() const;

    StudentTransport& m_transport;
    ServerView& m_view;
    UserList& m_users;
    PeerLog& m_log;
    LoginHandler* m_login = nullptr;
    BoardHandler* m_board = nullptr;
    AnswerHandler* m_answers = nullptr;

    std::function<qint64()> m_clock;
    LeaveWatch m_leaveWatch;
    int m_speaker = -1; // the socket whose message is being dispatched
    qint64 m_spent = 0; // bytes that message made the server send
    QString m_announcedNick;
    std::vector<quint64> m_joins; // per socket: joinOf
    quint64 m_lastJoin = 0;
    Pen m_fullPen;
    std::vector<Pen> m_miniPens;
    qint32 m_penColorAtStart = 0;
};

} // namespace chat::server
