#pragma once

#include "platform/speech/AudioFormatType.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

// Where synthesised sound goes. One stream at a time: start(), any number of
// write()s, then stop(). playedUSecs() is the clock that word events follow.
// Lives on the speech player's thread.
namespace platform::speech {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // False when this output cannot play the format now.
    virtual bool start(const PcmFormat& format) = 0;
    virtual void write(const QByteArray& pcm) = 0;
    // Moves buffered sound on to the device; called often while a stream plays.
    virtual void pump() {}
    // Time of the stream that has been heard so far.
    virtual qint64 playedUSecs() = 0;
    // Time of the stream written so far.
    virtual qint64 writtenUSecs() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

// Plays nothing but keeps a real-time clock, as a sound card would: time
// passes only while there is written sound left to play.
class SilentAudioOutput : public AudioOutput {
public:
    bool start(const PcmFormat& format) override;
    void write(const QByteArray& pcm) override;
    qint64 playedUSecs() override;
    qint64 writtenUSecs() const override;
    void suspend() override;
    void resume() override;
    void stop() override;

protected:
    PcmFormat m_format;

private:
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_played = 0;
    qint64 m_writtenBytes = 0;
    bool m_suspended = false;
};

} // namespace platform::speech
