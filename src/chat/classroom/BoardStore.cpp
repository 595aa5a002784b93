#include "chat/classroom/BoardStore.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/StoreError.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"

#include <QSqlQuery>

namespace chat::classroom {

namespace {

platform::Schema boardSchema()
{
    return {{
        QStringLiteral("CREATE TABLE subjects (ID INTEGER PRIMARY KEY AUTOINCREMENT, heading TEXT, "
                       "message TEXT, \"date\" TEXT)"),
        QStringLiteral("CREATE TABLE reply (ID INTEGER PRIMARY KEY AUTOINCREMENT, subjectid INTEGER, "
                       "heading TEXT, message TEXT, \"date\" TEXT)"),
    }};
}

} // namespace

std::unique_ptr<BoardStore> BoardStore::open(const QString& path, QString* error)
{
    const platform::Schema schema = boardSchema();
    auto db = platform::Database::open(path, &schema, error);
    if (!db)
        return nullptr;
    if (!db->hasTable(QStringLiteral("subjects")) || !db->hasTable(QStringLiteral("reply"))) {
        setError(error, QStringLiteral("%1 lacks the subjects or reply table").arg(boardFile()));
        return nullptr;
    }
    return std::unique_ptr<BoardStore>(new BoardStore(std::move(db)));
}

std::optional<QString> BoardStore::storedText(const QString& code, QString* error)
{
    const QString text = protocol::cleanArgument(u"\x02\x03", code);
    if (text.size() > kMaxCodeLength || protocol::tecken(text).size() > common::BoardDraft::kMaxCharacters) {
        setError(error,
                 QStringLiteral("A board post holds at most %1 characters.").arg(common::BoardDraft::kMaxCharacters));
        return std::nullopt;
    }
    return text;
}

std::optional<qint64> BoardStore::addSubject(const QString& heading, const QString& message, QDate day, QString* error)
{
    const auto h = storedText(heading, error);
    const auto m = h ? storedText(message, error) : std::nullopt;
    if (!m || !hasRoom(*h, *m, error))
        return std::nullopt;
    QSqlQuery q = m_db->run(QStringLiteral("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)"),
                            {*h, *m, day.toString(storedDateFormat())}, error);
    if (!q.isActive())
        return std::nullopt;
    return q.lastInsertId().toLongLong();
}

std::optional<qint64> BoardStore::addReply(qint64 subjectId, const QString& heading, const QString& message, QDate day,
                                           QString* error)
{
    const auto h = storedText(heading, error);
    const auto m = h ? storedText(message, error) : std::nullopt;
    if (!m || !hasRoom(*h, *m, error))
        return std::nullopt;
    QSqlQuery q =
        m_db->run(QStringLiteral("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)"),
                  {subjectId, *h, *m, day.toString(storedDateFormat())}, error);
    if (!q.isActive())
        return std::nullopt;
    return q.lastInsertId().toLongLong();
}

bool BoardStore::hasRoom(const QString& heading, const QString& message, QString* error) const
{
    QSqlQuery q = m_db->run(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM subjects) + (SELECT COUNT(*) FROM reply), "
        "(SELECT COALESCE(SUM(LENGTH(CAST(heading AS BLOB)) + LENGTH(CAST(message AS BLOB))), 0) FROM subjects) "
        "+ (SELECT COALESCE(SUM(LENGTH(CAST(heading AS BLOB)) + LENGTH(CAST(message AS BLOB))), 0) FROM reply)"));
    if (!q.isActive() || !q.next()) {
        setError(error, QStringLiteral("The board's size could not be read."));
        return false;
    }
    const qint64 bytes = q.value(1).toLongLong() + heading.toUtf8().size() + message.toUtf8().size();
    if (q.value(0).toLongLong() >= protocol::kMaxBoardRows || bytes > protocol::kMaxBoardBytes) {
        setError(error, QStringLiteral("The board is full (at most %1 posts, %2 MiB).")
                            .arg(protocol::kMaxBoardRows)
                            .arg(protocol::kMaxBoardBytes / (1024 * 1024)));
        return false;
    }
    return true;
}

std::vector<Subject> BoardStore::subjects() const
{
    std::vector<Subject> out;
    QSqlQuery q = m_db->run(QStringLiteral("SELECT ID, heading, message, \"date\" FROM subjects ORDER BY ID"));
    while (q.isActive() && q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::vector<Reply> BoardStore::replies() const
{
    std::vector<Reply> out;
    QSqlQuery q = m_db->run(QStringLiteral("SELECT ID, subjectid, heading, message, \"date\" FROM reply ORDER BY ID"));
    while (q.isActive() && q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()});
    return out;
}

} // namespace chat::classroom
