#pragma once

#include "platform/SpeechEngine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// One voice with its rules, whatever shows it: the voice made from the
// factory, its installed voices and the one chosen, rate, volume, speak
// flags, the speaking state, speak and stop, and the voice's events. A
// window's speech panel shows and sets a session; a window without a panel
// (the auto translator) keeps one of its own.
namespace platform {

class SpeechSession : public QObject {
    Q_OBJECT
public:
    // Speak flags after start: asynchronous, purge before speaking, text as markup.
    static constexpr qint32 kStartFlags = SpeakAsync | SpeakPurgeBeforeSpeak | SpeakIsXml;

    // At start the kept rate and volume go to the voice, or the voice's own are kept.
    enum class StartLevels { Kept, Voice };

    explicit SpeechSession(SpeechEngineFactory factory, QObject* parent = nullptr);
    ~SpeechSession() override;

    // Makes the voice and takes its installed voices; the speak flags become
    // kStartFlags and the session stops speaking either way. False, with the
    // reason, when the voice cannot be made or started; there is then no voice.
    bool start(QString* error, StartLevels levels = StartLevels::Kept);
    // Lets the voice go.
    void release();
    SpeechEngine* voice() const { return m_voice.get(); }
    // Whether the voice has a sound device to speak on.
    bool hasAudioOutput() const;

    // The installed voices as the voice gave them at start.
    const QList<SpeechVoice>& voices() const { return m_voices; }
    // The voice chosen in the list; -1 before any.
    int selectedVoice() const { return m_selected; }
    // Makes the installed voice at `index` the voice.
    void selectVoice(int index);
    // Selects the first installed voice that equals the description exactly
    // (case counts); none, or the one already chosen: no change.
    void selectVoice(const QString& description);
    // Whether an installed voice is the one the program prefers at start:
    // the Mandarin voice, which stands for "Microsoft Simplified Chinese".
    static bool isPreferredVoice(const SpeechVoice& voice);
    // Makes the preferred voice the voice; the last match wins, none keeps the voice there is.
    void choosePreferredVoice();

    // The sound device and the audio format type (4 to 39); false when the voice refuses.
    bool setAudioOutput(int index);
    bool setAudioFormat(int type);

    // Rate -10 to 10 and volume 0 to 100. setRate/setVolume are the user's
    // choice and reach the voice at once; keepRate/keepVolume are stored
    // values, which reach the voice only at its start.
    int rate() const { return m_rate; }
    void setRate(int rate);
    void keepRate(int rate);
    int volume() const { return m_volume; }
    void setVolume(int volume);
    void keepVolume(int volume);

    qint32 speakFlags() const { return m_speakFlags; }
    void setSpeakFlags(qint32 flags);

    bool isSpeaking() const { return m_speaking; } // Speaking
    bool isPaused() const { return m_paused; }     // Paused
    void setSpeakState(bool speaking, bool paused);

    // Says a text with the session's flags; a failure, or no voice, leaves
    // it not speaking. True when the voice took the text.
    bool speak(const QString& text);
    // Goes on with what was paused.
    void resume();
    // Stops what is being spoken; false when the voice refused (or there is none).
    bool stop();

    // The box a window shows when its voice cannot be started, before the program ends.
    static QString startFailureTitle() { return QStringLiteral("ZIVEve"); }
    static QString startFailureText(const QString& description);

signals:
    void voiceSelected(int index);
    void rateChanged(int rate);
    void volumeChanged(int volume);
    void speakFlagsChanged(qint32 flags);
    void speakStateChanged(bool speaking, bool paused);
    // The voice's events, after the session has kept its speaking state.
    void streamStarted(int stream);
    void streamEnded(int stream);
    void word(int stream, int position, int length);
    void voiceChanged(int stream, const QString& description);

private:
    SpeechEngineFactory m_factory;
    std::unique_ptr<SpeechEngine> m_voice;
    QList<SpeechVoice> m_voices;
    int m_selected = -1;
    int m_rate = 0;
    int m_volume = 100;
    qint32 m_speakFlags = 0;
    bool m_speaking = false;
    bool m_paused = false;
};

} // namespace platform
