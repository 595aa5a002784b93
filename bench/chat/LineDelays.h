#pragma once

// The delays of numbered chat lines in the chat benchmarks: when each was
// said and when it was heard.

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When each numbered line was sent and when it arrived, from any thread.
class Lines {
public:
    void sent(int n, Clock::time_point at)
    {
        std::lock_guard lock(m_mutex);
        m_sent[n] = at;
    }
    void arrived(int n, Clock::time_point at)
    {
        std::lock_guard lock(m_mutex);
        m_arrived.try_emplace(n, at);
    }
    // The delays of the lines sent within [from, to]; a line that never
    // arrived counts as arriving at `end`.
    std::vector<double> delays(Clock::time_point from, Clock::time_point to, Clock::time_point end) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> out;
        for (const auto& [n, at] : m_sent) {
            if (at < from || at > to)
                continue;
            const auto got = m_arrived.find(n);
            out.push_back(msBetween(at, got == m_arrived.end() ? end : got->second));
        }
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::map<int, Clock::time_point> m_sent;
    std::map<int, Clock::time_point> m_arrived;
};
