#pragma once

#include "platform/speech/AudioFormatType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// One spoken text on its way from the synthesiser to the sound output: the
// synthesiser thread appends sound and word marks, the player thread takes
// them, and a caller that speaks synchronously waits for the end.
namespace platform::speech {

struct WordMark {
    qint64 usecs = 0; // from the start of the stream
    int position = 0; // UTF-16 index into the spoken text
    int length = 0;
};

class Utterance {
public:
    // Set before the utterance is shared, then only read.
    int stream = 0;
    QString text;
    int flags = 0;
    QString voiceId;
    QString voiceDescription;
    int rate = 0;
    int volume = 100;
    PcmFormat format;

    std::atomic<bool> cancelled{false};

    // Told from the synthesiser thread whenever sound or words arrive, so the
    // player need not wait for its next tick.
    std::function<void()> onArrival;

    // Synthesiser side.
    void addSound(QByteArray pcm, QList<WordMark> words);
    void finishSynthesis(bool ok);

    // Player side: moves out what has arrived since the last call.
    struct Batch {
        QList<QByteArray> sound;
        QList<WordMark> words;
        bool synthesisDone = false;
    };
    Batch take();

    // End of the stream, heard or cut off.
    void markFinished();
    bool isFinished() const;
    void waitFinished();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCv;
    QList<QByteArray> m_sound;
    QList<WordMark> m_words;
    bool m_synthesisDone = false;
    bool m_finished = false;
};

} // namespace platform::speech
