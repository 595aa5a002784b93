/*
 * Sends a stream's sound to a QAudioSink. When the device cannot take the stream's format, start
 * picks the device's preferred format as 16-bit, and each write converts the sound through
 * decodeToMono16 and a PcmConverter before queueing it in m_pending. pump hands whole frames from
 * m_pending to the sink as it has room; write pumps once and callers pump again while the stream
 * plays. playedUSecs estimates heard time from the sink's counters and falls back on wall time
 * when the device makes no progress for a second. start calls stop first, so a new stream always
 * begins from zeroed counters.
 */
#include "platform/speech/DeviceAudioOutput.h"

#include <QAudioSink>

namespace platform::speech {

namespace {

// Only one- or two-channel unsigned 8-bit or signed 16-bit formats fit PcmFormat.
std::optional<PcmFormat> fromAudioFormat(const QAudioFormat& f)
{
    if (!f.isValid() || f.channelCount() < 1 || f.channelCount() > 2)
        return std::nullopt;
    if (f.sampleFormat() != QAudioFormat::UInt8 && f.sampleFormat() != QAudioFormat::Int16)
        return std::nullopt;
    return PcmFormat{f.sampleRate(), f.sampleFormat() == QAudioFormat::UInt8 ? 8 : 16, f.channelCount()};
}

} // namespace

DeviceAudioOutput::DeviceAudioOutput(const QAudioDevice& device) : m_device(device) {}

DeviceAudioOutput::~DeviceAudioOutput()
{
    stop();
}

bool DeviceAudioOutput::start(const PcmFormat& format)
{
    stop();
    m_format = format;
    m_deviceFormat = format;
    m_toDevice.reset();
    QAudioFormat qf = toAudioFormat(format);
    if (!m_device.isFormatSupported(qf)) {
        // Keep the chosen format for the stream; only the device gets its own.
        QAudioFormat preferred = m_device.preferredFormat();
        // Forcing 16-bit and one or two channels makes the device format one PcmFormat can
        // describe.
        preferred.setSampleFormat(QAudioFormat::Int16);
        preferred.setChannelCount(qBound(1, preferred.channelCount(), 2));
        const auto devFormat = fromAudioFormat(preferred);
        if (!devFormat || !m_device.isFormatSupported(preferred))
            return false;
        m_deviceFormat = *devFormat;
        // The converter takes mono 16-bit sound at the stream's rate, which is why write decodes
        // to mono first.
        m_toDevice.emplace(format.sampleRate, m_deviceFormat);
        qf = preferred;
    }
    m_sink = std::make_unique<QAudioSink>(m_device, qf);
    m_io = m_sink->start();
    // A sink that fails to start leaves the output closed and start returns false.
    if (!m_io || m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        m_io = nullptr;
        return false;
    }
    m_suspended = false;
    m_sinceProgress.start();
    m_lastWall = 0;
    return true;
}

void DeviceAudioOutput::write(const QByteArray& pcm)
{
    // When all written sound has been played, the wait before this write is not counted as a
    // stall.
    if (m_lastPlayed >= writtenUSecs()) {
        // Caught up: waiting for sound is not a stalled device.
        m_sinceProgress.restart();
        m_lastWall = 0;
    }
    m_writtenBytes += pcm.size();
    if (m_toDevice) {
        const QByteArray mono = decodeToMono16(pcm, m_format);
        // The sample count is half the byte count of the mono 16-bit data.
        m_pending += m_toDevice->convert(reinterpret_cast<const qint16*>(mono.constData()), mono.size() / 2);
    } else {
        m_pending += pcm;
    }
    pump();
}

void DeviceAudioOutput::pump()
{
    if (!m_io || !m_sink || m_pending.isEmpty())
        return;
    const int frame = m_deviceFormat.bytesPerFrame();
    qint64 room = m_sink->bytesFree();
    // Room is cut to whole device frames: with 4-byte frames, 4098 free bytes allow 4096.
    room -= room % frame;
    if (room <= 0)
        return;
    const qint64 n = m_io->write(m_pending.constData(), qMin<qint64>(room, m_pending.size()));
    // A partial write leaves the rest queued for the next pump.
    if (n > 0)
        m_pending.remove(0, n);
}

qint64 DeviceAudioOutput::playedUSecs()
{
    if (!m_sink)
        return m_lastPlayed;
    const qint64 written = writtenUSecs();
    // Any error but an underrun reports all written sound as played.
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        // A device that fails mid-stream must not hold the stream up forever.
        m_lastPlayed = written;
        return m_lastPlayed;
    }
    const qint64 wall = m_sinceProgress.nsecsElapsed() / 1000;
    const qint64 buffered = m_deviceFormat.usecsForBytes(m_sink->bufferSize() - m_sink->bytesFree());
    // Processed time minus what still sits in the sink's buffer, clamped between 0 and the written
    // time.
    qint64 played = qBound<qint64>(0, m_sink->processedUSecs() - buffered, written);
    // Nothing queued and an idle sink means everything written has been heard.
    if (m_pending.isEmpty() && m_sink->state() == QAudio::IdleState)
        played = written;
    if (played > m_lastPlayed) {
        m_lastPlayed = played;
        m_sinceProgress.restart();
        m_lastWall = 0;
    } else if (!m_suspended && m_lastPlayed < written && wall > 1000000) {
        m_lastPlayed = qMin(written, m_lastPlayed + (wall - qMax<qint64>(m_lastWall, 1000000)));
        m_lastWall = wall;
    }
    return m_lastPlayed;
}

qint64 DeviceAudioOutput::writtenUSecs() const
{
    return m_format.usecsForBytes(m_writtenBytes);
}

void DeviceAudioOutput::suspend()
{
    m_suspended = true;
    if (m_sink)
        m_sink->suspend();
}

void DeviceAudioOutput::resume()
{
    m_suspended = false;
    // Restarting the stall timer keeps the paused time from being taken as a stalled device.
    m_sinceProgress.restart();
    m_lastWall = 0;
    if (m_sink)
        m_sink->resume();
}

void DeviceAudioOutput::stop()
{
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_io = nullptr;
    m_pending.clear();
    m_writtenBytes = 0;
    // Played and written time both restart at zero, and the destructor uses this same path to
    // release the sink.
    m_lastPlayed = 0;
}

} // namespace platform::speech
