#pragma once

#include <cstdint>

namespace encoder {

enum class WaveProblem {
    None,
    NotRiffWave,  // no "RIFF" ... "WAVE" at the start
    NoFormat,     // no usable "fmt " chunk
    NoData,       // no "data" chunk
    NotEncodable, // a format other than 16-bit stereo 44,100 Hz PCM
};

// Where the sound of a RIFF wave file lies and what its format says.
struct WaveLayout {
    uint16_t formatTag = 0; // 1 = PCM (also for the extensible form with a PCM subformat)
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0; // file offset of the first sample byte
    uint64_t dataLength = 0; // declared length, cut to what the file holds
    WaveProblem problem = WaveProblem::None;
};

// Reads the chunk structure of the open file fd (fileSize bytes long) with
// positioned reads; the file position is left alone. Sets problem when the
// file is not a wave file that the fixed MP3 configuration can take.
WaveLayout readWaveLayout(int fd, uint64_t fileSize);

} // namespace encoder
