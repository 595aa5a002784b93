#pragma once

#include "SoapAnswer.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Answers to reading statements, made once for every client that asks the
// same at the same time: a class that opens "Download stroke order
// animations" together asks for the same rows fifty times within a second.
// The first asker makes the answer while the others wait for it; all of them
// then send the one copy. A large answer is kept a little longer for those who
// ask a moment later, and dropped after that, so an idle service holds none.
// The caller's key names the statement, its values and the data's version.
namespace service {

class SharedAnswers {
public:
    // Makes an answer; nothing when `abandoned` became true meanwhile.
    using Make = std::function<std::optional<SoapAnswer>(const std::function<bool()>& abandoned)>;

    explicit SharedAnswers(std::chrono::milliseconds keep);
    ~SharedAnswers();
    SharedAnswers(const SharedAnswers&) = delete;
    SharedAnswers& operator=(const SharedAnswers&) = delete;

    // The answer for `key`, made now or by another asker. Nothing once the
    // asker's `gone` is set. The making is abandoned only when every asker
    // waiting for it has gone.
    std::optional<SoapAnswer> obtain(const QString& key, const std::atomic<bool>* gone, const Make& make);

    // Drops kept answers that no client is being sent, giving back their
    // turns.
    void dropIdle();

    // How many answers were made (begun), for the tests.
    quint64 made() const { return m_made.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        bool done = false;
        bool abandoned = false;
        std::atomic<int> interested{0};
        SoapAnswer answer;
        Clock::time_point expiry = Clock::time_point::max();
    };

    void sweep();

    const std::chrono::milliseconds m_keep;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_sweepWake;
    std::map<QString, std::shared_ptr<Entry>> m_entries;
    std::atomic<quint64> m_made{0};
    bool m_stopping = false;
    std::thread m_sweeper;
};

} // namespace service
