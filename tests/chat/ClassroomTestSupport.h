#pragma once

// Stand-ins for the chat server around the classroom: a transport that
// records what each socket was sent, a roster, a view that records what
// the test panel was told, and a server window's view that frees a leaving
// student's place in the classroom.
#include "ChatTestSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/Roster.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Limits.h"
#include "chat/server/Allowance.h"
#include "chat/server/StudentTransport.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <map>

namespace classroomtest {

// Fills a board file, opened by its store already, with some 1,000
// ordinary posts of 330 Chinese characters: a board of some 2 MB, past the
// board budget's burst.
inline void fillBoardPastTheBurst(const QString& file)
{
    namespace code = chat::protocol::code;
    const QString text = code::codeItem(u'\u4F60').repeated(330);
    auto writer = platform::Database::open(file, nullptr);
    writer->run("BEGIN");
    for (int i = 0; i < chat::protocol::kMaxBoardRows / 2; ++i) {
        const qint64 id = writer
                              ->run("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)",
                                    {code::wordItem(QString::number(i)), text, "2024-05-01"})
                              .lastInsertId()
                              .toLongLong();
        writer->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                    {id, QStringLiteral("\x02Re.:"), text, "2024-05-01"});
    }
    writer->run("COMMIT");
}

class FakeTransport : public chat::server::StudentTransport {
public:
    int socketCount() const override { return count; }
    bool isConnected(int socket) const override { return socket >= 0 && socket < count && !closed.count(socket); }
    bool send(int socket, const QByteArray& message) override
    {
        if (!isConnected(socket))
            return false;
        sent[socket].append(message);
        sentBytes[socket] += message.size();
        chattest::Probe::instance().poke();
        return true;
    }
    QString peerAddress(int) const override { return QStringLiteral("127.0.0.1"); }
    void chargeRelay(int socket, qint64 bytes) override { charged[socket] += bytes; }
    void close(int socket) override { closed[socket] = true; }

    // Everything socket k was sent, joined, then forgotten.
    QByteArray take(int k)
    {
        QByteArray all = sent[k].join();
        sent[k].clear();
        return all;
    }

    int count = 0;
    std::map<int, bool> closed;
    std::map<int, QList<QByteArray>> sent;
    // All that each socket was sent, and what was charged to its relay budget.
    std::map<int, qint64> sentBytes;
    std::map<int, qint64> charged;
};

class FakeRoster : public chat::classroom::Roster {
public:
    QString nickOf(int socket) const override
    {
        const auto it = nicks.find(socket);
        return it == nicks.end() ? QString() : it->second;
    }
    // A rename (a new nick for the same socket) keeps the join; a join
    // given in joins stands for a new student on the socket.
    quint64 joinOf(int socket) const override
    {
        if (nickOf(socket).isEmpty())
            return 0;
        const auto it = joins.find(socket);
        return it == joins.end() ? quint64(socket) + 1 : it->second;
    }
    QString teacherNick() const override { return teacher; }
    // A new join starts with nothing spent, as on a server that keeps
    // nothing for reconnects.
    chat::server::Allowance* allowanceOf(int socket) const override
    {
        const quint64 join = joinOf(socket);
        return join == 0 ? nullptr : &allowances[join];
    }

    std::map<int, QString> nicks;
    std::map<int, quint64> joins;
    QString teacher = QStringLiteral("Teacher");
    mutable std::map<quint64, chat::server::Allowance> allowances; // by join
};

class RecordingTestView : public chat::classroom::TestView {
public:
    void showSeconds(const QString& text) override { seconds << text; }
    void speak(const QString& word) override
    {
        spoken << word;
        chattest::Probe::instance().poke();
    }
    bool canSpeak() const override { return speakers; }
    void showMessage(const QString& text) override { messages << text; }
    void teacherNote(const QString& text) override
    {
        notes << text;
        chattest::Probe::instance().poke();
    }
    void resultsStored(int rows) override
    {
        stored << rows;
        chattest::Probe::instance().poke();
    }

    bool speakers = true;
    QStringList seconds;
    QStringList spoken;
    QStringList messages;
    QStringList notes;
    QList<int> stored;
};

// The server window's part: a student who leaves frees his place.
class ClassView : public chattest::RecordingView {
public:
    void resetStudent(int socket) override
    {
        if (classroom)
            classroom->studentLeft(socket);
        RecordingView::resetStudent(socket);
    }
    chat::classroom::Classroom* classroom = nullptr;
};

} // namespace classroomtest
