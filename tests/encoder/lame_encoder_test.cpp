// One real conversion through libsonvelt.so and liblame_enc.so as they stand
// in the program folder: the frames, their format and the sound they carry.

#include "WaveFile.h"
#include "encoder/BeEncoder.h"
#include "encoder/Sonvelt.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kFrameSamples = 1152;

// Strength of one frequency in a signal (Goertzel).
double power(const std::vector<short>& s, double hz)
{
    const double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w);
    double a = 0, b = 0;
    for (short x : s) {
        const double n = x + c * a - b;
        b = a;
        a = n;
    }
    return a * a + b * b - c * a * b;
}

TEST(RealEncoder, SineWaveBecomes128kbitStereoFramesOfTheSameLength)
{
    char pattern[] = "/tmp/velmora-mp3-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;

    // 2.5 s: 440 Hz on the left, 1,000 Hz on the right.
    const int frames = kRate * 5 / 2;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        wavefile::put16(data, uint16_t(int16_t(12000 * std::sin(2 * M_PI * 440 * i / kRate))));
        wavefile::put16(data, uint16_t(int16_t(12000 * std::sin(2 * M_PI * 1000 * i / kRate))));
    }
    wavefile::write(dir / "tone.wav", data);

    void* lib = dlopen(VELMORA_SONVELT_FILE, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto setEncoder = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib, "SetEncoder"));
    auto encodeMp3 = reinterpret_cast<int32_t (*)(const char*, ProgressCallback*)>(dlsym(lib, "EncodeMp3"));
    ASSERT_TRUE(setEncoder && encodeMp3);
    setEncoder(0);
    EXPECT_EQ(encodeMp3((dir / "tone.wav").c_str(), nullptr), SONVELT_DONE);
    const std::string mp3 = wavefile::readAll(dir / "tone.mp3");
    fs::remove_all(dir);

    // Frames follow one another from the first byte to the last: no tag
    // before, between or after them.
    size_t pos = 0;
    int count = 0;
    while (pos + 4 <= mp3.size()) {
        const auto* h = reinterpret_cast<const unsigned char*>(mp3.data() + pos);
        ASSERT_EQ(h[0], 0xFF) << "no frame at " << pos;
        // MPEG-1 Layer III without CRC; 128 kbit/s, 44.1 kHz, private bit 0;
        // stereo, no copyright, copy, no emphasis.
        ASSERT_EQ(h[1], 0xFB) << "at " << pos;
        ASSERT_EQ(h[2] & 0xFD, 0x90) << "at " << pos;
        ASSERT_EQ(h[3], 0x00) << "at " << pos;
        if (count == 0) {
            // An information frame would carry its tag right after the side information.
            EXPECT_NE(mp3.compare(36, 4, "Info"), 0);
            EXPECT_NE(mp3.compare(36, 4, "Xing"), 0);
        }
        pos += 144 * 128000 / kRate + ((h[2] >> 1) & 1);
        ++count;
    }
    EXPECT_EQ(pos, mp3.size());

    hip_t hip = hip_decode_init();
    std::vector<short> left(size_t(count + 2) * kFrameSamples), right(left.size());
    // The decoder may hold the first frames back until it has seen more.
    std::string input = mp3;
    int decoded = 0;
    for (size_t len = input.size(); decoded < int(left.size()); len = 0) {
        const int n = hip_decode(hip, reinterpret_cast<unsigned char*>(input.data()), len, left.data() + decoded,
                                 right.data() + decoded);
        if (n <= 0 && len == 0)
            break;
        decoded += std::max(n, 0);
    }
    hip_decode_exit(hip);
    ASSERT_GT(decoded, 0);
    left.resize(size_t(decoded));
    right.resize(size_t(decoded));
    // The encoder's fixed start delay and the padding of the last frame.
    EXPECT_LE(std::abs(decoded - frames - 576 - 529), kFrameSamples);

    EXPECT_GT(power(left, 440), 100 * power(left, 1000));
    EXPECT_GT(power(right, 1000), 100 * power(right, 440));
}

// The encoder library on its own: what it refuses instead of misbehaving.
TEST(RealEncoder, EncoderLibraryRefusesWhatItCannotDo)
{
    const std::string file = fs::path(VELMORA_SONVELT_FILE).parent_path() / "liblame_enc.so";
    void* lib = dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto init = reinterpret_cast<BeInitStreamFn>(dlsym(lib, BE_INIT_STREAM_NAME));
    auto encode = reinterpret_cast<BeEncodeChunkFn>(dlsym(lib, BE_ENCODE_CHUNK_NAME));
    auto deinit = reinterpret_cast<BeDeinitStreamFn>(dlsym(lib, BE_DEINIT_STREAM_NAME));
    auto closeStream = reinterpret_cast<BeCloseStreamFn>(dlsym(lib, BE_CLOSE_STREAM_NAME));
    ASSERT_TRUE(init && encode && deinit && closeStream);

    BeConfig config{};
    config.kind = BE_CONFIG_MP3;
    config.mp3 = {44100, BE_MP3_MODE_STEREO, 128, 0, 0, 0, 0};
    uint32_t samples = 0, bufferSize = 0, produced = 0;
    BeStream stream = 0;
    BeConfig wrongKind = config;
    wrongKind.kind = 7;
    EXPECT_NE(init(&wrongKind, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    BeConfig wrongMode = config;
    wrongMode.mp3.mode = 9;
    EXPECT_NE(init(&wrongMode, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);

    ASSERT_EQ(init(&config, &samples, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(samples, 2304u);
    std::vector<int16_t> pcm(samples + 2, 0);
    std::vector<uint8_t> out(bufferSize);
    EXPECT_EQ(encode(stream, samples + 2, pcm.data(), out.data(), &produced), BE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(encode(stream + 1, samples, pcm.data(), out.data(), &produced), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(encode(stream, 1, pcm.data(), out.data(), &produced), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(deinit(stream, out.data(), &produced), BE_ERR_SUCCESSFUL);
    EXPECT_LE(produced, bufferSize);
    EXPECT_EQ(closeStream(stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(closeStream(stream), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(deinit(stream, out.data(), &produced), BE_ERR_INVALID_HANDLE);
    dlclose(lib);
}

} // namespace
