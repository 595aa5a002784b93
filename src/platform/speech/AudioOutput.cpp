/*
 * SilentAudioOutput's clock advances with elapsed wall time between calls to playedUSecs, stands
 * still while suspended, and never passes the time written so far.
 */
#include "platform/speech/AudioOutput.h"

namespace platform::speech {

bool SilentAudioOutput::start(const PcmFormat& format)
{
    m_format = format;
    m_played = 0;
    m_writtenBytes = 0;
    m_suspended = false;
    m_clock.start();
    m_lastTick = 0;
    return true;
}

void SilentAudioOutput::write(const QByteArray& pcm)
{
    m_writtenBytes += pcm.size();
}

qint64 SilentAudioOutput::playedUSecs()
{
    if (!m_clock.isValid())
        return 0;
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    // Time since the last tick is added only when not suspended, and the tick is moved on in
    // either case so suspended time is never counted later.
    if (!m_suspended)
        m_played = qMin(m_played + (now - m_lastTick), writtenUSecs());
    m_lastTick = now;
    return m_played;
}

qint64 SilentAudioOutput::writtenUSecs() const
{
    return m_format.usecsForBytes(m_writtenBytes);
}

void SilentAudioOutput::suspend()
{
    // Brings the clock up to now under the old state before switching.
    playedUSecs();
    m_suspended = true;
}

void SilentAudioOutput::resume()
{
    playedUSecs();
    m_suspended = false;
}

void SilentAudioOutput::stop()
{
    m_clock.invalidate();
    m_played = 0;
    m_writtenBytes = 0;
}

} // namespace platform::speech
