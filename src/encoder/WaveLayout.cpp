/*
 * Locates the format and sound data of a RIFF wave file by walking its chunk list with positioned
 * reads, then decides whether the format is 16-bit stereo 44,100 Hz PCM. The walk ends once both a
 * "fmt " and a "data" chunk are found, at the end of the file, after kMaxChunks chunks, or when a
 * header read fails. Later duplicates of either chunk are skipped.
 */
#include "encoder/WaveLayout.h"

#include "encoder/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace encoder {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A real header has a handful of chunks; a file of countless tiny chunks is
// not worth scanning to the end.
constexpr int kMaxChunks = 4096;

uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
           | static_cast<uint32_t>(p[3]) << 24;
}

bool parseFormat(const unsigned char* f, uint32_t size, WaveLayout& out)
{
    // Sixteen bytes hold the basic fields; anything shorter would leave blockAlign or
    // bitsPerSample unread.
    if (size < 16)
        return false;
    out.formatTag = le16(f);
    out.channels = le16(f + 2);
    out.sampleRate = le32(f + 4);
    out.blockAlign = le16(f + 12);
    out.bitsPerSample = le16(f + 14);
    if (out.formatTag == kFormatExtensible) {
        // The subformat GUID starts with the plain format tag.
        if (size < 40 || le16(f + 16) < 22)
            return false;
        out.formatTag = le16(f + 24);
    }
    return true;
}

} // namespace

WaveLayout readWaveLayout(int fd, uint64_t fileSize)
{
    WaveLayout out;
    unsigned char riff[12];
    if (fileSize < 12 || !readFully(fd, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        out.problem = WaveProblem::NotRiffWave;
        return out;
    }

    bool haveFormat = false;
    bool haveData = false;
    uint64_t offset = 12;
    for (int i = 0; i < kMaxChunks && offset + 8 <= fileSize && !(haveFormat && haveData); ++i) {
        unsigned char head[8];
        if (!readFully(fd, offset, head, sizeof head))
            break;
        const uint32_t size = le32(head + 4);
        const uint64_t body = offset + 8;
        if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
            unsigned char fmt[40] = {};
            // At most 40 bytes are read; the extra bytes of a larger chunk are skipped by the
            // offset step below.
            const uint32_t want = std::min<uint32_t>(size, sizeof fmt);
            if (body + want > fileSize || !readFully(fd, body, fmt, want) || !parseFormat(fmt, size, out)) {
                out.problem = WaveProblem::NoFormat;
                return out;
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && !haveData) {
            out.dataOffset = body;
            // Example: a declared 1,000,000 bytes starting at offset 44 in a 500,044-byte file
            // gives a length of 500,000.
            out.dataLength = std::min<uint64_t>(size, fileSize - body);
            haveData = true;
        }
        // Chunk bodies are padded to an even length, so a 7-byte body is followed by one pad byte
        // before the next header.
        offset = body + size + (size & 1u);
    }

    if (!haveFormat)
        out.problem = WaveProblem::NoFormat;
    else if (!haveData)
        out.problem = WaveProblem::NoData;
    else if (out.formatTag != kFormatPcm || out.channels != 2 || out.sampleRate != 44100 || out.bitsPerSample != 16
             || out.blockAlign != 4)
        out.problem = WaveProblem::NotEncodable;
    return out;
}

} // namespace encoder
