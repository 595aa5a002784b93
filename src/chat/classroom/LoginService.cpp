/*
 * Answers students' log-in and registration requests, checking each one against the student store,
 * the roster's nickname and join for the socket, and the test panel's slots. A successful log-in
 * fills the socket's panel slot with the student's nickname, id and current join. Registration
 * saves a new row before sending its id and remembers the socket in m_registered.
 */
#include "chat/classroom/LoginService.h"

#include "chat/classroom/Roster.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestPanel.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "chat/server/StudentTransport.h"

namespace chat::classroom {

using protocol::MessageId;

namespace {
constexpr QChar kStx{u'\x02'};
} // namespace

LoginService::LoginService(StudentStore& store, TestPanel& panel, server::StudentTransport& transport,
                           const Roster& roster, TestView& view)
    : m_store(store)
    , m_panel(panel)
    , m_transport(transport)
    , m_roster(roster)
    , m_view(view)
{
}

void LoginService::reply(int socket, const QByteArray& message)
{
    // The relay budget is charged only for a message that was sent.
    if (m_transport.send(socket, message))
        m_transport.chargeRelay(socket, message.size());
}

bool LoginService::loggedInElsewhere(int socket, const QString& id) const
{
    for (int j = 0; j < protocol::kPlaces; ++j) {
        const StudentSlot& s = m_panel.at(j);
        // A slot counts only while its join is set and matches the roster's current join for that
        // place, so a slot left by a departed connection does not block the id.
        if (j != socket && s.id == id && s.join != 0 && s.join == m_roster.joinOf(j))
            return true;
    }
    return false;
}

void LoginService::studentId(int socket, const QString& argument)
{
    const QString nick = m_roster.nickOf(socket);
    // An argument that is not a whole number gives no id and so a WrongId answer.
    const auto id = protocol::wholeNumber(argument.trimmed());
    const auto student = id ? m_store.findById(*id) : std::nullopt;
    // The nickname must be the connection's own, letter for letter.
    if (nick.isEmpty() || !student || student->nickname != nick
        || loggedInElsewhere(socket, QString::number(student->id))) {
        reply(socket, protocol::build(MessageId::WrongId));
        return;
    }
    // The answer goes out before the panel slot is filled.
    reply(socket, protocol::build(MessageId::Green));
    m_panel.update(socket, [&](StudentSlot& s) {
        s.name = student->nickname;
        s.id = QString::number(student->id);
        s.join = m_roster.joinOf(socket);
    });
}

void LoginService::newStudentId(int socket, const QString& argument)
{
    const QString nick = m_roster.nickOf(socket);
    // Without a nickname there is nothing to register, and no answer is sent.
    if (nick.isEmpty())
        return;
    if (m_registered.count(socket) || m_store.findByNickname(nick)) {
        reply(socket, protocol::build(MessageId::WrongId2));
        return;
    }
    // Pieces at STX: the old id box text (skipped), name, country, and the
    // rest as the class; fewer marks fill from the class backwards.
    Student student;
    student.nickname = nick;
    const qsizetype a = argument.indexOf(kStx);
    const qsizetype b = a < 0 ? -1 : argument.indexOf(kStx, a + 1);
    const qsizetype c = b < 0 ? -1 : argument.indexOf(kStx, b + 1);
    // Example: "x<STX>Ann<STX>SE<STX>7B" gives name Ann, country SE and class 7B, while "x<STX>7B"
    // gives only class 7B; any further STX stays part of the class.
    if (a < 0) {
        student.className = argument;
    } else if (b < 0) {
        student.className = argument.mid(a + 1);
    } else if (c < 0) {
        student.name = argument.mid(a + 1, b - a - 1);
        student.className = argument.mid(b + 1);
    } else {
        student.name = argument.mid(a + 1, b - a - 1);
        student.country = argument.mid(b + 1, c - b - 1);
        student.className = argument.mid(c + 1);
    }
    QString error;
    const auto id = m_store.addStudent(student, &error);
    // A failed save sends the student nothing; only the teacher is told, and the socket may try
    // again.
    if (!id) {
        m_view.teacherNote(QStringLiteral("The registration of %1 could not be saved: %2").arg(nick, error));
        return;
    }
    m_registered.insert(socket);
    reply(socket, protocol::build(MessageId::YourId, QString::number(*id)));
}

} // namespace chat::classroom
