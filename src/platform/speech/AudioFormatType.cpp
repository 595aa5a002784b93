/*
 * Maps the numbered audio format types to sample rate, sample size and channel count, converts
 * those to a QAudioFormat, and turns byte counts into playing time.
 */
#include "platform/speech/AudioFormatType.h"

#include <array>

namespace platform::speech {

qint64 PcmFormat::usecsForBytes(qint64 bytes) const
{
    // Partial frames are dropped: at 22050 Hz, 16-bit mono, 44100 bytes are 22050 frames, 1000000
    // µs.
    const qint64 frames = bytes / bytesPerFrame();
    return frames * 1000000 / sampleRate;
}

std::optional<PcmFormat> pcmFormatForType(int type)
{
    static constexpr std::array<int, 9> rates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (type < kFirstAudioFormatType || type > kLastAudioFormatType)
        return std::nullopt;
    // Type 23 gives n = 19: rates[4] = 22050 Hz, and form 3 means 16-bit stereo.
    const int n = type - kFirstAudioFormatType;
    const int form = n % 4;
    PcmFormat f;
    f.sampleRate = rates[n / 4];
    f.bits = form < 2 ? 8 : 16;
    f.channels = form % 2 == 0 ? 1 : 2;
    return f;
}

QAudioFormat toAudioFormat(const PcmFormat& format)
{
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(format.channels);
    f.setSampleFormat(format.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

} // namespace platform::speech
