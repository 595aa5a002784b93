#pragma once

#include "platform/SpeechEngine.h"
#include "platform/speech/SpeechPlayer.h"

#include <QAudioDevice>
#include <QList>
#include <memory>
#include <mutex>

class QThread;

// A voice on espeak-ng. Texts are synthesised on the process's synthesiser
// thread, converted to the chosen audio format and played on this voice's
// player thread, through a sound device or, without one, a silent output
// that keeps real time. Events are re-sent on the thread that made the voice.
namespace platform::speech {

class Utterance;

class EspeakEngine : public SpeechEngine {
    Q_OBJECT
public:
    // The factory makes the output for a device (a null device: none); the
    // default plays through the device, or silently without one.
    explicit EspeakEngine(AudioOutputFactory outputFactory = {}, QObject* parent = nullptr);
    ~EspeakEngine() override;

    bool initialize(QString* error) override;

    QList<SpeechVoice> voices() const override { return m_voices; }
    int voiceIndex() const override { return m_voice; }
    bool setVoice(int index) override;

    QStringList audioOutputs() const override;
    bool setAudioOutput(int index, QString* error) override;

    int audioFormat() const override { return m_formatType; }
    bool setAudioFormat(int type, QString* error) override;

    int rate() const override { return m_rate; }
    void setRate(int rate) override;
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;

    int speak(const QString& text, int flags, QString* error = nullptr) override;
    void pause() override;
    void resume() override;
    bool isSpeaking() const override;

    static AudioOutputFactory defaultOutputFactory();

private:
    void purge();

    AudioOutputFactory m_outputFactory;
    QList<SpeechVoice> m_voices;
    QList<QAudioDevice> m_devices;
    int m_voice = -1;
    int m_formatType = 22; // 22 kHz 16-bit mono, the synthesiser's own
    int m_rate = 0;
    int m_volume = 100;
    int m_nextStream = 1;
    bool m_ready = false;
    QThread* m_thread = nullptr;
    SpeechPlayer* m_player = nullptr;
    QList<std::weak_ptr<Utterance>> m_live;
    // Lets the synthesiser thread reach the player only while it exists.
    struct PlayerHandle {
        std::mutex mutex;
        SpeechPlayer* player = nullptr;
    };
    std::shared_ptr<PlayerHandle> m_handle = std::make_shared<PlayerHandle>();
};

// The factory that the program gives its windows.
std::unique_ptr<SpeechEngine> createEspeakEngine();

} // namespace platform::speech
