// The reading of the wave header.

#include "WaveFile.h"
#include "encoder/WaveLayout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class WaveLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velmora-wave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the bytes to x.wav, truncating any earlier case, and reads its layout through an open
    // descriptor and the byte count.
    encoder::WaveLayout layoutOf(const std::string& bytes)
    {
        const fs::path p = m_dir / "x.wav";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        const int fd = open(p.c_str(), O_RDONLY);
        const auto layout = encoder::readWaveLayout(fd, bytes.size());
        close(fd);
        return layout;
    }

    fs::path m_dir;
};

// A RIFF chunk: four-byte id, 32-bit body length, the body, and a zero pad byte after an odd body,
// which the length does not count.
std::string chunk(const char* id, const std::string& body)
{
    std::string s = id;
    wavefile::put32(s, uint32_t(body.size()));
    s += body;
    if (body.size() % 2)
        s += '\0';
    return s;
}

// Format body for 2-channel, 44,100 Hz, 16-bit sound, 16 bytes long; with tag 0xFFFE it grows to
// 40 bytes, the sub-format tag being the two bytes after the channel mask 3.
std::string fmtBody(uint16_t tag, uint16_t extensibleSubformat = 0)
{
    std::string f;
    wavefile::put16(f, tag);
    wavefile::put16(f, 2);
    wavefile::put32(f, 44100);
    wavefile::put32(f, 44100 * 4);
    wavefile::put16(f, 4);
    wavefile::put16(f, 16);
    if (tag == 0xFFFE) {
        wavefile::put16(f, 22);
        wavefile::put16(f, 16);
        wavefile::put32(f, 3);
        wavefile::put16(f, extensibleSubformat);
        f += std::string(14, '\x01');
    }
    return f;
}

std::string riff(const std::string& chunks)
{
    std::string s = "RIFF";
    wavefile::put32(s, uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

TEST_F(WaveLayoutTest, FindsTheSoundAmongOtherChunks)
{
    using encoder::WaveProblem;
    struct Case {
        const char* name;
        std::string bytes;
        WaveProblem problem;
        uint64_t offset, length;
    };
    const std::string data = std::string(100, 'd');
    const std::string junkThenData = chunk("junk", "abc") + chunk("data", data);
    std::string lying = chunk("fmt ", fmtBody(1)) + "data";
    wavefile::put32(lying, 1000);
    lying += data;
    std::string huge = chunk("fmt ", fmtBody(1)) + "big ";
    wavefile::put32(huge, 0xFFFFFFF0u);
    huge += data;
    // Offsets follow the chunk sizes after the 12-byte RIFF header: plain is 12 + 24 + 8 = 44; a
    // LIST chunk of 8 + 3 + 1 pad adds 12 for 56; junk then data gives 12 + 12 + 8 = 32; a 48-byte
    // extensible format chunk gives 68. A declared length of 1000 is cut to the 100 bytes present,
    // while a chunk claiming 0xFFFFFFF0 bytes leaves no data chunk to find.
    const std::vector<Case> cases = {
        {"plain", riff(chunk("fmt ", fmtBody(1)) + chunk("data", data)), WaveProblem::None, 44, 100},
        {"odd chunk first", riff(chunk("LIST", "odd") + chunk("fmt ", fmtBody(1)) + chunk("data", data)),
         WaveProblem::None, 56, 100},
        {"data before format", riff(junkThenData + chunk("fmt ", fmtBody(1))), WaveProblem::None, 32, 100},
        {"extensible PCM", riff(chunk("fmt ", fmtBody(0xFFFE, 1)) + chunk("data", data)), WaveProblem::None, 68, 100},
        {"extensible float", riff(chunk("fmt ", fmtBody(0xFFFE, 3)) + chunk("data", data)), WaveProblem::NotEncodable,
         68, 100},
        {"length beyond the file", riff(lying), WaveProblem::None, 44, 100},
        {"chunk reaching past the end", riff(huge), WaveProblem::NoData, 0, 0},
        {"format too short", riff(chunk("fmt ", "abcd") + chunk("data", data)), WaveProblem::NoFormat, 0, 0},
        {"RIFF but not WAVE", std::string("RIFF\4\0\0\0AVI ", 12) + chunk("data", data), WaveProblem::NotRiffWave, 0,
         0},
    };
    for (const Case& c : cases) {
        const auto layout = layoutOf(c.bytes);
        EXPECT_EQ(layout.problem, c.problem) << c.name;
        // Offset and length are checked only when the data chunk was found, which NotEncodable
        // still does.
        if (c.problem == WaveProblem::None || c.problem == WaveProblem::NotEncodable) {
            EXPECT_EQ(layout.dataOffset, c.offset) << c.name;
            EXPECT_EQ(layout.dataLength, c.length) << c.name;
        }
    }
}

} // namespace
