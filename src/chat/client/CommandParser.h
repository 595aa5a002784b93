#pragma once

#include "chat/client/ClientView.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/Message.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace chat::client {

class BoardHandler;
class ConnectionEvents;
class TestHandler;

// Where a message came from: the teacher's server, or another student over
// the peer link, known by the nickname the server gave for its address.
struct Origin {
    bool peer = false;
    QString peerName;

    static Origin server() { return {}; }
    static Origin fromPeer(const QString& name) { return {true, name}; }
};

// Acts on every message the teacher's server sends to a student, by one
// table of words: chat lines into the four panes, the teacher's drawing into
// its box, the user list, nickname words and addresses to the connection,
// and the test and board words to their handlers. A peer's messages go
// through the same table, where only the display words (chat lines and
// drawing) take effect and every line carries the peer's own nickname.
//
// Numbers from the wire are checked before use: a coordinate, width or
// colour that does not fit skips its step, and a stroke reaching far beyond
// the pad is not painted (protocol::strokeLine).
class CommandParser {
public:
    CommandParser(ClientView& view, ConnectionEvents& events);

    void setTestHandler(TestHandler* h) { m_test = h; }
    void setBoardHandler(BoardHandler* h) { m_board = h; }

    // Acts on one message; false when the rest of the data received with it
    // is to be dropped (the connection was closed).
    bool dispatch(const protocol::Message& message, const Origin& origin = Origin::server());

    // The user list as the server last sent it; emptied by "clearlist" and
    // by clearUsers() ("Refresh list").
    const QStringList& users() const { return m_users; }
    void clearUsers();

    // The pen of the teacher's drawing box; the window's colour settings
    // set its colour too.
    Pen otherPen() const { return m_pen; }
    void setOtherPenColor(qint32 color) { m_pen.color = color; }

    // Whether a colour value from the wire names a colour: an RGB value or
    // one of the system colours.
    static bool isColorValue(qint64 value);
    // MsgArray1 or MsgArray2 when the message is one of the board's two,
    // told by its first ten characters (its rows follow without ";").
    static std::optional<protocol::MessageId> boardWordOf(const protocol::Message& message);

private:
    struct Row;
    static const Row kRows[];

    bool chat(protocol::MessageId, const QString& argument, const Origin& origin);
    bool codeLine(protocol::MessageId id, const QString& argument, const Origin& origin);
    bool userList(protocol::MessageId, const QString& argument, const Origin&);
    bool clearList(protocol::MessageId, const QString&, const Origin&);
    bool noNick(protocol::MessageId, const QString&, const Origin&);
    bool chNick(protocol::MessageId, const QString& argument, const Origin&);
    bool nameIp(protocol::MessageId, const QString& argument, const Origin&);
    bool draw(protocol::MessageId, const QString& argument, const Origin&);
    bool width(protocol::MessageId, const QString& argument, const Origin&);
    bool clear(protocol::MessageId, const QString&, const Origin&);
    bool color(protocol::MessageId, const QString& argument, const Origin&);
    bool testWord(protocol::MessageId id, const QString& argument, const Origin&);
    bool boardRows(protocol::MessageId id, const QString& rows, const Origin&);

    ClientView& m_view;
    ConnectionEvents& m_events;
    TestHandler* m_test = nullptr;
    BoardHandler* m_board = nullptr;
    QStringList m_users;
    Pen m_pen;
};

} // namespace chat::client
