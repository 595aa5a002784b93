#include "chat/classroom/ListStore.h"

#include "chat/classroom/StoreError.h"
#include "dictionary/Schemas.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace chat::classroom {

std::unique_ptr<ListStore> ListStore::open(const QString& path, QString* error)
{
    const platform::Schema schema = dictionary::studyListSchema();
    auto db = platform::Database::open(path, &schema, error);
    if (!db)
        return nullptr;
    return std::unique_ptr<ListStore>(new ListStore(std::move(db)));
}

bool ListStore::isAcceptedName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

QStringList ListStore::tables() const
{
    QStringList out;
    QSqlQuery q = m_db->run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (q.isActive() && q.next()) {
        const QString name = q.value(0).toString();
        if (isAcceptedName(name))
            out << name;
    }
    return out;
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
    if (all.size() == 1 && all.first().compare(modelList(), Qt::CaseInsensitive) == 0)
        return true;
    if (name.compare(modelList(), Qt::CaseInsensitive) == 0) {
        setError(error, modelListText());
        return false;
    }
    if (!checkList(name, error))
        return false;
    QString sqlError;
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
    return m_db->run(QStringLiteral("SELECT * FROM ") + platform::Database::quoteTable(list)
                         + QStringLiteral(" ORDER BY rowid"),
                     {}, error);
}

std::optional<TableView> ListStore::table(const QString& name, QString* error) const
{
    if (!checkList(name, error))
        return std::nullopt;
    QSqlQuery q = selectAll(name, error);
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
