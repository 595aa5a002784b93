#pragma once

#include "CentralDatabase.h"
#include "KeptStatements.h"
#include "platform/Database.h"

#include <QString>
#include <memory>

// The central database as many threads reach it: a SQLite connection is never
// shared between threads, and the HTTP server's workers each run statements
// on a thread of their own (a reading, which may move from worker to worker,
// has a connection of its own: see ReadingConnections). Each thread gets a
// connection of its own, opened from the file's path when it first runs a
// statement and closed when the thread ends (on the thread that destroys this
// object, at once). The statements that change data are kept prepared on it
// (see KeptStatements), and go with it.
namespace service {

class WriteAheadLog;

class ThreadDatabase {
public:
    // Each connection's commits keep `log` (see WriteAheadLog). Connections
    // are opened only on the file `path` names now (see
    // CentralDatabase::isServed).
    ThreadDatabase(QString path, std::shared_ptr<WriteAheadLog> log);
    ~ThreadDatabase();
    ThreadDatabase(const ThreadDatabase&) = delete;
    ThreadDatabase& operator=(const ThreadDatabase&) = delete;

    // The calling thread's connection, with the statements kept prepared on
    // it; nullptr, with the reason, when the file cannot be opened (the next
    // call tries again).
    KeptStatements* connection(QString* error = nullptr) const;

    // Closes the calling thread's connection, if this object opened it; its
    // next call opens the file afresh.
    void close() const;
    // Closes the calling thread's connection, whichever object opened it.
    static void closeThisThread();

private:
    QString m_path;
    std::optional<CentralDatabase::FileIdentity> m_served;
    std::shared_ptr<WriteAheadLog> m_log;
    quint64 m_id;
};

} // namespace service
