#pragma once

#include "chat/pacing/TimeWindow.h"
#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"
#include "chat/server/AddressLedger.h"
#include "chat/server/Dispatcher.h"
#include "chat/server/Farewells.h"
#include "chat/server/Listener.h"
#include "chat/server/PeerLog.h"
#include "chat/server/Places.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>
#include <unordered_map>
#include <unordered_set>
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
// Places: who holds them, who waits, who gives way and who is told the
// class is full is the Places rule's; this keeps the sockets. Connections
// that never join keep no student out, a student who joined is never
// displaced, and a student's place is freed only once her hang-up has been
// seen and what she left (her farewell, "closed;") heard: a class whose
// programs restart together waits for those places, it is not told it is
// full. A join that waits for one is handed over, with what followed it, as
// soon as the place is free. The server takes in at most half the waiting
// bound of connections before the others are read, so a student whose
// nickname comes with her connection is never the one who waited longest;
// passes follow one another at once while the listening queue holds more. A
// connection gone before anything of it was read (a connect flood's) is
// closed and counted.
//
// A connection that has not joined within joinDeadlineMs is closed, and so
// is one that falls outputLimit bytes behind. Each refusal, drop and end is
// counted in the log by its kind with the peer's address, and written at
// most once a minute a kind (PeerLog). Whoever is turned away is told why in a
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
// log counts them all.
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
    const PeerLog& log() const { return m_log; }

    // The teacher: entry 0 of the list and its address.
    void setTeacherNick(const QString& nick) { m_users.setEntry(0, nick); }
    void setTeacherAddress(const QString& address) { m_users.setAddress(0, address); }

    // Connections in a place, joined or not.
    int studentCount() const;
    // Connections that hold no place, waiting beyond the places.
    int waitingCount() const { return m_places.waiting(); }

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
    // Socket k is not being read past its drawing or reading budget, or
    // its lines wait for the relay budget.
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
    // One connection taken in: the nickname of a join that waits for a
    // place (its connection reads nothing more until it is in), and whether
    // any message of it has been read.
    struct Entry {
        StudentConnection* connection = nullptr;
        std::optional<protocol::Message> nick;
        bool heard = false;
    };

    // Takes in what the listening socket has, at most half the waiting
    // bound a pass; the next pass comes once the others have been read.
    void acceptPending();
    void nextAcceptPass();
    void take(QTcpSocket* socket);
    void watch(StudentConnection* connection);
    void received(StudentConnection* connection, const protocol::Message& message);
    // Carries out what the places rule decided.
    void apply(const Places::Moves& moves);
    // Hands the free places out once the one that left is done with.
    void settleLater();
    void settle();
    StudentConnection* connectionOf(Places::Id id) const;
    // Whether the peer of connection id has hung up, read or not; one found
    // open is not looked at again until the event loop's next turn.
    bool hasHungUp(Places::Id id);
    // It has waited longest without joining and makes room: told, closed.
    void giveWay(StudentConnection* connection, Places::Move::Why why);
    // Ends a connection, placed or waiting, after lastWords.
    void dismiss(StudentConnection* connection, const QByteArray& lastWords);
    // Ends a connection that holds no place, once lastWords are on their way.
    void finishTelling(StudentConnection* connection, const QByteArray& lastWords);
    // Closes a connection that is not to be served, telling it why; the
    // teacher hears of one a minute at most.
    void refuse(QTcpSocket* socket, const QString& address, PeerLog::Kind why, const QByteArray& told,
                void (ChatServer::*signal)(const QString&));
    void noteRefusal(const QString& address, PeerLog::Kind why, void (ChatServer::*signal)(const QString&));
    // A student turned away from a full class: told, the teacher noted.
    void turnAwayFull(StudentConnection* connection);
    // The listening socket failed (no descriptors or memory left for an
    // accept): it is closed, and the button reads "Server" until pressed.
    void listenerFailed(QAbstractSocket::SocketError error);
    void joinDeadlinePassed(StudentConnection* connection);
    // More than the read-ahead waited unread while it was held: told why
    // and closed.
    void floodedPastReadAhead(StudentConnection* connection);
    // Its lines wait for its relay budget: it is told for how long.
    void tellLinesWait(StudentConnection* connection, qint64 waitMs);
    void connectionGone(StudentConnection* connection);
    int indexOf(const StudentConnection* connection) const;
    // Takes the connection out of those waiting and forgets it; false when
    // it was not waiting.
    bool leaveWaiting(StudentConnection* connection);
    // Frees socket k's place, its student gone from the class and what it
    // spent in its address's ledger, and hands over its connection; nullptr
    // when free.
    StudentConnection* takeSlot(int socket);
    void reap();

    ServerView& m_view;
    ChatServerOptions m_options;
    PeerLog m_log;
    UserList m_users;
    Dispatcher m_dispatcher;
    Farewells m_farewells;
    Listener m_listener;
    QTimer m_reaper;
    QString m_caption;
    QString m_listenError;
    Places m_places;
    std::vector<StudentConnection*> m_slots;         // the places, as m_places has them; nullptr: free
    std::unordered_map<Places::Id, Entry> m_entries; // every connection taken in, by arrival
    quint64 m_arrivals = 0;                          // connections taken in so far
    int m_takenThisPass = 0;
    bool m_settleQueued = false;
    std::unordered_set<Places::Id> m_seenOpen; // looked at this turn, not hung up
    AddressLedger m_ledger;
    pacing::TimeWindow m_refusalsTold; // when the teacher last heard of one
};

} // namespace chat::server
