#include "KeptStatements.h"

#include <QSqlResult>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace service {

namespace {

sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

} // namespace

KeptStatements::KeptStatements(const platform::Database& database, qint64 mostBytes)
    : m_database(database)
    , m_mostBytes(mostBytes)
{
}

KeptStatements::~KeptStatements() = default;

KeptStatements::Use KeptStatements::run(const char* sql, const QVariantList& values)
{
    std::unique_ptr<QSqlQuery> query;
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [sql](const Kept& k) { return k.sql == sql; });
    if (kept != m_kept.end()) {
        query = std::move(kept->query);
        m_bytes -= kept->bytes;
        m_kept.erase(kept);
    } else {
        query = std::make_unique<QSqlQuery>(m_database.handle());
        // Its rows are read once, in order: none is kept for going back.
        query->setForwardOnly(true);
        if (!query->prepare(QString::fromUtf8(sql)))
            return Use(this, sql, std::move(query), false);
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(int(i), values[i]);
    query->exec();
    return Use(this, sql, std::move(query), true);
}

void KeptStatements::keep(const char* sql, std::unique_ptr<QSqlQuery> query)
{
    sqlite3_stmt* statement = statementOf(*query);
    if (!statement)
        return; // Qt let go of it (a failed reset or bind)
    // What SQLite holds of it, and its text as Qt keeps it, as given and as
    // run (each "?" named).
    const qint64 bytes = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_MEMUSED, 0)
                         + qint64(sizeof(QChar)) * (query->lastQuery().size() + query->executedQuery().size());
    if (bytes > m_mostBytes)
        return;
    m_kept.push_back({sql, std::move(query), bytes});
    m_bytes += bytes;
    while (m_bytes > m_mostBytes) {
        m_bytes -= m_kept.front().bytes;
        m_kept.erase(m_kept.begin());
    }
}

KeptStatements::Use::Use(KeptStatements* owner, const char* sql, std::unique_ptr<QSqlQuery> query, bool prepared)
    : m_owner(owner)
    , m_sql(sql)
    , m_query(std::move(query))
    , m_prepared(prepared)
{
}

KeptStatements::Use::Use(Use&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_sql(other.m_sql)
    , m_query(std::move(other.m_query))
    , m_prepared(other.m_prepared)
{
}

KeptStatements::Use::~Use()
{
    if (!m_owner || !m_query || !m_prepared)
        return;
    // Reset, so that it holds no snapshot, then its values let go: Qt binds
    // a text where it stands in the value it keeps, so SQLite's binding goes
    // first.
    m_query->finish();
    if (sqlite3_stmt* statement = statementOf(*m_query)) {
        sqlite3_reset(statement); // also after a failed step, which Qt's finish() passes by
        sqlite3_clear_bindings(statement);
    }
    const qsizetype values = m_query->boundValues().size();
    for (qsizetype i = 0; i < values; ++i)
        m_query->bindValue(int(i), QVariant());
    m_owner->keep(m_sql, std::move(m_query));
}

} // namespace service
