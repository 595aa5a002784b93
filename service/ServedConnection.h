#pragma once

#include "ConnectionTable.h"
#include "PeerAddress.h"
#include "ServingContext.h"

#include <QByteArray>

#include <microhttpd.h>

#include <atomic>
#include <memory>

// One connection of the HTTP server, from the moment libmicrohttpd takes it
// until it closes it, with the request it reads and the answer it sends.
// HttpServer holds each from the library's notice of its start to the notice
// of its close; the library's callbacks for it come here. It works with the
// server's ServingContext (the limits, the table, the workers, the watchdog,
// the answers in progress, the counts) and reaches nothing else of it.
//
// Its phases, one request at a time, each bounded (see HttpLimits):
//   header  until its header is whole, from its start: `headerTime`
//   body    moving at `bodyFloorBytesPerSecond` over each `bodyWindow`
//   turn    waiting for a worker: `queueWait`, then told to come back (503)
//   answer  made by a worker and sent as its client takes it, at the pace of
//           `answerFloorBytesPerSecond` over each `answerWindow`
//   idle    kept open after its answer, until its next header: `headerTime`
//   closing told 408 (it gave way) or to be told 503 (it came past its
//           address's share with none to give way): its request is read
//           and dropped, then it closes: `closingTime`
// The watchdog ends a phase that outlasts its bound. In every phase but the
// last the connection counts against its address's share (ConnectionTable):
// a newcomer past it makes one of the same address's others give way, or,
// with none that may, is told to come back later; but once its header has
// come, one of its address's that has sent nothing gives way to it after
// all, and it is served in that one's place. A closing connection counts
// apart, up to `closingPerAddress`; past them the oldest whose client sends
// nothing is cut. At `connectionsAtMost` a newcomer is taken in place of one
// of the address holding the most, cut: closing and not sent on, or silent.
//
// Closing so that the client reads what it is told: the answer is written,
// then only the sending side shut (the client sees the end after it), and
// the library goes on reading the request, which is dropped; the library
// closes the connection once the request is whole, or at the client's end,
// or the watchdog at `closingTime`. Closed with the request's bytes still
// unread, the system would answer them with a reset, and the client, still
// sending, would meet a broken pipe and might never read its answer.
//
// Threads:
// - The library's one thread runs every callback. It makes and deletes this
//   object, reads the header and the body into it (or drops them), keeps the
//   table of phases (and, taking a newcomer at the most connections, cuts
//   one for it), writes the 408 of one that gives way and shuts its sending
//   side, takes back one told at once to come back whose header has come,
//   shuts one cut down, starts the answer, takes the answer's
//   pieces out of its stream (the connection suspended while none is ready)
//   and hands a paused answer back to the workers once its client has taken
//   enough. Nothing of this object but its body's count is touched on
//   another thread.
// - A worker makes the answer into its AnswerStream and, through it,
//   resumes the connection. The stream is shared: this object holds it until
//   its request ends, the worker while it makes a piece, the library while
//   it sends one. What is left of a paused answer (where its reading stands,
//   with its connection to the database) is held by the stream alone, and
//   dropped with it when the client goes.
// - The watchdog's thread ends phases at their bound: it shuts the socket
//   down (the library then closes the connection on its own thread; at the
//   end of a closing one's time it asks for no reset, as for a client's
//   fault), takes a request that waited too long out of the workers' lines
//   and turns its stream away, and abandons the stream of a client that
//   hung up.
// - The thread that destroys the server abandons every answer in progress,
//   so that every suspended connection resumes, before the library stops.
//
// Locks, in the one order in which they are taken: a thread that holds one
// takes only those after it.
//   1. ConnectionWatchdog's: a paced phase asks the stream what it sent.
//   2. The library's lock of a response, held while it asks for a piece:
//      the stream's lock is taken, and a paused answer handed to the pool.
//   3. AnswerStream's: suspending the connection under it takes the
//      library's lock of its connection lists.
//   4. WorkerPool's, and ServingContext's list of answers in progress:
//      nothing is taken while either is held.
//   5. The library's lock of its connection lists (suspend and resume).
//   6. ClosingLog's, where closings are counted: under any of these, and
//      takes none.
// No callback of the pool's, the watchdog's or the stream's runs under its
// own lock, and the database's locks are taken with none of these held.
namespace service {

class AnswerStream;

class ServedConnection {
public:
    ServedConnection(ServingContext& context, MHD_Connection* connection, quint64 key, PeerAddress peer, int socket);
    ~ServedConnection();
    ServedConnection(const ServedConnection&) = delete;
    ServedConnection& operator=(const ServedConnection&) = delete;

    quint64 key() const { return m_key; }
    const PeerAddress& peer() const { return m_peer; }
    // It came past the served connections: its request is told to come back
    // later.
    void setOverLimit() { m_overLimit = true; }
    // It came past its address's share, with none to give way: its request
    // is read and told to come back later, and it is closing from now,
    // unless it takes a place once its request has come (takePlace).
    void turnAwayAtOnce();
    // Told at once to come back, its header has not come yet.
    bool waitsForPlace() const { return m_turnedAway; }
    // Its header has come, and it has a place in its address's share after
    // all: it is served as any other, and no longer closing.
    void takePlace();
    // Whether its client is sending a request not read whole: bytes wait on
    // it that the library has not read yet, or its request is being read
    // and dropped.
    bool sending() const;

    // On the library's thread.
    // Its header is whole: checked, and answered at once or its body read
    // from here on (then `requestContext` is set).
    MHD_Result header(const char* url, const char* method, void** requestContext);
    // A piece of its body.
    MHD_Result body(const char* data, size_t* size);
    // Its body is whole, or the connection was resumed: the answer starts, or
    // goes on.
    MHD_Result bodyWhole();
    // Its request has ended, answered or not.
    void requestEnded(MHD_RequestTerminationCode termination);
    // Told 408 to make room for a newer connection from its address, and
    // closing from now.
    void giveWay(ConnectionTable::Phase phase);
    // Closed at once: one closing past its address's bound (CutWhileClosing),
    // or one closing or silent for a newcomer at the most connections the
    // service takes (CutForNewcomer).
    void cut(ClosingLog::Kind why);
    bool wasCut() const { return m_cut; }

private:
    MHD_Result answered(MHD_Result queued);
    MHD_Result turnAway();
    // The request is read and dropped; then the connection closes, or, told
    // nothing yet, is told to come back later.
    MHD_Result dropRequest(void** requestContext);
    void closeWithin();
    MHD_Result startAnswer();
    MHD_Result sendAnswer();

    ServingContext& m_context;
    MHD_Connection* const m_connection;
    const quint64 m_key;
    const PeerAddress m_peer;
    const int m_socket;
    bool m_overLimit = false;
    bool m_turnedAway = false; // past its address's share, its header not come yet
    bool m_closing = false;    // its answer told or to be told, then closed
    bool m_cut = false;
    bool m_gaveWay = false;
    bool m_dropping = false; // its request is read and dropped
    bool m_begun = false;    // its request is taken, and counted as begun
    QByteArray m_body;
    // The body's bytes so far, kept or dropped; the watchdog's pace reads it.
    std::atomic<qint64> m_bodyBytes{0};
    std::shared_ptr<AnswerStream> m_answer;
};

} // namespace service
