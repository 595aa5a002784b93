#include "WorkerPool.h"

#include <algorithm>

namespace service {

WorkerPool::WorkerPool(int maxThreads, int maxWaiting, std::function<void()> threadEnd)
    : m_maxThreads(std::size_t(std::max(maxThreads, 1)))
    , m_maxWaiting(std::size_t(std::max(maxWaiting, 0)))
    , m_threadEnd(std::move(threadEnd))
{
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::hasRoom()
{
    const std::lock_guard lock(m_mutex);
    // Counted by jobs, not threads: a thread just started for a job may not
    // have taken it yet.
    return m_jobs.size() + m_running < m_maxThreads + m_maxWaiting;
}

std::size_t WorkerPool::pending()
{
    const std::lock_guard lock(m_mutex);
    return m_jobs.size() + m_running;
}

bool WorkerPool::post(quint64 id, std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        m_jobs.emplace_back(id, std::move(job));
        // Every queued job needs a thread of its own waiting for it, or it
        // would wait behind another job however long that one takes.
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
    return true;
}

bool WorkerPool::withdraw(quint64 id)
{
    std::function<void()> job; // what it holds goes outside the lock
    const std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [id](const auto& j) { return j.first == id; });
    if (it == m_jobs.end())
        return false;
    job = std::move(it->second);
    m_jobs.erase(it);
    return true;
}

void WorkerPool::stop()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        --m_idle;
        if (m_jobs.empty())
            break;
        std::function<void()> job = std::move(m_jobs.front().second);
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        job();
        job = nullptr; // what it holds goes before it counts as done
        lock.lock();
        --m_running;
    }
    lock.unlock();
    if (m_threadEnd)
        m_threadEnd();
}

} // namespace service
