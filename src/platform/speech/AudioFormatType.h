#pragma once

#include <QAudioFormat>
#include <optional>

// The numbered audio formats a voice can be asked to produce: types 4 to 39,
// nine sample rates from 8 kHz to 48 kHz, each as 8-bit mono, 8-bit stereo,
// 16-bit mono and 16-bit stereo.
namespace platform::speech {

struct PcmFormat {
    int sampleRate = 22050;
    int bits = 16;    // 8 (unsigned) or 16 (signed, little-endian)
    int channels = 1; // 1 or 2

    int bytesPerFrame() const { return bits / 8 * channels; }
    qint64 usecsForBytes(qint64 bytes) const;
    bool operator==(const PcmFormat&) const = default;
};

constexpr int kFirstAudioFormatType = 4;
constexpr int kLastAudioFormatType = 39;

std::optional<PcmFormat> pcmFormatForType(int type);
QAudioFormat toAudioFormat(const PcmFormat& format);

} // namespace platform::speech
