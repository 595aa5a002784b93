/*
 * Hands data from the synthesiser to the player. Appended data stays under the mutex until take()
 * moves it out, and markFinished() wakes any thread blocked in waitFinished().
 */
#include "platform/speech/Utterance.h"

namespace platform::speech {

void Utterance::addSound(QByteArray pcm, QList<WordMark> words)
{
    {
        std::lock_guard lock(m_mutex);
        // Empty sound is dropped, but its words still get through.
        if (!pcm.isEmpty())
            m_sound.append(std::move(pcm));
        m_words.append(std::move(words));
    }
    // Called outside the lock; the callback takes the engine's handle mutex to post to the player.
    if (onArrival)
        onArrival();
}

void Utterance::finishSynthesis(bool)
{
    {
        std::lock_guard lock(m_mutex);
        m_synthesisDone = true;
    }
    if (onArrival)
        onArrival();
}

Utterance::Batch Utterance::take()
{
    std::lock_guard lock(m_mutex);
    Batch b;
    // Swapping leaves the stores empty, so each piece is delivered exactly once.
    b.sound.swap(m_sound);
    b.words.swap(m_words);
    b.synthesisDone = m_synthesisDone;
    return b;
}

void Utterance::markFinished()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_finishedCv.notify_all();
}

bool Utterance::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void Utterance::waitFinished()
{
    std::unique_lock lock(m_mutex);
    // The predicate covers a finish that happened before the wait began, as well as spurious
    // wakeups.
    m_finishedCv.wait(lock, [this] { return m_finished; });
}

} // namespace platform::speech
