#pragma once

#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"
#include "chat/protocol/Message.h"
#include "chat/server/Allowance.h"

#include <QObject>
#include <QString>

class QTcpSocket;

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
};

// One student's connection: the framed socket of both ends, refusing input
// past its limit, with what only the server needs on top. It reports when
// the connection is gone, sent more than the buffer may hold, or stopped
// taking what is sent to it. TCP keep-alive is on, so a machine that
// vanished from the network is found even when nothing is being sent to it.
// What its messages made the server send is charged to the relay budget of
// its allowance, its drawing to the allowance's drawing budget; past either
// the connection is not read for a while, and more than
// protocol::kMaxUnreadBytes arriving meanwhile is reported (flooded). Once
// the student has hung up, nothing waits for its budgets: what it left past
// them is dropped, what is within them (its last lines, "closed;") is still
// handed over, and then it is gone. Its input is read in turns
// (ConnectionLimits::turn). The allowance may be one that an earlier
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
    // relay budget, reading holds until the budget has refilled.
    void charge(qint64 bytes);
    // The student drew: past the drawing budget, reading holds until it has
    // refilled.
    void chargeDrawing(qint64 pieces);
    // What its student has spent (the relay budget among it).
    Allowance& allowance() { return m_allowance; }
    // From now on its student goes on with what an earlier connection had
    // spent; past that relay budget, reading waits at once.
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
    bool isHeld() const { return m_link->isHeld(); }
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
    // While held past a budget, more than protocol::kMaxUnreadBytes arrived
    // unread and the student is still there: far more than any program's
    // client sends.
    void flooded();

private:
    void holdFor(qint64 waitMs);
    // Whether the budget that m pays from is spent: the drawing budget for
    // drawing, the relay budget for the rest.
    bool pastBudget(const protocol::Message& m);

    protocol::FramedSocket* m_link;
    qsizetype m_outputLimit;
    Allowance m_allowance;
    QString m_peerAddress;
    bool m_backlogged = false;
    bool m_sharesAllowance = false;
    bool m_inPace = true;
    quint64 m_arrival = 0;
};

} // namespace chat::server
