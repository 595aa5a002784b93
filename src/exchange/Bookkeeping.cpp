/*
 * Reads and writes one named text field of the first Settings record in a folder's settings file,
 * opening its own connection on each call. Both paths first pass the name through isField, since
 * the name goes into the statement's text. Reading gives an empty string for a null field and
 * nullopt for any failure.
 */
#include "exchange/Bookkeeping.h"

#include "platform/Database.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>

namespace exchange {

bool Bookkeeping::isField(const QString& name, QString* error)
{
    static const QStringList names{QStringLiteral("lastpost"), QStringLiteral("lastpost2"), QStringLiteral("nickname")};
    if (names.contains(name))
        return true;
    if (error)
        *error = QStringLiteral("no settings field is called \"%1\"").arg(name);
    return false;
}

std::optional<QString> Bookkeeping::readText(const QString& folder, const QString& name, QString* error)
{
    if (!isField(name, error))
        return std::nullopt;
    auto db = platform::Database::open(QDir(folder).filePath(fileName()), nullptr, error);
    if (!db)
        return std::nullopt;
    // The first record by rowid is the one read, and writeText updates that same record.
    QSqlQuery query = db->run(QStringLiteral("SELECT %1 FROM Settings ORDER BY rowid LIMIT 1").arg(name), {}, error);
    if (!query.isActive() || !query.next()) {
        if (error && query.isActive())
            *error = QStringLiteral("the settings table holds no record");
        return std::nullopt;
    }
    // An empty string here is a stored null, which is distinct from nullopt, the sign of failure.
    return query.isNull(0) ? QString() : query.value(0).toString();
}

bool Bookkeeping::writeText(const QString& folder, const QString& name, const QString& value, QString* error)
{
    if (!isField(name, error))
        return false;
    auto db = platform::Database::open(QDir(folder).filePath(fileName()), nullptr, error);
    if (!db)
        return false;
    QSqlQuery query =
        db->run(QStringLiteral("UPDATE Settings SET %1 = ? WHERE rowid = (SELECT min(rowid) FROM Settings)").arg(name),
                {value}, error);
    if (!query.isActive())
        return false;
    // No row changed means the table is empty, even though the statement itself ran.
    if (query.numRowsAffected() < 1) {
        if (error)
            *error = QStringLiteral("the settings table holds no record");
        return false;
    }
    return true;
}

} // namespace exchange
