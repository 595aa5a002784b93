/*
 * Keeps the sound given to a silent output in a Shared block that the test and every output built
 * on it reach under one mutex: start stores the format and counts a stream, and write appends the
 * bytes before passing them on.
 */
#pragma once

#include "platform/speech/AudioOutput.h"

#include <QElapsedTimer>
#include <mutex>

namespace testsupport {

// A silent output that keeps what it was given, for checking the sound.
class RecordingAudioOutput : public platform::speech::SilentAudioOutput {
public:
    struct Shared {
        std::mutex mutex;
        QByteArray sound;
        platform::speech::PcmFormat format;
        int streams = 0;
        qint64 firstWriteNs = -1; // on `clock`, set by whoever watches latency
        QElapsedTimer clock;
    };

    explicit RecordingAudioOutput(Shared* shared) : m_shared(shared) {}

    bool start(const platform::speech::PcmFormat& format) override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->format = format;
        ++m_shared->streams;
        return SilentAudioOutput::start(format);
    }
    void write(const QByteArray& pcm) override
    {
        {
            std::lock_guard lock(m_shared->mutex);
            // Set once, by the first non-empty write after the test has started `clock`; until
            // then it stays -1.
            if (m_shared->firstWriteNs < 0 && m_shared->clock.isValid() && !pcm.isEmpty())
                m_shared->firstWriteNs = m_shared->clock.nsecsElapsed();
            m_shared->sound += pcm;
        }
        SilentAudioOutput::write(pcm);
    }

private:
    Shared* m_shared;
};

} // namespace testsupport
