/*
 * Speaks texts with espeak-ng. Each text goes to the process's shared synthesiser and to a
 * SpeechPlayer that lives on a thread of its own. initialize() must succeed before speak(),
 * setAudioOutput(), pause() or resume() have any effect: it loads the synthesiser, copies its
 * voices and starts the player thread. Each text becomes an Utterance shared by the synthesiser
 * thread, the player thread and this object. This object keeps only weak references to them, so it
 * can cancel them on purge or destruction. Player signals reach this object's thread through
 * queued connections.
 */
#include "platform/speech/EspeakEngine.h"

#include "platform/speech/DeviceAudioOutput.h"
#include "platform/speech/EspeakSynth.h"
#include "platform/speech/Utterance.h"

#include <QMediaDevices>
#include <QThread>

namespace platform::speech {

AudioOutputFactory EspeakEngine::defaultOutputFactory()
{
    // A null device means there is no sound device, so the voice keeps time silently instead of
    // failing.
    return [](const QAudioDevice& device) -> std::unique_ptr<AudioOutput> {
        if (device.isNull())
            return std::make_unique<SilentAudioOutput>();
        return std::make_unique<DeviceAudioOutput>(device);
    };
}

std::unique_ptr<SpeechEngine> createEspeakEngine()
{
    return std::make_unique<EspeakEngine>();
}

EspeakEngine::EspeakEngine(AudioOutputFactory outputFactory, QObject* parent)
    : SpeechEngine(parent)
    , m_outputFactory(outputFactory ? std::move(outputFactory) : defaultOutputFactory())
{
    // Registers the shared Utterance pointer under the name used in the enqueue slot's signature,
    // so Qt can queue it across threads.
    qRegisterMetaType<std::shared_ptr<Utterance>>("std::shared_ptr<platform::speech::Utterance>");
}

EspeakEngine::~EspeakEngine()
{
    // Nothing was started if initialize() never succeeded.
    if (!m_thread)
        return;
    {
        std::lock_guard lock(m_handle->mutex);
        // Cleared first so that arrival callbacks on the synthesiser thread stop posting to a
        // player that is about to be deleted. Those callbacks check this pointer under the same
        // mutex.
        m_handle->player = nullptr;
    }
    // Cancelling makes the synthesiser skip queued texts and abort the one it is working on.
    for (auto& weak : m_live)
        if (auto u = weak.lock())
            u->cancelled = true;
    // The player lives on m_thread, so it is deleted there as that thread finishes, not from this
    // thread.
    connect(m_thread, &QThread::finished, m_player, &QObject::deleteLater);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool EspeakEngine::initialize(QString* error)
{
    if (m_ready)
        return true;
    if (!EspeakSynth::instance().initialize(error))
        return false;
    // The synthesiser's initialize() fails when no voice is installed, so index 0 is valid here.
    m_voices = EspeakSynth::instance().voices();
    m_voice = 0;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("speech player"));
    m_player = new SpeechPlayer(m_outputFactory);
    m_player->moveToThread(m_thread);
    // Across threads these connections queue, so events reach this thread.
    connect(m_player, &SpeechPlayer::startStream, this, &SpeechEngine::startStream);
    connect(m_player, &SpeechPlayer::endStream, this, &SpeechEngine::endStream);
    connect(m_player, &SpeechPlayer::word, this, &SpeechEngine::word);
    connect(m_player, &SpeechPlayer::voiceChange, this, &SpeechEngine::voiceChange);
    m_thread->start();
    {
        std::lock_guard lock(m_handle->mutex);
        // Set only once the thread runs; from now on, arrivals can be posted to the player.
        m_handle->player = m_player;
    }
    // Posted rather than called, because the player's members belong to its own thread.
    QMetaObject::invokeMethod(m_player, [p = m_player, device] { p->setDevice(device); });
    m_ready = true;
    return true;
}

bool EspeakEngine::setVoice(int index)
{
    if (index < 0 || index >= m_voices.size())
        return false;
    m_voice = index;
    return true;
}

QStringList EspeakEngine::audioOutputs() const
{
    QStringList names;
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    for (const QAudioDevice& d : devices)
        names << d.description();
    return names;
}

bool EspeakEngine::setAudioOutput(int index, QString* error)
{
    // The list is read again on each call, so an index means the same entry that audioOutputs()
    // would list at this moment.
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    if (!m_ready || index < 0 || index >= devices.size()) {
        if (error)
            *error = QStringLiteral("There is no audio output number %1.").arg(index);
        return false;
    }
    QMetaObject::invokeMethod(m_player, [p = m_player, d = devices.at(index)] { p->setDevice(d); });
    return true;
}

bool EspeakEngine::setAudioFormat(int type, QString* error)
{
    if (!pcmFormatForType(type)) {
        if (error)
            *error = QStringLiteral("Unknown audio format %1.").arg(type);
        return false;
    }
    m_formatType = type;
    return true;
}

void EspeakEngine::setRate(int rate)
{
    // For example, 15 becomes 10 and -12 becomes -10.
    m_rate = qBound(-10, rate, 10);
}

void EspeakEngine::setVolume(int volume)
{
    m_volume = qBound(0, volume, 100);
}

void EspeakEngine::purge()
{
    for (auto& weak : m_live)
        if (auto u = weak.lock())
            u->cancelled = true;
    m_live.clear();
    // Queued onto the player thread. There it stops the current sound and finishes every queued
    // utterance.
    QMetaObject::invokeMethod(m_player, &SpeechPlayer::purge);
}

int EspeakEngine::speak(const QString& text, int flags, QString* error)
{
    if (!m_ready) {
        if (error)
            *error = QStringLiteral("The voice has not been started.");
        // Stream numbers start at 1, so 0 marks failure.
        return 0;
    }
    if (flags & SpeakPurgeBeforeSpeak)
        purge();
    // Drops entries whose utterances both threads have already released, so the list does not grow
    // with every text.
    m_live.removeIf([](const std::weak_ptr<Utterance>& w) { return w.expired(); });
    const int stream = m_nextStream++;
    // An empty text still uses up a stream number but gives no events at all.
    if (text.isEmpty())
        return stream;

    auto u = std::make_shared<Utterance>();
    u->stream = stream;
    u->text = text;
    u->flags = flags;
    u->voiceId = m_voices.at(m_voice).id;
    u->voiceDescription = m_voices.at(m_voice).description;
    u->rate = m_rate;
    u->volume = m_volume;
    u->format = *pcmFormatForType(m_formatType);
    // Captures the shared handle, not this. A callback that arrives after the engine is gone finds
    // a null player and does nothing.
    u->onArrival = [handle = m_handle] {
        std::lock_guard lock(handle->mutex);
        if (handle->player)
            QMetaObject::invokeMethod(handle->player, &SpeechPlayer::wake, Qt::QueuedConnection);
    };
    m_live.append(u);

    // Counted before enqueue() is posted, so isSpeaking() is already true when speak() returns.
    m_player->reserve();
    QMetaObject::invokeMethod(m_player, [p = m_player, u] { p->enqueue(u); });
    // Submitted only after enqueue() is posted. Any wake() caused by arriving sound is therefore
    // posted to the player's thread later, and finds the utterance queued.
    EspeakSynth::instance().submit(u);
    if (!(flags & SpeakAsync))
        u->waitFinished(); // events follow through the event loop, as they do for a spoken text
    return stream;
}

void EspeakEngine::pause()
{
    if (m_player)
        QMetaObject::invokeMethod(m_player, &SpeechPlayer::pause);
}

void EspeakEngine::resume()
{
    if (m_player)
        QMetaObject::invokeMethod(m_player, &SpeechPlayer::resume);
}

bool EspeakEngine::isSpeaking() const
{
    // Reads the player's atomic counter, so a caller can poll it in a loop that handles no events.
    return m_player && m_player->activeCount() > 0;
}

} // namespace platform::speech
