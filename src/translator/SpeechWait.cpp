/*
 * Waits for one spoken stream. begin records the stream and starts a single-shot timer. The wait
 * ends through end when the voice reports that stream or a later one, when the timer fires, or on
 * cancel. m_stream above zero is the waiting state.
 */
#include "translator/SpeechWait.h"

#include "platform/SpeechEngine.h"

namespace translator {

SpeechWait::SpeechWait(platform::SpeechEngine& voice, QObject* parent) : QObject(parent), m_voice(&voice)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The voice never said it was done: silence it so the next item is heard.
        if (m_voice)
            m_voice->speak(QString(), platform::SpeakPurgeBeforeSpeak);
        end(End::TimedOut);
    });
    connect(&voice, &platform::SpeechEngine::endStream, this, [this](int stream) {
        // Not waiting leaves m_stream at 0, so an end of stream that comes between waits is
        // ignored.
        if (isWaiting() && stream >= m_stream)
            end(End::EndOfStream);
    });
}

void SpeechWait::setLimit(std::chrono::milliseconds base, std::chrono::milliseconds perCharacter)
{
    m_base = base;
    m_perCharacter = perCharacter;
}

std::chrono::milliseconds SpeechWait::limitFor(int characters) const
{
    // With the defaults, three characters give 2000 + 3 × 1000 = 5000 ms.
    return m_base + m_perCharacter * std::max(0, characters);
}

void SpeechWait::begin(int stream, int characters)
{
    // Clamped to 1, so a stream number of 0 or below still starts a wait.
    m_stream = std::max(1, stream);
    m_timer.start(limitFor(characters));
}

void SpeechWait::cancel()
{
    if (isWaiting())
        end(End::Cancelled);
}

void SpeechWait::end(End how)
{
    m_timer.stop();
    // Cleared before the signal, so a begin called from a finished handler is not undone.
    m_stream = 0;
    emit finished(how);
}

} // namespace translator
