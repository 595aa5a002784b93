#pragma once

#include "chat/pacing/TimeWindow.h"
#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"
#include "chat/server/AddressLedger.h"
#include "chat/server/Dispatcher.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <vector>

namespace chat::server {

class ServerView;
class StudentConnection;

struct ChatServerOptions {
    QHostAddress address = QHostAddress::Any;
    quint16 port = 2400;                                     // 0 picks a free port (tests)
    int maxStudents = protocol::kPlaces;                     // places: one per row of the test panel
    int waitingConnections = protocol::kWaitingConnections;  // beyond the places, not joined yet
    qsizetype bufferLimit = protocol::Framer::kDefaultLimit; // per message and per connection
    qsizetype outputLimit = protocol::kMaxUnsentBytes;       // unsent bytes per student
    int quietMs = protocol::FramedSocket::kDefaultQuietMs;   // until an older peer's open last message counts as whole
    qint64 relayBytesPerSecond = protocol::kRelayBytesPerSecond; // what one student's messages may make it send
    qint64 relayBurstBytes = protocol::kRelayBurstBytes;
    // What one student may draw, and the most of its input read in one turn.
    qint64 drawPiecesPerSecond = protocol::kDrawPiecesPerSecond;
    qint64 drawBurstPieces = protocol::kDrawBurstPieces;
    qsizetype turnBytes = protocol::kTurnBytes;
    // What reading and handling one student's messages may cost.
    qint64 readBytesPerSecond = protocol::kReadBytesPerSecond;
    qint64 readBurstBytes = protocol::kReadBurstBytes;
    int reaperMs = 5000;        // pass that frees sockets whose connection is gone
    int joinDeadlineMs = 30000; // a connection that has not joined by then is closed
    // Reconnecting buys nothing: how long an ended connection's allowance
    // waits for the next join under its name from its address (0: every
    // join starts afresh), how many new names from one address start
    // afresh, how many connections one address may open that do not join,
    // and how soon one past that pace must join.
    qint64 allowanceKeptMs = protocol::kAllowanceKeptMs;
    int newNameBurst = protocol::kNewNameBurst;
    int newNamesPerMinute = protocol::kNewNamesPerMinute;
    int connectionBurst = protocol::kConnectionBurst;
    int connectionsPerMinute = protocol::kConnectionsPerMinute;
    int pacedJoinMs = protocol::kPacedJoinMs;
};

// The teacher's chat server without its window: the listening socket, one
// socket per student (socket k is user-list entry k + 1), the user list and
// its addresses, and the dispatcher. The window shows what it reports
// through its ServerView and sends the teacher's own messages through
// sendToEvery / sendToConnected / send.
//
// Places: connections take the maxStudents places in the order they come,
// and up to waitingConnections more wait beyond them; a place that frees
// goes to the connection that has waited longest. Connections that never
// join keep no student out: a join that finds every place taken takes the
// place of the connection that has waited longest without joining, and a
// connection past the waiting bound makes that one give way; it is told why
// and closed. A student who joined is never displaced: with every place
// held by one, the next connection is told the class is full (classFull),
// and only then. The server takes in at most half the waiting bound of
// connections before the others are read, so a student whose nickname comes
// with her connection is never the one who waited longest.
//
// A connection that has not joined within joinDeadlineMs is closed, and so
// is one that falls outputLimit bytes behind; each refusal and drop goes to
// the log with the peer's address. Whoever is turned away is told why in a
// chat line from the teacher before the close. Every message a student
// sends pays from its connection's reading budget, what it draws from its
// drawing budget; past either the connection is not read for a while. What
// its messages make the server send is charged to its relay budget; past
// it, its lines and what else that budget pays for wait (the student is
// told when a line waits long) while its drawing goes on. A student that
// hangs up is gone at once, what it left past its budgets dropped (what is
// within them, "closed;" among it, still counts). One that leaves more than
// protocol::kMaxUnreadBytes unread is told why and closed. Each
// connection's input is read in turns of turnBytes, so one student's stream
// never holds up the others and the window.
//
// Reconnecting buys nothing, and one student's script costs its classmates
// behind the same address nothing: what a connection has spent (its
// Allowance, both budgets among it) goes, when it ends, to the ledger of its
// address under its name (AddressLedger), and the next join under that name
// takes it over; new names start afresh up to a pace, past it on a shared
// allowance. Each address may open connections that do not join only at a
// pace; one past it is let in but must join within pacedJoinMs
// (connectionsPaced when it does not). The teacher hears of refused
// connections, for a full class or for the pace, at most once a minute; the
// log has them all.
class ChatServer : public QObject, public StudentTransport {
    Q_OBJECT
public:
    ChatServer(ServerView& view, const QString& teacherNick, ChatServerOptions options = {}, QObject* parent = nullptr);
    ~ChatServer() override;

    // The server button: listens when its caption is "Set me up as server",
    // otherwise stops listening (connected students stay). A port that
    // cannot be taken leaves caption and status as they were and returns
    // false; listenError() then says why.
    bool pressServerButton();
    QString listenError() const { return m_listenError; }
    QString serverCaption() const { return m_caption; }
    bool isListening() const { return m_listener.isListening(); }
    quint16 serverPort() const { return m_listener.serverPort(); }

    UserList& users() { return m_users; }
    const UserList& users() const { return m_users; }
    Dispatcher& dispatcher() { return m_dispatcher; }

    // The teacher: entry 0 of the list and its address.
    void setTeacherNick(const QString& nick) { m_users.setEntry(0, nick); }
    void setTeacherAddress(const QString& address) { m_users.setAddress(0, address); }

