#pragma once

#include <QByteArray>

// Where the service writes an answer while it makes it.
namespace service {

class AnswerSink {
public:
    virtual ~AnswerSink() = default;

    // The whole answer at once: a fault, the answer to a change, or rows
    // that fit in one piece. Nothing follows it.
    virtual void whole(int status, QByteArray body) = 0;
    // The next piece of a "200" answer whose length is known only at its
    // end; false once nobody waits for the answer any more, when the work
    // stops.
    virtual bool part(QByteArray piece) = 0;
    // Whether the client has taken enough of the pieces before for another
    // to be made now. Once it says no, the maker stops and leaves what is
    // left of the answer to be taken up again once it says yes.
    virtual bool hasRoom() const { return true; }
    // After the pieces: the answer is complete, or it is cut short here and
    // its client learns so from a connection that closes before the
    // answer's end.
    virtual void end(bool complete) = 0;
    // In place of end(false): the answer is cut short here as it would grow
    // past the most the service sends in one answer, which is what its
    // request asked for, not a fault of the service.
    virtual void endPastBound() { end(false); }
    // Whether nobody waits for the answer any more.
    virtual bool abandoned() const = 0;
};

// What is left to make of an answer whose sink had no room: where its
// reading stands, and its connection to the database (no snapshot of it:
// the reading let go of its statement when it stopped).
class PendingAnswer {
public:
    virtual ~PendingAnswer() = default;
    // Goes on writing into the same sink: true once the answer has ended,
    // false when the sink has no room again.
    virtual bool proceed(AnswerSink& sink) = 0;
};

} // namespace service
