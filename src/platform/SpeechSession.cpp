/*
 * Wraps one speech engine, made on demand from a factory, and mirrors its settings and speaking
 * state in fields that outlive the engine. start builds and initializes the engine, connects its
 * signals and reads its voice list. It then either pushes the kept rate and volume to the engine
 * or adopts the engine's own values. release drops the engine, and every other call checks first
 * that an engine exists. Each setter emits a change signal so that a panel can follow.
 */
#include "platform/SpeechSession.h"

namespace platform {

namespace {

const QString kPreferredVoice = QStringLiteral("Microsoft Simplified Chinese");

} // namespace

SpeechSession::SpeechSession(SpeechEngineFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

SpeechSession::~SpeechSession() = default;

bool SpeechSession::start(QString* error, StartLevels levels)
{
    QString reason;
    // A restart replaces any earlier engine, and destroying that engine also removes its
    // connections to this session.
    m_voice = m_factory ? m_factory() : nullptr;
    if (!m_voice) {
        reason = QStringLiteral("No speech engine is available.");
    } else if (!m_voice->initialize(&reason)) {
        // An engine may fail without giving a reason, so a general one is used instead.
        if (reason.isEmpty())
            reason = QStringLiteral("The speech engine could not be started.");
        m_voice.reset();
    }
    // The voice list and the selection are reset even on failure, so no index from an earlier
    // engine survives.
    m_voices.clear();
    m_selected = -1;
    if (m_voice) {
        // The engine's stream events set the speaking flag first, keeping the paused flag, and
        // only then are passed on, so listeners already see the new state.
        connect(m_voice.get(), &SpeechEngine::startStream, this, [this](int stream) {
            setSpeakState(true, m_paused);
            emit streamStarted(stream);
        });
        connect(m_voice.get(), &SpeechEngine::endStream, this, [this](int stream) {
            setSpeakState(false, m_paused);
            emit streamEnded(stream);
        });
        connect(m_voice.get(), &SpeechEngine::word, this, &SpeechSession::word);
        connect(m_voice.get(), &SpeechEngine::voiceChange, this, &SpeechSession::voiceChanged);
        m_voices = m_voice->voices();
        // Kept sends the session's stored rate and volume to the new engine. Voice takes the
        // engine's values into the session, emitting rateChanged or volumeChanged only where they
        // differ.
        if (levels == StartLevels::Kept) {
            m_voice->setRate(m_rate);
            m_voice->setVolume(m_volume);
        } else {
            keepRate(m_voice->rate());
            keepVolume(m_voice->volume());
        }
    }
    // The flags and the speaking state are reset whether or not an engine was made.
    setSpeakFlags(kStartFlags);
    setSpeakState(false, false);
    if (!m_voice && error)
        *error = reason;
    return m_voice != nullptr;
}

void SpeechSession::release()
{
    // Cuts this session's connections to the engine before dropping it, so nothing the engine
    // emits while it is being destroyed reaches the session.
    if (m_voice)
        disconnect(m_voice.get(), nullptr, this, nullptr);
    m_voice.reset();
}

bool SpeechSession::hasAudioOutput() const
{
    return m_voice && !m_voice->audioOutputs().isEmpty();
}

void SpeechSession::selectVoice(int index)
{
    // An index out of range, or a missing engine, is ignored and no signal is emitted.
    if (!m_voice || index < 0 || index >= m_voices.size())
        return;
    m_voice->setVoice(index);
    m_selected = index;
    emit voiceSelected(index);
}

void SpeechSession::selectVoice(const QString& description)
{
    for (int i = 0; i < m_voices.size(); ++i) {
        if (m_voices.at(i).description == description) {
            // Matching the voice already chosen emits nothing, and only the first equal
            // description counts.
            if (i != m_selected)
                selectVoice(i);
            return;
        }
    }
}

bool SpeechSession::isPreferredVoice(const SpeechVoice& voice)
{
    return voice.description == kPreferredVoice || voice.language == QLatin1String("cmn");
}

void SpeechSession::choosePreferredVoice()
{
    // Each match is selected in turn, so with two Mandarin voices voiceSelected fires twice and
    // the later one stays chosen.
    for (int i = 0; i < m_voices.size(); ++i)
        if (isPreferredVoice(m_voices.at(i)))
            selectVoice(i);
}

bool SpeechSession::setAudioOutput(int index)
{
    return m_voice && m_voice->setAudioOutput(index, nullptr);
}

bool SpeechSession::setAudioFormat(int type)
{
    return m_voice && m_voice->setAudioFormat(type, nullptr);
}

void SpeechSession::setRate(int rate)
{
    keepRate(rate);
    // The kept value changes even without an engine, so it reaches the next engine started with
    // Kept.
    if (m_voice)
        m_voice->setRate(rate);
}

void SpeechSession::keepRate(int rate)
{
    // An equal value returns early so that rateChanged is not repeated; keepVolume works the same
    // way.
    if (rate == m_rate)
        return;
    m_rate = rate;
    emit rateChanged(rate);
}

void SpeechSession::setVolume(int volume)
{
    keepVolume(volume);
    if (m_voice)
        m_voice->setVolume(volume);
}

void SpeechSession::keepVolume(int volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged(volume);
}

void SpeechSession::setSpeakFlags(qint32 flags)
{
    m_speakFlags = flags;
    emit speakFlagsChanged(flags);
}

void SpeechSession::setSpeakState(bool speaking, bool paused)
{
    m_speaking = speaking;
    m_paused = paused;
    emit speakStateChanged(speaking, paused);
}

bool SpeechSession::speak(const QString& text)
{
    // A refused text (stream number 0) clears the speaking flag but leaves the paused flag as it
    // was; a text that is taken clears paused as well.
    if (!m_voice || m_voice->speak(text, m_speakFlags, nullptr) == 0) {
        setSpeakState(false, m_paused);
        return false;
    }
    setSpeakState(true, false);
    return true;
}

void SpeechSession::resume()
{
    if (!m_voice)
        return;
    m_voice->resume();
    setSpeakState(true, false);
}

bool SpeechSession::stop()
{
    // Stopping sends an empty text with only SpeakPurgeBeforeSpeak. If the engine refuses, the
    // speaking state is left unchanged.
    if (!m_voice || m_voice->speak(QString(), SpeakPurgeBeforeSpeak, nullptr) == 0)
        return false;
    setSpeakState(false, false);
    return true;
}

QString SpeechSession::startFailureText(const QString& description)
{
    const QString crlf = QStringLiteral("\r\n");
    // The description stands alone between blank lines, and every line ends in CR LF.
    return QStringLiteral("Error in initialization: ") + crlf + crlf + description + crlf + crlf
           + QStringLiteral("Shutting down.");
}

} // namespace platform
