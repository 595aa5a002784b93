#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that make the service's answers. A thread is started when a job
// finds none free, up to a limit, and is kept for later jobs, so neither a
// thread nor its database connection is made anew for each client; a slow
// job occupies one thread while the others go on. Jobs beyond the threads
// wait in a queue of bounded length, from which a job that waited too long
// can be taken back.
namespace service {

class WorkerPool {
public:
    // `threadEnd` runs on each thread just before it ends.
    WorkerPool(int maxThreads, int maxWaiting, std::function<void()> threadEnd);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Whether one more job would find a thread or a place in the queue.
    bool hasRoom();
    // Jobs queued or running.
    std::size_t pending();
    // Queues a job under the caller's id, even past the queue's length;
    // false once the pool is stopping.
    bool post(quint64 id, std::function<void()> job);
    // Takes a job that has not started out of the queue; false when it has
    // started or is not there.
    bool withdraw(quint64 id);
    // Runs the jobs already queued, then ends the threads; later posts fail.
    void stop();

private:
    void work();

    const std::size_t m_maxThreads;
    const std::size_t m_maxWaiting;
    const std::function<void()> m_threadEnd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<quint64, std::function<void()>>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_running = 0;
    bool m_stopping = false;
};

} // namespace service
