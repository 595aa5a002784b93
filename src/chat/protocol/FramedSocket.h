#pragma once

#include "chat/protocol/Framer.h"
#include "chat/protocol/Message.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace chat::protocol {

// One chat connection with its receive buffer, at either end. It hands over
// whole messages whatever the TCP reads were, delivers an older peer's
// unterminated last message after a quiet time longer than a TCP
// retransmission (a peer that terminates its messages is never cut by
// timing), and reports once when a connection that was open is gone.
//
// A message longer than the limit is each end's own affair (Framer's
// oversize mode): the server refuses the stream, reads at most the limit at
// a time so a flood of small messages is never held as one long list, and
// reports overflow(); the client passes over the message and keeps the
// connection.
//
// The server may hold reading for a while (holdReading): what was cut
// already waits, the socket takes in no more than the limit, so TCP slows
// the peer down, and the time held never counts as the peer's quiet time. A
// held socket still takes in up to Limits::readAhead bytes, unframed, so
// that a peer that hangs up is seen to (its end of the stream queues behind
// its bytes); more than that while the peer is still there is reported
// (readAheadFull): the owner drops the connection rather than stop reading,
// which would keep the peer's end of the stream behind its own bytes. Once
// the peer has ended its stream no hold applies any more (isEnding): what it
// left is handed over at once, in turns, for the owner to drop what is past
// its budget, and then the peer is reported gone.
// It also reads in turns (Limits::turn): once a turn's bytes are read and
// what they completed is handed over, the rest waits for the event loop's
// next pass, so other connections and the window are never held up by one
// peer's stream.
class FramedSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultQuietMs = 1500;
    // How often a peer held, or with bytes taken in ahead, is looked at for
    // having hung up.
    static constexpr int kHangUpWatchMs = 100;

    struct Limits {
        qsizetype message = Framer::kDefaultLimit; // one message, or the buffered tail
        qsizetype board = 0;                       // the board's rows, when this socket carries them
        int quietMs = kDefaultQuietMs;             // until an older peer's open last message counts as whole
        Framer::Oversize oversize = Framer::Oversize::Skip;
        qsizetype turn = 0; // the most one turn reads; 0 for all there is
        // While held, the most taken in ahead (unframed) so that a peer that
        // hangs up is seen to: its end of the stream comes after its bytes.
        // More than this is reported (readAheadFull).
        qsizetype readAhead = 0;
    };

    // Takes the socket over (connected already, or about to connect).
    FramedSocket(QTcpSocket* socket, const Limits& limits, QObject* parent = nullptr);
    ~FramedSocket() override;

    QTcpSocket* socket() const { return m_socket; }
    bool isConnected() const;
    // Writes one whole message; false when it could not be handed over.
    bool send(const QByteArray& message);
    // Forgets what is buffered and ends reading and every signal; false when
    // that was done already. The connection itself stays as it is.
    bool stopReading();
    // Stops reading and drops the connection at once; no signal follows.
    void shutDown();
    // Hands over nothing and reads nothing for ms milliseconds (a longer
    // hold already running stays); then goes on where it stopped. Once the
    // peer has ended its stream it does nothing.
    void holdReading(int ms);
    // Ends a hold at once: reading goes on at the event loop's next turn.
    void endHold();
    bool isHeld() const { return m_hold.isActive(); }
    // The most taken in ahead while held from now on (Limits::readAhead):
    // the owner keeps messages of its own that count against the same bound.
    void setReadAhead(qsizetype bytes);
    // Whether the peer has ended its stream, unread bytes before the end or
    // not (it may not have been read yet).
    bool peerHungUp() const;
    // The peer has ended its stream and that has been seen: what it left is
    // being handed over without holds, and gone() follows.
    bool isEnding() const { return m_ending; }
    // What has come of the message being received, from its start (bytes
    // taken in ahead while held not included).
    QByteArrayView unfinished() const { return m_framer.tail(); }

signals:
    void messageReceived(const chat::protocol::Message& message);
    // The connection was open and is gone: closed by the other side (broken
    // false), or broken, with the socket's own words for why.
    void gone(bool broken, const QString& error);
    // More than the limit without a message end, where the limit refuses
    // the stream; the connection should be dropped.
    void overflow();
    // While held, more than Limits::readAhead arrived and the peer has not
    // hung up; the connection should be dropped.
    void readAheadFull();

private:
    // Hands over what waits and reads what has arrived, until a hold or the
    // end of what there is.
    void readAll();
    // The rest is read at the event loop's next pass.
    void nextTurn();
    void deliverTail();
    void lost();
    // Everything that arrived before the loss is handed over: report it.
    void reportGone();
    // Takes in what has arrived while held, up to the read-ahead limit.
    void readAhead();
    // Frames the next bytes, at most most (0: all there is); how many.
    qsizetype frameNext(qsizetype most);
    // Looks whether the peer has hung up; if so, ends it.
    void watchHangUp();
    // The peer has ended its stream: no hold applies from now on, and what
    // it left is handed over at once.
    void peerEnded();

    QTcpSocket* m_socket;
    Framer m_framer;
    QList<Message> m_cut; // cut already, not yet handed over
    qsizetype aheadBytes() const { return m_ahead.size() - m_aheadAt; }

    QByteArray m_ahead; // taken in while held; framed up to m_aheadAt
    qsizetype m_aheadAt = 0;
    QTimer m_quiet;
    QTimer m_hold;
    QTimer m_hangUpWatch;  // while held or bytes wait in m_ahead
    qsizetype m_readLimit; // the most one read takes; 0 for all that has arrived
    qsizetype m_turn;      // the most one turn reads; 0 for all that has arrived
    qsizetype m_aheadLimit;
    bool m_wasConnected = false;
    bool m_shutDown = false;
    bool m_overflowed = false; // reported once the messages before it are handed over
    bool m_turnWaits = false;  // the next turn is queued
    bool m_goneWaits = false;  // the connection is gone, reported once what came before is handled
    bool m_ending = false;     // the peer has ended its stream: holds no longer apply
    bool m_aheadFull = false;  // readAheadFull() was reported
};

} // namespace chat::protocol
