/*
 * Converts one wave file to MP3 through a given set of encoder functions, writing a hidden
 * temporary file in the output's folder that is renamed onto the output name only when everything
 * succeeded. Conversion owns what it acquires: the descriptors, the encoder stream and two heap
 * buffers. Its destructor calls release(false), so every early return in run or encodeAll frees
 * them and removes the partial file. run checks the input and picks the output, encodeAll feeds
 * the data chunk to the encoder piece by piece, and release(true) makes the result permanent.
 */
#include "encoder/Conversion.h"

#include "encoder/FileIo.h"
#include "encoder/OutputName.h"
#include "encoder/WaveLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace encoder {

namespace {

// The settings match the only format readWaveLayout accepts: 44,100 Hz stereo, here at a constant
// 128 kbit/s with no header flags set.
BeConfig fixedMp3Config()
{
    BeConfig config{};
    config.kind = BE_CONFIG_MP3;
    config.mp3.sampleRate = 44100;
    config.mp3.mode = BE_MP3_MODE_STEREO;
    config.mp3.bitRate = 128;
    config.mp3.privateFlag = 0;
    config.mp3.crc = 0;
    config.mp3.copyright = 0;
    config.mp3.original = 0;
    return config;
}

// A new file in the output's folder, so the output appears only when
// complete. A short name of its own, so a long output name still fits.
int createTemporaryBeside(const std::string& outputName, std::string& tempName)
{
    // 36 symbols; each random byte modulo 36 picks one, so every name gets eight random
    // characters.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const size_t slash = outputName.rfind('/');
    // The folder keeps its trailing slash, or is empty for a bare name, so the temporary file
    // lands in the output's directory.
    const std::string folder = slash == std::string::npos ? std::string() : outputName.substr(0, slash + 1);
    for (int attempt = 0; attempt < 64; ++attempt) {
        unsigned char random[8];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        tempName = folder + ".sonvelt-";
        for (unsigned char c : random)
            tempName += letters[c % (sizeof letters - 1)];
        tempName += ".part";
        // O_EXCL makes creation fail on an existing name, which is retried with new letters; any
        // other error ends the search at once.
        const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

class Conversion {
public:
    Conversion(ProgressCallback* progress, const EncoderFunctions& encoder) : m_progress(progress), m_be(encoder) {}
    ~Conversion() { release(false); }

    int32_t run(const char* wavePath);

private:
    int32_t encodeAll(const WaveLayout& wave);
    bool release(bool keepOutput);

    ProgressCallback* m_progress;
    EncoderFunctions m_be;
    int m_input = -1;
    int m_output = -1;
    std::string m_outputName;
    std::string m_tempName;
    bool m_streamOpen = false;
    BeStream m_stream = 0;
    uint32_t m_samplesPerChunk = 0;
    uint32_t m_outputBufferSize = 0;
    unsigned char* m_outputBuffer = nullptr;
    unsigned char* m_sampleBuffer = nullptr;
};

int32_t Conversion::run(const char* wavePath)
{
    m_input = open(wavePath, O_RDONLY | O_CLOEXEC);
    if (m_input < 0)
        return SONVELT_FAILED;
    struct stat in {};
    if (fstat(m_input, &in) != 0 || !S_ISREG(in.st_mode))
        return SONVELT_FAILED;
    const WaveLayout wave = readWaveLayout(m_input, static_cast<uint64_t>(in.st_size));
    if (wave.problem != WaveProblem::None)
        return SONVELT_FAILED;

    m_outputName = mp3OutputName(wavePath);
    // Empty means the path ends in '/'. For "a/song.mp3" the derived name equals the input, and
    // encoding onto it is refused.
    if (m_outputName.empty() || m_outputName == wavePath)
        return SONVELT_FAILED;
    // The output must never be the input under another name (a link).
    struct stat out {};
    // This is checked only when a file already stands under the output name; matching device and
    // inode catch hard and symbolic links to the input.
    if (stat(m_outputName.c_str(), &out) == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        return SONVELT_FAILED;
    m_output = createTemporaryBeside(m_outputName, m_tempName);
    if (m_output < 0)
        return SONVELT_FAILED;

    const int32_t result = encodeAll(wave);
    if (result != SONVELT_DONE)
        return result;
    return release(true) ? SONVELT_DONE : SONVELT_FAILED;
}

int32_t Conversion::encodeAll(const WaveLayout& wave)
{
    const BeConfig config = fixedMp3Config();
    if (m_be.initStream(&config, &m_samplesPerChunk, &m_outputBufferSize, &m_stream) != BE_ERR_SUCCESSFUL)
        return SONVELT_FAILED;
    // Set before the zero check so that release closes the stream on that path too.
    m_streamOpen = true;
    // An encoder that takes no samples would never get through the input.
    if (m_samplesPerChunk == 0)
        return SONVELT_FAILED;

    // Two bytes per sample: the LAME library's 2,304 samples per chunk make 4,608 bytes.
    const uint64_t chunkBytes = uint64_t{m_samplesPerChunk} * 2;
    // At least one byte is allocated, so a reported size of 0 still gives the encoder a buffer.
    m_outputBuffer = static_cast<unsigned char*>(std::malloc(std::max<uint32_t>(m_outputBufferSize, 1)));
    if (!m_outputBuffer)
        return SONVELT_FAILED;
    m_sampleBuffer = static_cast<unsigned char*>(std::malloc(chunkBytes));
    if (!m_sampleBuffer)
        return SONVELT_FAILED;

    const uint64_t length = wave.dataLength;
    uint64_t done = 0;
    while (done < length) {
        const uint64_t chunk = std::min(chunkBytes, length - done);
        if (!readFully(m_input, wave.dataOffset + done, m_sampleBuffer, chunk))
            return SONVELT_FAILED;
        uint32_t produced = 0;
        if (m_be.encodeChunk(m_stream, static_cast<uint32_t>(chunk / 2),
                             reinterpret_cast<const int16_t*>(m_sampleBuffer), m_outputBuffer, &produced)
            != BE_ERR_SUCCESSFUL)
            return SONVELT_FAILED;
        // A reported count larger than the buffer ends the conversion before any write.
        if (produced > m_outputBufferSize || !writeFully(m_output, m_outputBuffer, produced))
            return SONVELT_FAILED;
        done += chunk;
        // The data chunk's length is a 32-bit field, so this cannot overflow.
        const auto percent = static_cast<int32_t>(done * 100 / length);
        // The cell is read anew each time, so the caller may change or clear the callback between
        // chunks.
        ProgressCallback callback = m_progress ? *m_progress : nullptr;
        if (callback && callback(percent) == 0)
            return SONVELT_STOPPED;
    }

    uint32_t produced = 0;
    if (m_be.deinitStream(m_stream, m_outputBuffer, &produced) != BE_ERR_SUCCESSFUL)
        return SONVELT_FAILED;
    if (produced > m_outputBufferSize || !writeFully(m_output, m_outputBuffer, produced))
        return SONVELT_FAILED;
    return SONVELT_DONE;
}

// Releases everything the conversion acquired; with keepOutput the finished
// file takes the output name, otherwise it is removed. False when keeping
// the output failed.
bool Conversion::release(bool keepOutput)
{
    if (m_streamOpen) {
        m_be.closeStream(m_stream);
        m_streamOpen = false;
    }
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
    bool kept = false;
    if (m_output >= 0) {
        // Syncing only matters when keeping, so the data reaches the disk before the rename
        // exposes it; close runs either way, and its failure also prevents keeping.
        bool written = !keepOutput || fdatasync(m_output) == 0;
        written = close(m_output) == 0 && written;
        m_output = -1;
        kept = keepOutput && written && std::rename(m_tempName.c_str(), m_outputName.c_str()) == 0;
        // A temporary file that was not renamed, including after a failed rename, is removed.
        if (!kept)
            unlink(m_tempName.c_str());
    }
    std::free(m_outputBuffer);
    m_outputBuffer = nullptr;
    std::free(m_sampleBuffer);
    m_sampleBuffer = nullptr;
    return kept;
}

} // namespace

int32_t convertWaveToMp3(const char* wavePath, ProgressCallback* progress, const EncoderFunctions& encoder)
{
    if (!wavePath || !*wavePath)
        return SONVELT_FAILED;
    Conversion conversion(progress, encoder);
    return conversion.run(wavePath);
}

} // namespace encoder
