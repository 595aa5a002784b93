#pragma once

#include "platform/speech/AudioOutput.h"

#include <QAudioDevice>
#include <QList>
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QTimer;

// Plays the utterances of one voice in turn on its own thread and reports
// start of stream, words and end of stream when they are heard. Keeping time
// off the GUI thread lets a caller poll the running state in a loop that
// handles no events.
namespace platform::speech {

class Utterance;
struct WordMark;

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>(const QAudioDevice& device)>;

class SpeechPlayer : public QObject {
    Q_OBJECT
public:
    explicit SpeechPlayer(AudioOutputFactory factory);
    ~SpeechPlayer() override;

    // Number of utterances queued or playing; read from any thread.
    int activeCount() const { return m_active.load(); }
    // Called on the caller's thread just before enqueue() is posted.
    void reserve() { ++m_active; }

public slots:
    void enqueue(std::shared_ptr<platform::speech::Utterance> utterance);
    void purge();
    void pause();
    void resume();
    void setDevice(const QAudioDevice& device);
    // Sound or words have arrived for an utterance.
    void wake();

signals:
    void startStream(int stream);
    void endStream(int stream);
    void word(int stream, int position, int length);
    void voiceChange(int stream, const QString& description);

private:
    void tick();
    void finish(Utterance& utterance, bool started);
    AudioOutput* output();

    AudioOutputFactory m_factory;
    QAudioDevice m_device;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<AudioOutput> m_silent; // when the device fails
    AudioOutput* m_current = nullptr;
    std::deque<std::shared_ptr<Utterance>> m_queue;
    QList<WordMark> m_pendingWords;
    bool m_started = false;
    bool m_synthDone = false;
    bool m_paused = false;
    bool m_outputStale = false;
    QString m_lastVoice;
    QTimer* m_timer = nullptr;
    std::atomic<int> m_active{0};
};

} // namespace platform::speech
