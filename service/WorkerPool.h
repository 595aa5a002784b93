#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Threads that make the service's answers. A thread is started when a job
// finds none free, up to a limit, and is kept for later jobs, so neither a
// thread nor its database connection is made anew for each client.
//
// Jobs are served fairly by the address they come from: one address's jobs
// run on at most a share of the threads, so the rest are always there for
// others (a school's classroom is one address); its further jobs wait in a
// line of its own. A free thread takes the first job of the address with
// the fewest jobs running, the one longest in line among equals, so a
// newcomer never waits behind the waiting jobs of an address that has more
// running, however many it has. Requests waiting in all lines are bounded,
// and a request that waited too long can be taken back.
namespace service {

class WorkerPool {
public:
    // `threadEnd` runs on each thread just before it ends. `perAddress` is
    // taken as at least 1 and at most `maxThreads`.
    WorkerPool(int maxThreads, int perAddress, int maxWaiting, std::function<void()> threadEnd);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Whether a request from `address` would find a thread, or a place in
    // the lines: there is one while fewer than `maxWaiting` requests wait in
    // all, and always for an address that has none waiting, so one address's
    // waiting requests never leave another without a place.
    bool hasRoom(const QString& address);
    // Jobs running, and requests waiting in the lines for want of a thread.
    std::size_t running();
    std::size_t waiting();
    // Requests that found no thread they could take when they came, and
    // waited in their address's line.
    quint64 queued();
    // Queues a request's job under the caller's id, even past the lines'
    // bound; false once the pool is stopping.
    bool post(quint64 id, const QString& address, std::function<void()> job);
    // Queues more work of a request already begun (an answer that waited for
    // its client): in its address's line like any job, but never taken back
    // and not counted against the lines' bound (each open answer has at most
    // one). False once the pool is stopping.
    bool resume(const QString& address, std::function<void()> job);
    // Takes a request's job that has not started out of its line; false when
    // it has started or is not there.
    bool withdraw(quint64 id);
    // Runs the jobs already queued, then ends the threads; later posts fail.
    void stop();

private:
    struct Job {
        quint64 id = 0;      // 0: work of a request already begun
        bool queued = false; // a request that found no thread when it came
        std::function<void()> run;
    };
    struct Line {
        std::deque<Job> jobs;
        std::size_t queued = 0; // of the jobs, those queued
        std::size_t running = 0;
    };
    using Lines = std::unordered_map<QString, Line>;
    // An address and its line; it stays where it is while the line lives.
    using AddressLine = Lines::value_type;

    bool add(quint64 id, const QString& address, std::function<void()> job);
    // Jobs that a free thread could take now.
    std::size_t runnableLocked() const;
    bool canTakeLocked(const Line& line) const;
    // The first job of the address whose turn it is, among those that may
    // take a thread, and that address's line.
    AddressLine* takeLocked(Job& job);
    // Drops a line that has no job waiting or running.
    void forgetIfIdleLocked(AddressLine& line);
    void work();

    const std::size_t m_maxThreads;
    const std::size_t m_perAddress;
    const std::size_t m_maxWaiting;
    const std::function<void()> m_threadEnd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Lines m_lines;
    // The addresses with jobs waiting, the next in turn first. Held by
    // place, not by name, so that a request's turn costs no look-up of its
    // address's line.
    std::deque<AddressLine*> m_turns;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_running = 0;
    std::size_t m_waitingRequests = 0;
    quint64 m_queued = 0;
    bool m_stopping = false;
};

} // namespace service
