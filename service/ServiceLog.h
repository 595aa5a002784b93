#pragma once

#include "platform/MinuteTally.h"

#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The exchange service's one logging category: connections it refuses or
// drops, and why.
namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcService)

// How a counted log of the service writes its lines: through `write` when
// one is given (a test's), else each as a warning of lcService.
platform::MinuteTally::Write countedLines(std::function<void(const QString& line)> write);

// How a counted log of the service writes what is due when nothing more
// comes to be counted: `flush` is called every `every` on a thread of its
// own, from when this is made until it is destroyed (which waits for a call
// under way). So a count is written at most that long after it is due.
class FlushingThread {
public:
    static constexpr std::chrono::seconds kEvery{5};

    FlushingThread(std::chrono::milliseconds every, std::function<void()> flush);
    ~FlushingThread();
    FlushingThread(const FlushingThread&) = delete;
    FlushingThread& operator=(const FlushingThread&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace service
