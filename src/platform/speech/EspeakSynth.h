#pragma once

#include "platform/SpeechEngine.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The one espeak-ng synthesiser of the process. espeak-ng keeps global state,
// so every voice of the program hands its texts to this one worker thread,
// which synthesises them in turn into their utterances.
namespace platform::speech {

class Utterance;

class EspeakSynth {
public:
    static EspeakSynth& instance();
    ~EspeakSynth();

    // Loads espeak-ng once; later calls return the first result.
    bool initialize(QString* error);
    QList<SpeechVoice> voices() const;
    int sampleRate() const { return m_sampleRate; }

    void submit(std::shared_ptr<Utterance> utterance);

private:
    EspeakSynth() = default;
    void run();
    void synthesize(Utterance& utterance);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Utterance>> m_queue;
    std::shared_ptr<Utterance> m_inProgress;
    bool m_stopping = false;
    std::thread m_worker;

    bool m_initTried = false;
    bool m_initOk = false;
    QString m_initError;
    int m_sampleRate = 22050;
    QList<SpeechVoice> m_voices;
};

// The words-per-minute rate for a rate from -10 to 10 (each step a tenth of a
// threefold change, as the rate scale of the design works).
int espeakRateForRate(int rate);

} // namespace platform::speech
