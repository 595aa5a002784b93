/*
 * Lets concurrent askers with the same key share one making of an answer. The first asker makes it
 * outside the lock while later ones wait on m_ready. A made 200 answer carrying a turn is kept for
 * m_keep past its last use. It is removed by the sweeper thread at expiry, or by dropIdle once no
 * other copy of its turn remains.
 */
#include "SharedAnswers.h"

#include <algorithm>

namespace service {

namespace {

// How often a waiting asker wakes to check whether its client has gone, since nothing signals
// m_ready for that.
constexpr std::chrono::milliseconds kLookForGone{100};

bool isGone(const std::atomic<bool>* gone)
{
    // A null flag never counts as gone.
    return gone && gone->load();
}

} // namespace

SharedAnswers::SharedAnswers(std::chrono::milliseconds keep) : m_keep(keep), m_sweeper([this] { sweep(); }) {}

SharedAnswers::~SharedAnswers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_sweepWake.notify_all();
    m_sweeper.join();
}

std::optional<SoapAnswer> SharedAnswers::obtain(const QString& key, const std::atomic<bool>* gone, const Make& make)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // operator[] inserts an empty slot for a new key, which marks this asker as its maker.
        std::shared_ptr<Entry>& slot = m_entries[key];
        if (slot && slot->done) {
            // Each hit extends the keeping to m_keep from now and never shortens it.
            slot->expiry = std::max(slot->expiry, Clock::now() + m_keep);
            return slot->answer;
        }
        const bool making = !slot;
        if (making)
            slot = std::make_shared<Entry>();
        const std::shared_ptr<Entry> entry = slot;
        ++entry->interested;

        if (making) {
            ++m_made;
            lock.unlock();
            bool counted = true;
            // Polled while the answer is made: this asker leaves the count
            // once its client has gone, and the making stops when none is
            // left.
            const auto abandoned = [&] {
                if (counted && isGone(gone)) {
                    counted = false;
                    --entry->interested;
                }
                // With two askers, interested is 2. The maker's client leaving drops it to 1, so
                // making goes on; the waiter leaving too drops it to 0, and the making stops.
                return entry->interested.load() <= 0;
            };
            std::optional<SoapAnswer> answer = make(abandoned);
            lock.lock();
            const auto it = m_entries.find(key);
            // Checked so that only this entry is erased, never one listed under the same key
            // since.
            const bool stillListed = it != m_entries.end() && it->second == entry;
            if (!answer) {
                entry->abandoned = true;
                if (stillListed)
                    m_entries.erase(it);
                m_ready.notify_all();
                // Waiters were woken above to see the entry abandoned. This asker returns only if
                // its own client left; otherwise it loops, finds the key free, and makes the
                // answer anew.
                if (isGone(gone))
                    return std::nullopt;
                continue; // another asker came meanwhile: make it again
            }
            entry->done = true;
            entry->answer = *answer;
            // Only a large answer is worth keeping; it holds a turn of its
            // own until the last copy is dropped.
            if (stillListed) {
                if (answer->status == 200 && answer->turn) {
                    entry->expiry = Clock::now() + m_keep;
                    m_sweepWake.notify_all();
                } else {
                    // Any other answer reaches those already waiting on this entry, but is not
                    // kept: the next asker makes it anew.
                    m_entries.erase(it);
                }
            }
            m_ready.notify_all();
            return answer;
        }

        // A waiter whose client leaves lowers interested itself, which the maker's poll sees. An
        // entry finished meanwhile is still returned.
        while (!entry->done && !entry->abandoned) {
            m_ready.wait_for(lock, kLookForGone);
            if (isGone(gone) && !entry->done) {
                --entry->interested;
                return std::nullopt;
            }
        }
        if (entry->done)
            return entry->answer;
        // Its maker's clients all left before this one came: make it anew.
    }
}

void SharedAnswers::dropIdle()
{
    std::vector<std::shared_ptr<Entry>> dropped; // released outside the lock
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // A turn with no owner but this entry is held by no request, so the entry goes before
            // its expiry.
            if (it->second->done && it->second->answer.turn.use_count() == 1) {
                dropped.push_back(std::move(it->second));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SharedAnswers::sweep()
{
    std::unique_lock lock(m_mutex);
    // Each pass drops expired finished entries, then sleeps until the earliest remaining expiry.
    // Entries still being made have no expiry and are passed over.
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::vector<std::shared_ptr<Entry>> expired;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second->done && it->second->expiry <= now) {
                expired.push_back(std::move(it->second));
                it = m_entries.erase(it);
            } else {
                if (it->second->done)
                    next = std::min(next, it->second->expiry);
                ++it;
            }
        }
        // Expired answers are released with the lock dropped. The scan then restarts, since the
        // map may have changed meanwhile.
        if (!expired.empty()) {
            lock.unlock();
            expired.clear();
            lock.lock();
            continue;
        }
        // With nothing kept, this waits until obtain keeps a new answer or the destructor asks to
        // stop.
        if (next == Clock::time_point::max())
            m_sweepWake.wait(lock);
        else
            m_sweepWake.wait_until(lock, next);
    }
}

} // namespace service
