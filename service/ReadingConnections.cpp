#include "ReadingConnections.h"

#include "CentralDatabase.h"

#include <sqlite3.h>

namespace service {

ReadingConnections::ReadingConnections(QString path, std::size_t keep, std::shared_ptr<WriteAheadLog> log)
    : m_path(std::move(path))
    , m_served(CentralDatabase::identity(m_path))
    , m_kept(std::make_shared<Kept>())
    , m_log(std::move(log))
{
    m_kept->keep = keep;
}

ReadingConnections::~ReadingConnections()
{
    std::vector<sqlite3*> idle;
    {
        const std::lock_guard lock(m_kept->mutex);
        m_kept->closing = true;
        idle.swap(m_kept->idle);
    }
    for (sqlite3* db : idle)
        sqlite3_close(db);
}

void ReadingConnections::discard(Lease& lease)
{
    sqlite3_close(lease.release());
}

ReadingConnections::Lease ReadingConnections::take(QString* error) const
{
    // A lease that outlives this object closes its connection.
    auto giveBack = [kept = m_kept](sqlite3* db) {
        {
            const std::lock_guard lock(kept->mutex);
            if (!kept->closing && kept->idle.size() < kept->keep) {
                kept->idle.push_back(db);
                return;
            }
        }
        sqlite3_close(db);
    };
    {
        const std::lock_guard lock(m_kept->mutex);
        if (!m_kept->idle.empty()) {
            sqlite3* db = m_kept->idle.back();
            m_kept->idle.pop_back();
            return Lease(db, giveBack);
        }
    }
    if (!CentralDatabase::isServed(m_path, m_served, error))
        return Lease(nullptr, giveBack);
    sqlite3* db = nullptr;
    // Never created here: the service made the file, with its tables, when
    // it started. A connection is used by one thread at a time, so it takes
    // no lock of its own around each call (as Qt's connections do not): a
    // small answer makes some two hundred such calls.
    const int opened =
        sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        sqlite3_close(db);
        return Lease(nullptr, giveBack);
    }
    // A reading that meets a write in progress in another process waits for
    // it a while, as the writers do.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, ("PRAGMA cache_size = -" + std::to_string(kCacheKiB) + "; PRAGMA query_only = ON").c_str(),
                 nullptr, nullptr, nullptr);
    return Lease(db, giveBack);
}

} // namespace service
