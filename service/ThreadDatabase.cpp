#include "ThreadDatabase.h"

#include "CentralDatabase.h"
#include "WriteAheadLog.h"

#include <atomic>
#include <memory>

namespace service {

namespace {

// A thread serves one database at a time; a connection left by an object
// that is gone is closed when the thread next asks for one.
struct ThreadConnection {
    quint64 owner = 0;
    std::unique_ptr<platform::Database> database;
    // Prepared on `database`, so they go before it.
    std::unique_ptr<KeptStatements> statements;
    // Kept while the connection is: its commits call on it.
    std::shared_ptr<WriteAheadLog> log;
};

thread_local ThreadConnection t_connection;

std::atomic<quint64> g_nextId{1};

} // namespace

ThreadDatabase::ThreadDatabase(QString path, std::shared_ptr<WriteAheadLog> log)
    : m_path(std::move(path))
    , m_served(CentralDatabase::identity(m_path))
    , m_log(std::move(log))
    , m_id(g_nextId.fetch_add(1))
{
}

ThreadDatabase::~ThreadDatabase()
{
    close();
}

void ThreadDatabase::close() const
{
    if (t_connection.owner == m_id)
        closeThisThread();
}

void ThreadDatabase::closeThisThread()
{
    t_connection.statements.reset();
    t_connection.database.reset();
    t_connection.log.reset();
    t_connection.owner = 0;
}

KeptStatements* ThreadDatabase::connection(QString* error) const
{
    if (t_connection.owner != m_id) {
        closeThisThread();
        t_connection.database = CentralDatabase::connect(m_path, m_served, error);
        if (!t_connection.database)
            return nullptr;
        if (m_log)
            m_log->watch(*t_connection.database);
        t_connection.statements = std::make_unique<KeptStatements>(*t_connection.database);
        t_connection.log = m_log;
        t_connection.owner = m_id;
    }
    return t_connection.statements.get();
}

} // namespace service
