/*
 * Plays one voice's utterances in queue order on the thread the player was moved to. enqueue()
 * starts a 5 ms timer whose tick() writes arriving sound to the current output. tick() also sends
 * each word once playback reaches its time; wake() runs tick() early when the synthesiser adds
 * data. An utterance ends when synthesis is done and all written sound has played, and then the
 * next one starts. m_active counts utterances from reserve() to finish().
 */
#include "platform/speech/SpeechPlayer.h"

#include "platform/speech/Utterance.h"

#include <QTimer>

namespace platform::speech {

SpeechPlayer::SpeechPlayer(AudioOutputFactory factory) : m_factory(std::move(factory)) {}

SpeechPlayer::~SpeechPlayer()
{
    for (auto& u : m_queue) {
        u->cancelled = true;
        u->markFinished();
    }
    m_queue.clear();
    if (m_current)
        m_current->stop();
}

AudioOutput* SpeechPlayer::output()
{
    if (m_outputStale || !m_output) {
        // Built lazily, so a device change takes effect when the next stream starts.
        m_output = m_factory(m_device);
        m_outputStale = false;
    }
    return m_output.get();
}

void SpeechPlayer::setDevice(const QAudioDevice& device)
{
    // The stream playing now keeps its output; the next one uses the new device.
    m_device = device;
    m_outputStale = true;
}

void SpeechPlayer::enqueue(std::shared_ptr<Utterance> utterance)
{
    // Created inside a slot that runs on the player's thread, so the timer belongs to that thread.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(5);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &SpeechPlayer::tick);
    }
    m_queue.push_back(std::move(utterance));
    if (!m_timer->isActive())
        m_timer->start();
    // The immediate tick lets a stream start without waiting for the first timeout.
    tick();
}

void SpeechPlayer::wake()
{
    if (!m_queue.empty())
        tick();
}

void SpeechPlayer::finish(Utterance& utterance, bool started)
{
    // The running state is done before anyone hears of the end.
    --m_active;
    utterance.markFinished();
    // endStream is sent only for a stream whose startStream was sent.
    if (started)
        emit endStream(utterance.stream);
}

void SpeechPlayer::purge()
{
    // Only the front utterance can have started, so at most one endStream is sent. Each finish()
    // balances one reserve().
    bool first = true;
    for (auto& u : m_queue) {
        u->cancelled = true;
        finish(*u, first && m_started);
        first = false;
    }
    m_queue.clear();
    m_pendingWords.clear();
    if (m_current)
        m_current->stop();
    m_current = nullptr;
    m_started = false;
    m_synthDone = false;
}

void SpeechPlayer::pause()
{
    m_paused = true;
    if (m_current)
        m_current->suspend();
}

void SpeechPlayer::resume()
{
    m_paused = false;
    if (m_current)
        m_current->resume();
}

void SpeechPlayer::tick()
{
    while (!m_queue.empty()) {
        Utterance& u = *m_queue.front();
        // Starting a stream: the output is opened with the utterance's format, falling back to a
        // silent output that keeps time.
        if (!m_started) {
            m_current = output();
            if (!m_current || !m_current->start(u.format)) {
                // No usable device: keep time without sound so events still come.
                if (!m_silent)
                    m_silent = std::make_unique<SilentAudioOutput>();
                m_current = m_silent.get();
                m_current->start(u.format);
            }
            if (m_paused)
                m_current->suspend();
            m_started = true;
            m_synthDone = false;
            m_pendingWords.clear();
            // voiceChange comes before startStream, and only when the voice differs from the
            // previous stream's voice.
            if (u.voiceDescription != m_lastVoice) {
                m_lastVoice = u.voiceDescription;
                emit voiceChange(u.stream, u.voiceDescription);
            }
            emit startStream(u.stream);
        }
        Utterance::Batch batch = u.take();
        for (const QByteArray& pcm : batch.sound)
            m_current->write(pcm);
        m_pendingWords.append(batch.words);
        m_synthDone = m_synthDone || batch.synthesisDone;
        m_current->pump();

        const qint64 played = m_current->playedUSecs();
        // Example: with synthesis done, 2000000 µs written and 1990000 µs played, the stream has
        // not ended; a later tick finds playback caught up.
        const bool ended = m_synthDone && played >= m_current->writtenUSecs();
        // A word is due once its time has been played. At the end, every remaining word is sent,
        // so none are lost.
        while (!m_pendingWords.isEmpty() && (ended || m_pendingWords.first().usecs <= played)) {
            const WordMark w = m_pendingWords.takeFirst();
            emit word(u.stream, w.position, w.length);
        }
        // Still playing: the next tick or wake() picks it up again.
        if (!ended)
            break;
        auto done = m_queue.front();
        m_queue.pop_front();
        m_current->stop();
        m_current = nullptr;
        m_started = false;
        finish(*done, true);
    }
    // The timer stops when the queue is idle; enqueue() restarts it.
    if (m_queue.empty() && m_timer)
        m_timer->stop();
}

} // namespace platform::speech
