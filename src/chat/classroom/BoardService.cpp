#include "chat/classroom/BoardService.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/Roster.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "chat/server/StudentTransport.h"

#include <QDateTime>

#include <limits>

namespace chat::classroom {

namespace {
constexpr QChar kPartMark{u'\x05'};
constexpr qint64 kMinuteMs = 60 * 1000;
} // namespace

BoardService::BoardService(BoardStore& store, server::StudentTransport& transport, const Roster& roster,
                           QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_transport(transport)
    , m_roster(roster)
    , m_today([] { return QDate::currentDate(); })
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void BoardService::heading(int socket, const QString& code)
{
    // A second heading before its message replaces the first.
    m_pending[socket] = code;
}

void BoardService::message(int socket, const QString& code)
{
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return; // no heading of this connection waits: nothing to complete
    const QString heading = it->second;
    m_pending.erase(it);
    if (!mayPost(socket))
        return;
    QString error;
    if (m_store.addSubject(heading, code, m_today(), &error))
        stored();
    else
        refused(socket, error);
}

void BoardService::reply(int socket, const QString& argument)
{
    const qsizetype first = argument.indexOf(kPartMark);
    const qsizetype second = first < 0 ? -1 : argument.indexOf(kPartMark, first + 1);
    if (second < 0)
        return;
    const auto subject = protocol::wholeNumber(argument.left(first).trimmed());
    if (!subject) {
        refused(socket, QStringLiteral("The reply names no subject."));
        return;
    }
    if (!mayPost(socket))
        return;
    QString error;
    if (m_store.addReply(*subject, argument.mid(first + 1, second - first - 1), argument.mid(second + 1), m_today(),
                         &error))
        stored();
    else
        refused(socket, error);
}

void BoardService::fill(int socket)
{
    if (!m_built)
        buildMessages();
    if (m_transport.isConnected(socket))
        m_transport.send(socket, m_subjects);
    if (m_transport.isConnected(socket))
        m_transport.send(socket, m_replies);
}

void BoardService::forget(int socket)
{
    m_pending.erase(socket);
}

bool BoardService::postSubject(const QString& heading, const QString& message, QString* error)
{
    if (!m_store.addSubject(heading, message, m_today(), error))
        return false;
    stored();
    return true;
}

bool BoardService::postReply(qint64 subjectId, const QString& heading, const QString& message, QString* error)
{
    if (!m_store.addReply(subjectId, heading, message, m_today(), error))
        return false;
    stored();
    return true;
}

void BoardService::stored()
{
    m_built = false;
    emit boardChanged();
}

void BoardService::refused(int socket, const QString& why)
{
    // The writer hears it as a chat line from the teacher, the teacher in
    // the status bar.
    if (m_transport.isConnected(socket))
        m_transport.send(socket,
                         protocol::build(protocol::MessageId::ChatToStudents,
                                         protocol::spokenBy(m_roster.teacherNick(),
                                                            QStringLiteral("Your board post was not stored: ") + why)));
    emit postRefused(QStringLiteral("A board post from %1 was not stored: %2").arg(m_roster.nickOf(socket), why));
}

void BoardService::buildMessages()
{
    // The newest part that fits one message, also of a board stored larger
    // than today's bounds; replies go with the subjects that were sent.
    const std::vector<Subject> subjects = m_store.subjects();
    std::size_t kept = 0;
    m_subjects = common::subjectsMessage(postsOf(subjects), protocol::kMaxBoardMessageBytes, &kept);
    std::vector<Reply> replies = m_store.replies();
    if (kept < subjects.size()) {
        const qint64 firstSent = kept > 0 ? subjects[subjects.size() - kept].id : std::numeric_limits<qint64>::max();
        std::erase_if(replies, [firstSent](const Reply& r) { return r.subjectId < firstSent; });
    }
    m_replies = common::repliesMessage(postsOf(replies));
    m_built = true;
}

bool BoardService::mayPost(int socket)
{
    const qint64 now = m_clock();
    std::deque<qint64>& times = m_posts[m_roster.nickOf(socket)];
    while (!times.empty() && now - times.front() >= kMinuteMs)
        times.pop_front();
    if (times.size() >= std::size_t(protocol::kMaxBoardPostsPerMinute)) {
        refused(
            socket,
            QStringLiteral("At most %1 board posts a minute; wait a little.").arg(protocol::kMaxBoardPostsPerMinute));
        return false;
    }
    times.push_back(now);
    return true;
}

} // namespace chat::classroom
