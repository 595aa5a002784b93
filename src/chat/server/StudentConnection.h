#pragma once

#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/Message.h"
#include "chat/server/Allowance.h"
#include "chat/server/Intake.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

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
// What it reads, hands over, holds, makes wait or drops, and at what cost,
// is its Intake's rule (Intake.h): this class carries out what that
// answers, holding the socket's reading, handing over what waits when it is
// due (one timer), and telling the server when her lines wait (linesWait)
// or what it holds for her passes the bound (flooded). Its input is read in
// turns (ConnectionLimits::turn). The allowance may be one that an earlier
// connection spent (takeOver).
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
    // A line that waits this long for the relay budget is told.
    static constexpr qint64 kToldWaitMs = Intake::kToldWaitMs;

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
    Allowance& allowance() { return m_intake.allowance(); }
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
    bool isHeld() const { return m_link->isHeld() || m_intake.waits(); }
    // How many are sent each of its student's lines, asked when a line
    // waits (for the time she is told).
    void setCopies(std::function<int()> copies) { m_copies = std::move(copies); }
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
    // More than ConnectionLimits::unread waited unread (what waits, in the
    // memory it takes, and what arrived while held) and the student is
    // still there: far more than any program's client sends.
    void flooded();
    // Her newest line waits for the relay budget about waitMs, at least
    // kToldWaitMs: as a wait begins, and again when a later line waits
    // longer, at most every Intake::kRetellMs.
    void linesWait(qint64 waitMs);

private:
    void receive(const protocol::Message& m);
    // Hands over what waits and is due, tells a retelling that is, and sets
    // the timer for the next.
    void handWaiting();
    // Hands over what the intake lets go now; false when this is gone.
    bool handDue();
    void rearm();
    void holdFor(qint64 waitMs);
    void followReadAhead();

    protocol::FramedSocket* m_link;
    qsizetype m_outputLimit;
    Intake m_intake;
    QTimer m_due; // while messages wait, or a retelling does
    std::function<int()> m_copies;
    QString m_peerAddress;
    bool m_backlogged = false;
    bool m_sharesAllowance = false;
    bool m_inPace = true;
    quint64 m_arrival = 0;
};

} // namespace chat::server
