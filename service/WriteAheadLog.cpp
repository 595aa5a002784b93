/*
 * Keeps SQLite's write-ahead log short from inside each watched commit. afterCommit records the
 * log's page count and either checkpoints passively or, at each further kEmptyingPages, calls
 * empty(). empty() blocks readings from holding new snapshots and truncates the log. Readings
 * bracket their work with holdSnapshot and letGoOfSnapshot. All of these share m_mutex, m_changed,
 * m_holding and m_emptying.
 */
#include "WriteAheadLog.h"

#include "ServiceLog.h"
#include "platform/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace service {

void WriteAheadLog::watch(const platform::Database& writer)
{
    const QVariant handle = writer.handle().driver()->handle();
    // Only a connection whose Qt driver hands out a sqlite3 handle is hooked; any other returns
    // quietly, and its commits leave the log alone.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3* db = *static_cast<sqlite3* const*>(handle.constData()))
        sqlite3_wal_hook(db, &WriteAheadLog::afterCommit, this);
}

void WriteAheadLog::holdSnapshot()
{
    std::unique_lock lock(m_mutex);
    // A reading that came in while the log is being emptied waits here, so that it takes no
    // snapshot the truncation would have to wait for.
    m_changed.wait(lock, [this] { return !m_emptying; });
    ++m_holding;
}

void WriteAheadLog::letGoOfSnapshot()
{
    {
        const std::lock_guard lock(m_mutex);
        --m_holding;
    }
    m_changed.notify_all();
}

int WriteAheadLog::afterCommit(void* log, sqlite3* db, const char* name, int pages)
{
    auto* self = static_cast<WriteAheadLog*>(log);
    // The count is swapped in before any check, so the next commit compares against this one. For
    // example, before 1999 and pages 2003 gives 0 < 1, so the log is emptied; a next commit at
    // 2010 gives 1 = 1 and only checkpoints.
    const int before = self->m_pages.exchange(pages, std::memory_order_relaxed);
    if (pages < kCheckpointPages)
        return SQLITE_OK;
    if (pages >= kEmptyingPages && (before > pages || before / kEmptyingPages < pages / kEmptyingPages))
        self->empty(db, name, pages);
    else
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void WriteAheadLog::empty(sqlite3* db, const char* name, int pages)
{
    {
        std::unique_lock lock(m_mutex);
        m_emptying = true;
        // Past kReadingsWait it goes on anyway; m_emptying stays set, so no new snapshot is taken
        // meanwhile.
        m_changed.wait_for(lock, kReadingsWait, [this] { return m_holding == 0; });
    }
    const int done = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    {
        const std::lock_guard lock(m_mutex);
        // The flag is cleared whether or not the truncation succeeded, so readings never stay
        // blocked.
        m_emptying = false;
    }
    m_changed.notify_all();
    if (done != SQLITE_OK)
        qCWarning(lcService).noquote() << "the database's write-ahead log holds" << pages
                                       << "pages and could not be emptied:" << sqlite3_errstr(done);
}

} // namespace service
