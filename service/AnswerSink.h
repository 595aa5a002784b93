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
    // end. Waits while the client has not yet taken enough of the pieces
    // before; false once nobody waits for the answer any more, when the work
    // stops.
    virtual bool part(QByteArray piece) = 0;
    // After the pieces: the answer is complete, or it is cut short here and
    // its client learns so from a connection that closes before the
    // answer's end.
    virtual void end(bool complete) = 0;
    // Whether nobody waits for the answer any more.
    virtual bool abandoned() const = 0;
};

} // namespace service
