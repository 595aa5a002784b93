#pragma once

#include "platform/speech/AudioOutput.h"
#include "platform/speech/PcmConverter.h"

#include <QAudioDevice>
#include <memory>
#include <optional>

class QAudioSink;
class QIODevice;

// Plays through a sound device with QAudioSink, pushing sound as the device
// takes it. A format the device cannot take is converted to the device's own.
namespace platform::speech {

class DeviceAudioOutput : public AudioOutput {
public:
    explicit DeviceAudioOutput(const QAudioDevice& device);
    ~DeviceAudioOutput() override;

    bool start(const PcmFormat& format) override;
    void write(const QByteArray& pcm) override;
    void pump() override;
    qint64 playedUSecs() override;
    qint64 writtenUSecs() const override;
    void suspend() override;
    void resume() override;
    void stop() override;

private:
    QAudioDevice m_device;
    PcmFormat m_format;       // what the stream is written in
    PcmFormat m_deviceFormat; // what the sink plays
    std::optional<PcmConverter> m_toDevice;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr;
    QByteArray m_pending;
    qint64 m_writtenBytes = 0; // in m_format
    qint64 m_lastPlayed = 0;
    // A device that stops reporting progress must not hold the stream up:
    // after a second without progress the clock runs on real time.
    QElapsedTimer m_sinceProgress;
    qint64 m_lastWall = 0;
    bool m_suspended = false;
};

} // namespace platform::speech
