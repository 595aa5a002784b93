#include "chat/classroom/BoardService.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/Roster.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "chat/server/Allowance.h"
#include "chat/server/StudentTransport.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <set>

namespace chat::classroom {

namespace {
constexpr QChar kPartMark{u'\x05'};
} // namespace

BoardService::BoardService(BoardStore& store, server::StudentTransport& transport, const Roster& roster,
                           QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_transport(transport)
    , m_roster(roster)
    , m_today([] { return QDate::currentDate(); })
    , m_clock([] { return QDeadlineTimer::current().deadline(); })
    , m_boardInterval(protocol::kBoardRequestIntervalMs)
{
}

BoardService::Connection& BoardService::connectionOf(int socket)
{
    const quint64 join = m_roster.joinOf(socket);
    Connection& c = m_connections[socket];
    if (c.join != join) {
        c = Connection();
        c.join = join;
    }
    return c;
}

bool BoardService::hasPendingHeading(int socket) const
{
    const auto it = m_connections.find(socket);
    return it != m_connections.end() && it->second.join == m_roster.joinOf(socket) && it->second.heading;
}

void BoardService::heading(int socket, const QString& code)
{
    // A second heading before its message replaces the first.
    connectionOf(socket).heading = code;
}

void BoardService::message(int socket, const QString& code)
{
    Connection& c = connectionOf(socket);
    if (!c.heading)
        return; // no heading of this connection waits: nothing to complete
    const QString heading = *c.heading;
    c.heading.reset();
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
    if (!mayPost(socket))
        return;
    const auto subject = protocol::wholeNumber(argument.left(first).trimmed());
    if (!subject) {
        refused(socket, QStringLiteral("The reply names no subject."));
        return;
    }
    QString error;
    if (m_store.addReply(*subject, argument.mid(first + 1, second - first - 1), argument.mid(second + 1), m_today(),
                         &error))
        stored();
    else
        refused(socket, error);
}

void BoardService::fill(int socket)
{
    Connection& c = connectionOf(socket);
    server::Allowance* spent = m_roster.allowanceOf(socket);
    if (c.boardWaiting || !spent)
        return; // one request waits already; it gets the board as it is then
    const qint64 now = m_clock();
    // Put aside, not queued behind her lines: what waits for the board's
    // pace holds nothing else of hers.
    if (const qint64 waitMs = boardWaitMs(*spent, now); waitMs > 0) {
        c.boardWaiting = true;
        answerLater(socket, c.join, waitMs);
        return;
    }
    sendBoard(socket, *spent, now);
}

qint64 BoardService::boardWaitMs(server::Allowance& spent, qint64 now) const
{
    return spent.board.boardWaitMs(now, m_boardInterval);
}

void BoardService::answerWaiting(int socket, quint64 join)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.join != join || !it->second.boardWaiting
        || m_roster.joinOf(socket) != join)
        return; // the student left, or another took the place
    server::Allowance* spent = m_roster.allowanceOf(socket);
    if (!spent)
        return;
    const qint64 now = m_clock();
    if (const qint64 left = boardWaitMs(*spent, now); left > 0) { // a coarse timer may fire a little early
        answerLater(socket, join, left);
        return;
    }
    it->second.boardWaiting = false;
    sendBoard(socket, *spent, now);
}

void BoardService::answerLater(int socket, quint64 join, qint64 ms)
{
    // Looked at again at least once an interval, so a clock that is not the
    // timer's (a test's) is followed too; one timer a waiting request.
    const qint64 at = std::clamp<qint64>(ms, 1, std::max<qint64>(m_boardInterval, 1));
    QTimer::singleShot(std::chrono::milliseconds(at), this, [this, socket, join] { answerWaiting(socket, join); });
}

void BoardService::sendBoard(int socket, server::Allowance& spent, qint64 now)
{
    spent.board.boards.add(now);
    if (!m_built)
        buildMessages();
    // Paid from the board budget, not the relay budget: her lines never wait
    // for a board she was sent.
    for (const QByteArray* message : {&m_subjects, &m_replies})
        if (m_transport.isConnected(socket) && m_transport.send(socket, *message))
            spent.board.boardBytes.spend(message->size(), now);
}

void BoardService::answer(int socket, const QByteArray& message)
{
    if (m_transport.isConnected(socket) && m_transport.send(socket, message))
        m_transport.chargeRelay(socket, message.size());
}

void BoardService::forget(int socket)
{
    m_connections.erase(socket);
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
    // The writer hears it as a chat line from the teacher; the teacher in
    // the chat pane and the status bar, once a minute for each student,
    // however many posts a script sends.
    answer(socket, protocol::build(protocol::MessageId::ChatToStudents,
                                   protocol::spokenBy(m_roster.teacherNick(),
                                                      QStringLiteral("Your board post was not stored: ") + why)));
    server::Allowance* spent = m_roster.allowanceOf(socket);
    const qint64 now = m_clock();
    if (!spent || spent->board.postRefusalsShown.count(now) > 0)
        return;
    spent->board.postRefusalsShown.add(now);
    emit postRefused(QStringLiteral("A board post from %1 was not stored: %2").arg(m_roster.nickOf(socket), why));
}

void BoardService::buildMessages()
{
    // The newest part that fits one message, also of a board stored larger
    // than today's bounds; only the replies of the subjects sent go with
    // them, so a reply under no subject reaches nobody.
    const std::vector<Subject> subjects = m_store.subjects();
    std::size_t kept = 0;
    m_subjects = common::subjectsMessage(postsOf(subjects), protocol::kMaxBoardMessageBytes, &kept);
    std::set<qint64> sent;
    for (std::size_t i = subjects.size() - kept; i < subjects.size(); ++i)
        sent.insert(subjects[i].id);
    std::vector<Reply> replies = m_store.replies();
    std::erase_if(replies, [&sent](const Reply& r) { return !sent.count(r.subjectId); });
    m_replies = common::repliesMessage(postsOf(replies));
    m_built = true;
}

bool BoardService::mayPost(int socket)
{
    server::Allowance* spent = m_roster.allowanceOf(socket);
    if (!spent)
        return false;
    const qint64 now = m_clock();
    if (spent->board.posts.count(now) < protocol::kMaxBoardPostsPerMinute) {
        spent->board.posts.add(now);
        return true;
    }
    // Each post within the pace is answered; past it, one answer a minute.
    if (spent->board.postRateTold.count(now) == 0) {
        spent->board.postRateTold.add(now);
        refused(
            socket,
            QStringLiteral("At most %1 board posts a minute; wait a little.").arg(protocol::kMaxBoardPostsPerMinute));
    }
    return false;
}

} // namespace chat::classroom
