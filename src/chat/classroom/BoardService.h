#pragma once

#include "chat/classroom/BoardStore.h"
#include "chat/server/BoardHandler.h"

#include <QByteArray>
#include <QDate>
#include <QObject>

#include <deque>
#include <functional>
#include <map>

namespace chat::server {
class StudentTransport;
}

namespace chat::classroom {

class Roster;

// The server's side of the message board: stores the posts students send,
// answers their board requests, and stores the teacher's own posts. A
// student's heading waits, per connection, for the message that completes
// it, so two students' halves never mix.
class BoardService : public QObject, public server::BoardHandler {
    Q_OBJECT
public:
    BoardService(BoardStore& store, server::StudentTransport& transport, const Roster& roster,
                 QObject* parent = nullptr);

    // The day stored with a post (the clock by default).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // The clock in milliseconds that paces a student's posts.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // BoardHandler
    void heading(int socket, const QString& code) override;
    void message(int socket, const QString& code) override;
    void reply(int socket, const QString& argument) override;
    void fill(int socket) override;

    // The connection of socket k is gone: its unfinished heading goes too.
    void forget(int socket);

    // The teacher's "New Subject" and "Reply"; false and error when nothing
    // was stored.
    bool postSubject(const QString& heading, const QString& message, QString* error = nullptr);
    bool postReply(qint64 subjectId, const QString& heading, const QString& message, QString* error = nullptr);

    bool hasPendingHeading(int socket) const { return m_pending.count(socket) > 0; }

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
    void stored();
    void refused(int socket, const QString& why);
    // False, and the writer and the teacher told, when the student of this
    // socket has posted as often as a minute allows.
    bool mayPost(int socket);
    void buildMessages();

    BoardStore& m_store;
    server::StudentTransport& m_transport;
    const Roster& m_roster;
    std::function<QDate()> m_today;
    std::function<qint64()> m_clock;
    std::map<QString, std::deque<qint64>> m_posts; // a student's recent posts, by nickname
    std::map<int, QString> m_pending;
    // The two answers to a board request, rebuilt after every post.
    QByteArray m_subjects;
    QByteArray m_replies;
    bool m_built = false;
};

} // namespace chat::classroom
