#pragma once

#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/Message.h"
#include "chat/server/Allowance.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace chat::protocol {
struct MessageShape;
}

namespace chat::server {

// What one student's connection may hold.
struct ConnectionLimits {
    qsizetype input = protocol::Framer::kDefaultLimit;           // one message, or the buffered tail
    qsizetype output = protocol::kMaxUnsentBytes;                // bytes queued for a student not reading
    int quietMs = protocol::FramedSocket::kDefaultQuietMs;       // until an unterminated last message counts as whole
    qint64 relayBytesPerSecond = protocol::kRelayBytesPerSecond; // what its messages may make the server send
    qint64 relayBurst = protocol::kRelayBurstBytes;
    // What its drawing may cost, and the most of its input read in one turn.
    qint64 drawPiecesPerSecond = protocol::kDrawPiecesPerSecond;
    qint64 drawBurst = protocol::kDrawBurstPieces;
    qsizetype turn = protocol::kTurnBytes;
    // What reading and handling its messages may cost, and the most it may
    // leave unread: waiting lines and what is taken in while held.
    qint64 readBytesPerSecond = protocol::kReadBytesPerSecond;
    qint64 readBurst = protocol::kReadBurstBytes;
    qsizetype unread = protocol::kMaxUnreadBytes;
};

// One student's connection: the framed socket of both ends, refusing input
// past its limit, with what only the server needs on top. It reports when
// the connection is gone, sent more than the buffer may hold, or stopped
// taking what is sent to it. TCP keep-alive is on, so a machine that
// vanished from the network is found even when nothing is being sent to it.
//
// Until its student has joined it hands over one message, which must be
// its nickname: after it nothing more is read or taken in until the join
// (which may wait for a place); after anything else, or a nickname that did
// not join, until the join deadline closes it. Every message
// read pays its cost from the reading budget of its allowance
// (protocol::kReadBytesPerSecond), its drawing from the drawing budget;
// past either the connection is not read for a while. What its messages
// made the server send is charged to the relay budget; past it, the
// messages that budget pays for (lines, renames, "closed;", list and
// address requests) wait in the order sent until it is back at empty, the
// student told when a line begins a long wait (linesWait), while the rest
// is handed over at once. The waiting lines and what is taken in while held
// count against one bound (ConnectionLimits::unread); past it flooded() is
// reported. Once the student has hung up, nothing waits for its budgets:
// what it left past them is dropped, what is within them (its last lines,
// "closed;") is still handed over, and then it is gone. Its input is read
// in turns (ConnectionLimits::turn). The allowance may be one that an
// earlier connection spent (takeOver).
class StudentConnection : public QObject {
    Q_OBJECT
public:
    // Keep-alive: probes start after this much silence, repeat at this
    // interval, and this many unanswered ones end the connection; unsent
    // data that stays unacknowledged as long ends it too.
    static constexpr int kKeepAliveIdleS = 30;
    static constexpr int kKeepAliveIntervalS = 10;
    static constexpr int kKeepAliveProbes = 3;
    // How long a connection being closed may take to deliver its last bytes.
    static constexpr int kLingerMs = 5000;
    // A line that begins to wait this long for the relay budget is told.
    static constexpr qint64 kToldWaitMs = 1000;

    StudentConnection(QTcpSocket* socket, const ConnectionLimits& limits, QObject* parent = nullptr);
    ~StudentConnection() override;

