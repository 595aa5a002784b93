#include "WorkerPool.h"

#include <algorithm>

namespace service {

WorkerPool::WorkerPool(int maxThreads, int perAddress, int maxWaiting, std::function<void()> threadEnd)
    : m_maxThreads(std::size_t(std::max(maxThreads, 1)))
    , m_perAddress(std::clamp(std::size_t(std::max(perAddress, 1)), std::size_t(1), m_maxThreads))
    , m_maxWaiting(std::size_t(std::max(maxWaiting, 0)))
    , m_threadEnd(std::move(threadEnd))
{
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::canTakeLocked(const Line& line) const
{
    return line.running < m_perAddress || m_stopping;
}

std::size_t WorkerPool::runnableLocked() const
{
    std::size_t runnable = 0;
    for (const AddressLine* turn : m_turns) {
        const Line& line = turn->second;
        runnable += m_stopping ? line.jobs.size()
                               : std::min(line.jobs.size(), m_perAddress - std::min(m_perAddress, line.running));
    }
    return runnable;
}

bool WorkerPool::hasRoom(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_lines.find(address);
    const std::size_t own = it == m_lines.end() ? 0 : it->second.running + it->second.jobs.size();
    // Counted by jobs, not threads: a thread just started for a job may not
    // have taken it yet.
    if (own < m_perAddress && m_running + runnableLocked() < m_maxThreads)
        return true;
    return m_waitingRequests < m_maxWaiting || it == m_lines.end() || it->second.queued == 0;
}

std::size_t WorkerPool::running()
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

std::size_t WorkerPool::waiting()
{
    const std::lock_guard lock(m_mutex);
    return m_waitingRequests;
}

quint64 WorkerPool::queued()
{
    const std::lock_guard lock(m_mutex);
    return m_queued;
}

bool WorkerPool::post(quint64 id, const QString& address, std::function<void()> job)
{
    return add(id, address, std::move(job));
}

bool WorkerPool::resume(const QString& address, std::function<void()> job)
{
    return add(0, address, std::move(job));
}

bool WorkerPool::add(quint64 id, const QString& address, std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        AddressLine& entry = *m_lines.try_emplace(address).first;
        Line& line = entry.second;
        // A request for which a thread is free (or started below) is about to
        // run; one for which none is waits, and counts against the bound.
        const bool queued =
            id != 0 && !(line.running + line.jobs.size() < m_perAddress && m_running + runnableLocked() < m_maxThreads);
        if (queued) {
            ++m_queued;
            ++line.queued;
            ++m_waitingRequests;
        }
        if (line.jobs.empty())
            m_turns.push_back(&entry);
        line.jobs.push_back({id, queued, std::move(job)});
        // Every job that may run needs a thread of its own waiting for it, or
        // it would wait behind another job however long that one takes.
        if (runnableLocked() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
    return true;
}

bool WorkerPool::withdraw(quint64 id)
{
    std::function<void()> job; // what it holds goes outside the lock
    const std::lock_guard lock(m_mutex);
    for (auto turn = m_turns.begin(); turn != m_turns.end(); ++turn) {
        AddressLine& entry = **turn;
        Line& line = entry.second;
        const auto it = std::find_if(line.jobs.begin(), line.jobs.end(), [id](const Job& j) { return j.id == id; });
        if (it == line.jobs.end())
            continue;
        job = std::move(it->run);
        if (it->queued) {
            --line.queued;
            --m_waitingRequests;
        }
        line.jobs.erase(it);
        if (line.jobs.empty()) {
            m_turns.erase(turn);
            forgetIfIdleLocked(entry);
        }
        return true;
    }
    return false;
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

void WorkerPool::forgetIfIdleLocked(AddressLine& entry)
{
    if (entry.second.running == 0 && entry.second.jobs.empty())
        m_lines.erase(m_lines.find(entry.first));
}

WorkerPool::AddressLine* WorkerPool::takeLocked(Job& job)
{
    // The address with the fewest jobs running goes first, the one longest
    // in line among equals: a newcomer never waits behind the waiting jobs
    // of an address that already has more running.
    auto next = m_turns.end();
    for (auto turn = m_turns.begin(); turn != m_turns.end(); ++turn) {
        const Line& line = (*turn)->second;
        if (canTakeLocked(line) && (next == m_turns.end() || line.running < (*next)->second.running))
            next = turn;
    }
    if (next == m_turns.end())
        return nullptr;
    AddressLine* entry = *next;
    Line& line = entry->second;
    job = std::move(line.jobs.front());
    line.jobs.pop_front();
    if (job.queued) {
        --line.queued;
        --m_waitingRequests;
    }
    ++line.running;
    ++m_running;
    // Its next job, if any, waits for the other addresses' turns.
    m_turns.erase(next);
    if (!line.jobs.empty())
        m_turns.push_back(entry);
    return entry;
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        Job job;
        // Its line stays while it has a job running.
        AddressLine* line = nullptr;
        ++m_idle;
        m_wake.wait(lock, [&] { return (line = takeLocked(job)) || m_stopping; });
        --m_idle;
        if (!line && !(line = takeLocked(job)))
            break; // stopping, and nothing left
        lock.unlock();
        job.run();
        job.run = nullptr; // what it holds goes before it counts as done
        lock.lock();
        --m_running;
        --line->second.running;
        forgetIfIdleLocked(*line);
    }
    lock.unlock();
    if (m_threadEnd)
        m_threadEnd();
}

} // namespace service
