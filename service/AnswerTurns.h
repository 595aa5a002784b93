#pragma once

#include <chrono>
#include <functional>
#include <semaphore>
#include <utility>

// Making a large answer takes several times its size for a moment: the rows,
// the rowset text, the escaped answer. Only a few large answers are made at
// once, so that many clients asking for one at the same moment cannot
// multiply that; small answers never wait for a turn.
namespace service {

class AnswerTurns {
public:
    static constexpr int kAtOnce = 4;

    // A turn, given back when it is destroyed; an empty one holds nothing.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept : m_turns(std::exchange(other.m_turns, nullptr)) {}
        Turn& operator=(Turn&& other) noexcept
        {
            if (this != &other) {
                giveBack();
                m_turns = std::exchange(other.m_turns, nullptr);
            }
            return *this;
        }
        ~Turn() { giveBack(); }
        bool held() const { return m_turns != nullptr; }

    private:
        friend class AnswerTurns;
        explicit Turn(AnswerTurns* turns) : m_turns(turns) {}
        void giveBack()
        {
            if (m_turns)
                m_turns->m_free.release();
            m_turns = nullptr;
        }
        AnswerTurns* m_turns = nullptr;
    };

    // Waits for a free turn. While none is free, `makeRoom` is asked to give
    // back turns that only kept answers hold; the wait ends with an empty
    // turn once `cancelled` says nobody waits for the answer any more.
    Turn take(const std::function<bool()>& cancelled = {}, const std::function<void()>& makeRoom = {})
    {
        while (!m_free.try_acquire_for(std::chrono::milliseconds(50))) {
            if (makeRoom)
                makeRoom();
            if (cancelled && cancelled())
                return Turn();
        }
        return Turn(this);
    }

private:
    std::counting_semaphore<kAtOnce> m_free{kAtOnce};
};

} // namespace service