    bool isConnected() const;
    // Queues one whole message; false when the connection is not open or
    // the message would take the unsent bytes over the output limit (the
    // connection then reports backlogged() once the running handler ends).
    bool send(const QByteArray& message);
    // The peer's address, kept from the start so it can still be named once
    // the connection is gone.
    QString peerAddress() const { return m_peerAddress; }
    // The server sent bytes because of what this student said: past the
    // relay budget, what it pays for waits until the budget has refilled.
    void charge(qint64 bytes);
    // The student drew: past the drawing budget, reading holds until it has
    // refilled.
    void chargeDrawing(qint64 pieces);
    // What its student has spent (the relay budget among it).
    Allowance& allowance() { return m_allowance; }
    // From now on its student goes on with what an earlier connection had
    // spent; past its drawing or reading budget, reading waits at once.
    void takeOver(const Allowance& spent);
    // Whether it joined on its address's shared allowance (past the pace of
    // new names: AddressLedger).
    bool sharesAllowance() const { return m_sharesAllowance; }
    void setSharesAllowance(bool shared) { m_sharesAllowance = shared; }
    // Whether it came within its address's pace of connections that do not
    // join (AddressLedger::admit); past it, it must join quickly.
    bool inPace() const { return m_inPace; }
    void setInPace(bool inPace) { m_inPace = inPace; }
    // When the server took it in, as a count: the smaller came first.
    quint64 arrival() const { return m_arrival; }
    void setArrival(quint64 arrival) { m_arrival = arrival; }
    // Its student has joined: it is read past its nickname from now on.
    void joined();
    // Reading is held past a budget, or lines wait for the relay budget.
    bool isHeld() const { return m_link->isHeld() || !m_waiting.isEmpty(); }
    // The student has hung up, whether or not that has been read yet.
    bool hasHungUp() const { return m_link->peerHungUp(); }
    // Stops reading and drops the connection at once; no signal follows.
    void shutDown();
    // Stops reading, closes the connection once what was sent has been
    // written, lastWords last (endTelling), then deletes itself; no signal
    // follows.
    void finish(const QByteArray& lastWords = {});
    // Ends a connection that is not served, with lastWords written first:
    // its end of the stream follows them, what the peer still sends is read
    // and dropped (closing with unread bytes would reset the connection, and
    // the peer could lose the words) up to protocol::kMaxUnreadBytes, past
    // which TCP holds a flood back, and owner is deleted once the peer has
    // closed too, or after lingerMs.
    static void endTelling(QTcpSocket* socket, QObject* owner, const QByteArray& lastWords, int lingerMs);
    // Ends at once what endTelling is ending (owner: the socket, or the
    // connection that holds it): what has not gone out of its last words is
    // dropped.
    static void endAtOnce(QObject* owner);

signals:
    void messageReceived(const chat::protocol::Message& message);
    // The peer closed (broken false) or the connection broke; why in words.
    void gone(bool broken, const QString& why);
    void overflow();   // more than the input limit without an end
    void backlogged(); // more than the output limit left unsent
    // More than ConnectionLimits::unread waited unread (lines waiting, and
    // what arrived while held) and the student is still there: far more than
    // any program's client sends.
    void flooded();
    // Its line began a wait for the relay budget of about waitMs, at least
    // kToldWaitMs.
    void linesWait(qint64 waitMs);

private:
    void receive(const protocol::Message& m);
    // The first message before a join: its nickname goes on, anything else
    // is reported.
    void receiveBeforeJoining(const protocol::MessageShape* shape, const protocol::Message& m);
    void holdFor(qint64 waitMs);
    // Whether the budget that a message of this shape pays from is spent:
    // the drawing budget for drawing, the relay budget for what it pays for,
    // the reading budget for the rest, at now.
    bool pastBudget(const protocol::MessageShape* shape, qint64 now);
    // m waits behind the relay budget; a line that begins a wait of
    // kToldWaitMs or more is told.
    void wait(const protocol::MessageShape& shape, const protocol::Message& m);
    // Hands over what waits while the relay budget lasts.
    void handWaiting();
    // The student has hung up: what waits within the relay budget is handed
    // over, the rest dropped.
    void flushWaiting();
    void dropWaiting();
    // The relay budget's wait in milliseconds; 0 while it is not spent.
    qint64 relayWaitMs();

    protocol::FramedSocket* m_link;
    qsizetype m_outputLimit;
    Allowance m_allowance;
    QList<QByteArray> m_waiting; // lines waiting for the relay budget, as they came
    qsizetype m_waitingBytes = 0;
    qsizetype m_unreadLimit;
    QTimer m_relayWait; // while lines wait
    QString m_peerAddress;
    bool m_backlogged = false;
    bool m_joined = false;
    bool m_doneBeforeJoining = false; // its one message before joining came
    bool m_heldForJoin = false;       // not read past its nickname until its join
    bool m_stopped = false;           // finished or shut down
    bool m_floodTold = false;
    bool m_sharesAllowance = false;
    bool m_inPace = true;
    quint64 m_arrival = 0;
};

} // namespace chat::server
