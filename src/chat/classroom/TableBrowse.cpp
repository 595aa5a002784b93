/*
 * Lets the records viewer list and read whole tables of a platform::Database. Only names that come
 * from the database's own catalogue and pass isPlainTableName are ever put into a statement.
 * browseTable checks the requested name against browsableTables before it builds its query.
 */
#include "chat/classroom/TableBrowse.h"

#include "chat/classroom/StoreError.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace chat::classroom {

bool isPlainTableName(const QString& name)
{
    // The sqlite_ check ignores case, so "SQLITE_sequence" is left out as well.
    return platform::Database::isSafeTableName(name)
           && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

QStringList browsableTables(const platform::Database& db)
{
    QStringList out;
    // The rowid of sqlite_master follows the order in which the tables were created.
    QSqlQuery q = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (q.isActive() && q.next()) {
        const QString name = q.value(0).toString();
        if (isPlainTableName(name))
            out << name;
    }
    return out;
}

std::optional<TableView> browseTable(const platform::Database& db, const QString& name, QString* error)
{
    // The match ignores case, as SQLite table names do. The requested name is then quoted, not the
    // catalogue's spelling of it.
    if (!browsableTables(db).contains(name, Qt::CaseInsensitive)) {
        setError(error, QStringLiteral("There is no table named \"%1\".").arg(name));
        return std::nullopt;
    }
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM ") + platform::Database::quoteTable(name)
                             + QStringLiteral(" ORDER BY rowid"),
                         {}, error);
    if (!q.isActive())
        return std::nullopt;
    TableView view;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        view.columns << record.fieldName(i);
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < record.count(); ++i)
            values << (i == 0 ? q.value(i).toString() : q.value(i).toString().trimmed());
        view.rows.push_back(values);
    }
    return view;
}

} // namespace chat::classroom
