#include "chat/classroom/BoardService.h"

#include "chat/classroom/BoardRows.h"
#include "chat/classroom/Roster.h"
#include "chat/protocol/Arguments.h"
#include "chat/server/StudentTransport.h"

namespace chat::classroom {

namespace {
constexpr QChar kPartMark{u'\x05'};
}

BoardService::BoardService(BoardStore& store, server::StudentTransport& transport, const Roster& roster,
                           QObject* parent)
    : QObject(parent)
    , store_(store)
    , transport_(transport)
    , roster_(roster)
    , today_([] { return QDate::currentDate(); })
{
}

void BoardService::heading(int socket, const QString& code)
{
    // A second heading before its message replaces the first.
    pending_[socket] = code;
}

void BoardService::message(int socket, const QString& code)
{
    const auto it = pending_.find(socket);
    if (it == pending_.end())
        return; // no heading of this connection waits: nothing to complete
    const QString heading = it->second;
    pending_.erase(it);
    QString error;
    if (store_.addSubject(heading, code, today_(), &error))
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
    QString error;
    if (store_.addReply(*subject, argument.mid(first + 1, second - first - 1), argument.mid(second + 1),
                        today_(), &error))
        stored();
    else
        refused(socket, error);
}

void BoardService::fill(int socket)
{
    if (!built_)
        buildMessages();
    if (transport_.isConnected(socket))
        transport_.send(socket, subjects_);
    if (transport_.isConnected(socket))
        transport_.send(socket, replies_);
}

void BoardService::forget(int socket)
{
    pending_.erase(socket);
}

bool BoardService::postSubject(const QString& heading, const QString& message, QString* error)
{
    if (!store_.addSubject(heading, message, today_(), error))
        return false;
    stored();
    return true;
}

bool BoardService::postReply(qint64 subjectId, const QString& heading, const QString& message, QString* error)
{
    if (!store_.addReply(subjectId, heading, message, today_(), error))
        return false;
    stored();
    return true;
}

void BoardService::stored()
{
    built_ = false;
    emit boardChanged();
}

void BoardService::refused(int socket, const QString& why)
{
    emit postRefused(QStringLiteral("A board post from %1 was not stored: %2").arg(roster_.nickOf(socket), why));
}

void BoardService::buildMessages()
{
    subjects_ = subjectsMessage(store_.subjects());
    replies_ = repliesMessage(store_.replies());
    built_ = true;
}

} // namespace chat::classroom
