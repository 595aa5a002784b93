/*
 * Defines the service's logging category, shown from warnings up, the adapter that sends a counted
 * log's lines to a given writer or to warnings, and the thread that flushes on a timer.
 */
#include "ServiceLog.h"

namespace service {

Q_LOGGING_CATEGORY(lcService, "velmora.service", QtWarningMsg)

platform::MinuteTally::Write countedLines(std::function<void(const QString& line)> write)
{
    if (!write)
        write = [](const QString& line) { qCWarning(lcService).noquote() << line; };
    return [write = std::move(write)](int, const QString& line) { write(line); };
}

FlushingThread::FlushingThread(std::chrono::milliseconds every, std::function<void()> flush)
{
    m_thread = std::thread([this, every, flush = std::move(flush)] {
        std::unique_lock lock(m_mutex);
        // wait_for returns false only when `every` passes with no stop asked, so each timeout
        // flushes and a stop ends the loop. The lock is released during flush so the destructor
        // can set m_stopping meanwhile.
        while (!m_stopped.wait_for(lock, every, [this] { return m_stopping; })) {
            lock.unlock();
            flush();
            lock.lock();
        }
    });
}

FlushingThread::~FlushingThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    m_thread.join();
}

} // namespace service
