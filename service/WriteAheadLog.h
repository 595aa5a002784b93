#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct sqlite3;

namespace platform {
class Database;
}

// The central database's write-ahead log ("central.db-wal") kept small,
// whatever is written and however many readings overlap.
//
// SQLite writes every commit at the log's end, copies the log back into the
// database at a checkpoint, and writes it again from its start only once no
// reading still holds the database as it was before (its snapshot). A commit
// that leaves the log at kCheckpointPages pages or more copies back what no
// reading needs, without waiting, as SQLite does by default; the log then
// starts over at the next commit that finds no snapshot in its way, and its
// file is cut back to kLimitBytes. Readings that overlap without a gap would
// keep that from ever coming (and SQLite's own waiting checkpoint is starved
// by them too), so each time the log grows past another kEmptyingPages, the
// commit closes the way to new snapshots, waits for the readings that hold
// one to let go (each does within RowReading::kHoldTime of its first row),
// empties the file and opens the way again. The log so holds at most about
// kEmptyingPages pages (8 MiB) whatever is read and written.
//
// One per database file and process: every connection that writes is
// watched, and every reading holds its snapshot through holdSnapshot().
namespace service {

class WriteAheadLog {
public:
    static constexpr int kCheckpointPages = 1000;
    static constexpr int kEmptyingPages = 2 * kCheckpointPages;
    static constexpr qint64 kLimitBytes = qint64{4} * 1024 * 1024;
    // How long emptying waits for the readings under way before it tries all
    // the same (a reading of another program's is waited for by SQLite).
    static constexpr std::chrono::milliseconds kReadingsWait{2000};

    WriteAheadLog() = default;
    WriteAheadLog(const WriteAheadLog&) = delete;
    WriteAheadLog& operator=(const WriteAheadLog&) = delete;

    // Keeps the log after each commit made through `writer`, for as long as
    // this object lives; the connection commits only while its owner keeps
    // this object.
    void watch(const platform::Database& writer);

    // Around a reading's time with the database: waits while the log is
    // being emptied.
    void holdSnapshot();
    void letGoOfSnapshot();

private:
    static int afterCommit(void* log, sqlite3* db, const char* name, int pages);
    void empty(sqlite3* db, const char* name, int pages);

    // The pages after the last commit: emptying is tried once each time the
    // log grows past another kEmptyingPages, not again at every commit after
    // one that could not empty it.
    std::atomic<int> m_pages{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holding = 0;
    bool m_emptying = false;
};

} // namespace service