    // Connections in a place, joined or not.
    int studentCount() const;
    // Connections that have not joined, waiting beyond the places.
    int waitingCount() const { return int(m_waiting.size()); }

    // StudentTransport
    int socketCount() const override { return int(m_slots.size()); }
    bool isConnected(int socket) const override;
    bool send(int socket, const QByteArray& message) override;
    QString peerAddress(int socket) const override;
    void close(int socket) override;
    void closeAfterSending(int socket) override;
    // Closes socket k once lastWords, the last of what was sent on it, are
    // on their way.
    void closeTelling(int socket, const QByteArray& lastWords);
    void chargeRelay(int socket, qint64 bytes) override;
    void chargeDrawing(int socket, qint64 pieces) override;
    Allowance* allowance(int socket) override;
    void takeOverAllowance(int socket, const QString& nick) override;
    // Socket k is not being read while its relay or drawing budget refills.
    bool isHeld(int socket) const;

    // Every socket of the array in index order (only joined students take
    // it), and every joined student but one.
    void sendToEvery(const QByteArray& message);
    void sendToConnected(const QByteArray& message, int except = -1);

signals:
    // A connection took place k: at its accept, or from waiting.
    void studentAccepted(int socket);
    // A connection was taken in beyond the places, to wait for one.
    void connectionWaits();
    void studentGone(int socket);
    // A student was turned away: all maxStudents places are held by
    // students who joined.
    void classFull(const QString& address);
    // A connection was turned away: its address opened more connections
    // that do not join than the pace allows, and it did not join quickly.
    void connectionsPaced(const QString& address);

private:
    // Takes in what the listening socket has, at most half the waiting
    // bound a pass; the next pass comes once the others have been read.
    void acceptPending();
    void nextAcceptPass();
    void take(QTcpSocket* socket);
    void watch(StudentConnection* connection);
    // Waiting connections move into the free places, the longest waiting
    // first.
    void fillPlaces();
    // The place of a waiting connection whose first message is its join;
    // -1 when it is not a join or the class is full (the joiner is then told).
    int placeToJoin(StudentConnection* connection, const protocol::Message& message);
    // The connection not joined that came first, in a place or waiting
    // (inPlace: in a place only); nullptr when there is none.
    StudentConnection* longestWaiting(bool inPlace) const;
    // It has waited longest without joining and makes room: told, closed.
    void giveWay(StudentConnection* connection, const QString& why);
    // Ends a connection, placed or waiting, after lastWords.
    void dismiss(StudentConnection* connection, const QByteArray& lastWords);
    // Ends a connection that holds no place and does not wait, once
    // lastWords are on their way.
    void finishTelling(StudentConnection* connection, const QByteArray& lastWords);
    int joinedCount() const;
    // Closes a connection that is not to be served, telling it why; the
    // teacher hears of one a minute at most.
    void refuse(QTcpSocket* socket, const QString& address, const QString& why, const QString& told,
                void (ChatServer::*signal)(const QString&));
    void noteRefusal(const QString& address, const QString& why, void (ChatServer::*signal)(const QString&));
    // What a student turned away from a full class is told.
    QString fullClassText() const;
    // Keeps the connections being ended after their last words within
    // kMostEnding: past it, the one ending longest is closed at once, so
    // the newest is always told.
    void makeRoomToEnd();
    // A chat line from the teacher.
    QByteArray teacherLine(const QString& text) const;
    // The listening socket failed (no descriptors or memory left for an
    // accept): it is closed, and the button reads "Server" until pressed.
    void listenerFailed(QAbstractSocket::SocketError error);
    // A free place, a new one while fewer than maxStudents exist; -1 when
    // every place is taken.
    int findFreeSocket();
    void joinDeadlinePassed(StudentConnection* connection);
    // More than the read-ahead waited unread while it was held: told why
    // and closed.
    void floodedPastReadAhead(StudentConnection* connection);
    // Its lines wait for its relay budget: it is told for how long.
    void tellLinesWait(StudentConnection* connection, qint64 waitMs);
    void connectionGone(StudentConnection* connection);
    int indexOf(const StudentConnection* connection) const;
    // Takes the connection out of those waiting; false when it was not there.
    bool leaveWaiting(StudentConnection* connection);
    // Frees socket k's place, its student gone from the class and what it
    // spent in its address's ledger, and hands over its connection; nullptr
    // when free.
    StudentConnection* takeSlot(int socket);
    void reap();
    // Frees the places of connections that never joined and whose peer has
    // hung up, read or not, and drops such waiting ones.
    void freeHungUp();

    ServerView& m_view;
    ChatServerOptions m_options;
    UserList m_users;
    Dispatcher m_dispatcher;
    QTcpServer m_listener;
    QTimer m_reaper;
    QString m_caption;
    QString m_listenError;
    std::vector<StudentConnection*> m_slots;  // the places; nullptr: free
    std::deque<StudentConnection*> m_waiting; // beyond the places, the longest waiting first
    quint64 m_arrivals = 0;                   // connections taken in so far
    int m_takenThisPass = 0;
    bool m_fillQueued = false;
    AddressLedger m_ledger;
    pacing::TimeWindow m_refusalsTold;  // when the teacher last heard of one
    pacing::TimeWindow m_gaveWayLogged; // when the log last warned of one
    // Connections being ended after their last words, at most kMostEnding,
    // the one ending longest first.
    QObject m_ending;
    static constexpr int kMostEnding = 2 * protocol::kPlaces;
};

} // namespace chat::server
