#pragma once

#include "chat/classroom/BoardStore.h"
#include "chat/server/BoardHandler.h"

#include <QByteArray>
#include <QDate>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

namespace chat::server {
struct Allowance;
class StudentTransport;
} // namespace chat::server

namespace chat::classroom {

class Roster;

// The server's side of the message board: stores the posts students send,
// answers their board requests, and stores the teacher's own posts. A
// heading waits for the message of the same connection (its join, which a
// rename keeps), so two students' halves never mix. What a student may make
// it do is counted in the student's allowance (Roster::allowanceOf), which
// a rename keeps and a reconnect takes over: posts are paced by the minute,
// refused ones too; a whole board goes out at most once an interval and
// while its board budget (protocol::kBoardBytesPerSecond) is not spent, a
// request past either put aside, out of the order of the student's other
// messages, until both allow (one waits, more are dropped); the refusals it
// is told are charged to its relay budget, the boards never are, so a board
// never holds the student's lines. A refused post is
// told to its writer (past the pace, once a minute) and to the teacher
// (postRefused) once a minute for each student.
class BoardService : public QObject, public server::BoardHandler {
    Q_OBJECT
public:
    BoardService(BoardStore& store, server::StudentTransport& transport, const Roster& roster,
                 QObject* parent = nullptr);

    // The day stored with a post (the clock by default).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // The clock in milliseconds that paces a student's posts and board
    // requests (a monotonic one by default).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The shortest time between two whole boards to one connection
    // (protocol::kBoardRequestIntervalMs by default).
    void setBoardInterval(qint64 ms) { m_boardInterval = ms; }

    // BoardHandler
    void heading(int socket, const QString& code) override;
    void message(int socket, const QString& code) override;
    void reply(int socket, const QString& argument) override;
    void fill(int socket) override;

    // The connection of socket k is gone: its unfinished heading, its counts
    // and a request waiting for its board go too.
    void forget(int socket);

    // The teacher's "New Subject" and "Reply"; false and error when nothing
    // was stored.
    bool postSubject(const QString& heading, const QString& message, QString* error = nullptr);
    bool postReply(qint64 subjectId, const QString& heading, const QString& message, QString* error = nullptr);

    bool hasPendingHeading(int socket) const;

    // The next request reads the board from the store again, so rows
    // another program added are sent too.
    void reload() { m_built = false; }
    const BoardStore& store() const { return m_store; }

signals:
    // A post was stored: the board lists are to be rebuilt.
    void boardChanged();
    // A student's post was not stored; the text says why, for the teacher.
    void postRefused(const QString& text);

private:
    // What one connection has asked of the board and is not yet done.
    struct Connection {
        quint64 join = 0;
        std::optional<QString> heading; // waiting for its message
        bool boardWaiting = false;
    };

    // The state of the student now on socket k; a new join starts afresh.
    Connection& connectionOf(int socket);
    void stored();
    // The writer is told why (a chat line from the teacher), the teacher
    // once a minute for each student.
    void refused(int socket, const QString& why);
    // Sends socket k what its student's message made the board answer, and
    // charges it to the student's relay budget.
    void answer(int socket, const QByteArray& message);
    // How long a board request of this student waits at now: for the
    // interval's end and for its board budget to be back at empty.
    qint64 boardWaitMs(server::Allowance& spent, qint64 now) const;
    // False, and the writer and the teacher told, when this student has
    // posted as often as a minute allows; otherwise the post is counted.
    bool mayPost(int socket);
    void sendBoard(int socket, server::Allowance& spent, qint64 now);
    // The waiting request of this join on socket k, once it may be answered.
    void answerLater(int socket, quint64 join, qint64 ms);
    void answerWaiting(int socket, quint64 join);
    void buildMessages();

    BoardStore& m_store;
    server::StudentTransport& m_transport;
    const Roster& m_roster;
    std::function<QDate()> m_today;
    std::function<qint64()> m_clock;
    qint64 m_boardInterval;
    std::map<int, Connection> m_connections; // by socket
    // The two answers to a board request, rebuilt after every post.
    QByteArray m_subjects;
    QByteArray m_replies;
    bool m_built = false;
};

} // namespace chat::classroom
