#pragma once

#include "CentralDatabase.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

// Connections to the central database for reading statements. A reading
// holds one for its whole life, whichever worker reads its rows, but its
// statement, and with it a snapshot of the database, only while its rows are
// read (see RowReading). Each is used by one thread at a time, never writes,
// and keeps a small page cache (the system caches the file anyway). Those
// given back are kept for the next reading, up to a number; the rest are
// closed, and so is one on which the database failed, so that the next
// reading opens the file afresh. Connections are opened only on the file the
// path named when this was made (see CentralDatabase::isServed).
namespace service {

class WriteAheadLog;

class ReadingConnections {
public:
    // The page cache of each connection.
    static constexpr int kCacheKiB = 64;
    // The files each connection holds open: the database and its log (the
    // log's shared memory is one for the whole process).
    static constexpr unsigned kFiles = 2;
    // Connections kept for the next readings.
    static constexpr std::size_t kKept = 16;

    using Lease = std::unique_ptr<sqlite3, std::function<void(sqlite3*)>>;

    ReadingConnections(QString path, std::size_t keep, std::shared_ptr<WriteAheadLog> log);
    ~ReadingConnections();
    ReadingConnections(const ReadingConnections&) = delete;
    ReadingConnections& operator=(const ReadingConnections&) = delete;

    // A connection, given back when the lease goes; nothing, with the
    // reason, when the file cannot be opened.
    Lease take(QString* error) const;
    // Closes the connection in place of giving it back.
    static void discard(Lease& lease);
    // The log the readings' snapshots hold.
    WriteAheadLog& log() const { return *m_log; }

private:
    struct Kept {
        std::mutex mutex;
        std::vector<sqlite3*> idle;
        std::size_t keep = 0;
        bool closing = false;
    };

    QString m_path;
    std::optional<CentralDatabase::FileIdentity> m_served;
    std::shared_ptr<Kept> m_kept;
    std::shared_ptr<WriteAheadLog> m_log;
};

} // namespace service
