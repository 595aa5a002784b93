/*
 * Manages the list tables of one SQLite file. Each operation first checks that a name is accepted
 * and, where needed, that the table exists, and only then quotes the name into a statement. rows,
 * table, removeRow and removeList go through checkList; selectAll leaves that check to its
 * callers.
 */
#include "chat/classroom/ListStore.h"

#include "chat/classroom/StoreError.h"
#include "dictionary/Schemas.h"

#include <QSqlQuery>

namespace chat::classroom {

std::unique_ptr<ListStore> ListStore::open(const QString& path, QString* error)
{
    const platform::Schema schema = dictionary::studyListSchema();
    auto db = platform::Database::open(path, &schema, error);
    if (!db)
        return nullptr;
    return std::unique_ptr<ListStore>(new ListStore(std::move(db)));
}

QStringList ListStore::tables() const
{
    return browsableTables(*m_db);
}

bool ListStore::hasList(const QString& name) const
{
    return isAcceptedName(name) && m_db->hasTable(name);
}

bool ListStore::checkList(const QString& name, QString* error) const
{
    if (hasList(name))
        return true;
    setError(error, QStringLiteral("There is no list named \"%1\".").arg(name));
    return false;
}

bool ListStore::createList(const QString& name, QString* error)
{
    // A refused name, an existing table and a failed CREATE all give the same refusedNameText,
    // never the SQL error.
    const QString statement =
        isAcceptedName(name) && !m_db->hasTable(name) ? dictionary::listTableStatement(name) : QString();
    if (statement.isEmpty() || !m_db->run(statement).isActive()) {
        setError(error, refusedNameText());
        return false;
    }
    return true;
}

bool ListStore::removeList(const QString& name, QString* error)
{
    const QStringList all = tables();
    // With only the model list left, the call succeeds whatever name is given, before the name is
    // looked at.
    if (all.size() == 1 && all.first().compare(modelList(), Qt::CaseInsensitive) == 0)
        return true;
    // The model list is matched without regard to case.
    if (name.compare(modelList(), Qt::CaseInsensitive) == 0) {
        setError(error, modelListText());
        return false;
    }
    if (!checkList(name, error))
        return false;
    QString sqlError;
    // Here the SQL error text is passed on unchanged.
    if (!m_db->run(QStringLiteral("DROP TABLE ") + platform::Database::quoteTable(name), {}, &sqlError).isActive()) {
        setError(error, sqlError);
        return false;
    }
    return true;
}

bool ListStore::removeRow(const QString& list, qint64 id, QString* error)
{
    if (!checkList(list, error))
        return false;
    return m_db
        ->run(QStringLiteral("DELETE FROM ") + platform::Database::quoteTable(list) + QStringLiteral(" WHERE ID = ?"),
              {id}, error)
        .isActive();
}

QSqlQuery ListStore::selectAll(const QString& list, QString* error) const
{
    // Rows come in rowid order; the name is not checked here.
    return m_db->run(QStringLiteral("SELECT * FROM ") + platform::Database::quoteTable(list)
                         + QStringLiteral(" ORDER BY rowid"),
                     {}, error);
}

std::optional<TableView> ListStore::table(const QString& name, QString* error) const
{
    if (!checkList(name, error))
        return std::nullopt;
    return browseTable(*m_db, name, error);
}

std::optional<std::vector<ListRow>> ListStore::rows(const QString& list, QString* error) const
{
    if (!checkList(list, error))
        return std::nullopt;
    // Fields by position, as every list is made.
    QSqlQuery q = selectAll(list, error);
    if (!q.isActive())
        return std::nullopt;
    std::vector<ListRow> out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

} // namespace chat::classroom
