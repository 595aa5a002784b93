// An MP3 encoder library with the four-function stream interface of
// BeEncoder.h, over libmp3lame. Streams are named by small numbers, so the
// caller never holds a pointer into this library.

#include "encoder/BeEncoder.h"

#include <lame/lame.h>

#include <map>
#include <mutex>

namespace {

// One MPEG-1 Layer III frame per call keeps the buffers small and the
// progress reports frequent.
constexpr uint32_t kFramesPerChunk = 1152;

// Everything a stream needs after beInitStream. findStream hands out copies, and each copy shares
// the same lame_t, which beCloseStream frees.
struct Stream {
    lame_t lame = nullptr;
    int channels = 2;
    uint32_t samplesPerChunk = 0;
    uint32_t outputBufferSize = 0;
};

// The mutex guards both the map and lastHandle; encoding itself runs outside it on a copied
// Stream.
std::mutex streamsMutex;
std::map<BeStream, Stream> streams;
BeStream lastHandle = 0;

// Copies the entry out under the lock, so the caller works without holding it.
bool findStream(BeStream handle, Stream& out)
{
    std::lock_guard lock(streamsMutex);
    auto it = streams.find(handle);
    if (it == streams.end())
        return false;
    out = it->second;
    return true;
}

MPEG_mode lameMode(uint32_t mode)
{
    switch (mode) {
    case BE_MP3_MODE_JSTEREO: return JOINT_STEREO;
    case BE_MP3_MODE_DUALCHANNEL: return DUAL_CHANNEL;
    case BE_MP3_MODE_MONO: return MONO;
    // Values above MONO never reach here because beInitStream rejects them; STEREO is the
    // fallback.
    default: return STEREO;
    }
}

uint32_t reportOutput(int produced, uint32_t* outputBytes)
{
    // libmp3lame reports -1 for an output buffer that is too small; every other negative result is
    // mapped to a parameter error.
    if (produced < 0)
        return produced == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
    *outputBytes = static_cast<uint32_t>(produced);
    return BE_ERR_SUCCESSFUL;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t beInitStream(const BeConfig* config, uint32_t* samplesPerChunk,
                                                             uint32_t* outputBufferSize, BeStream* stream)
{
    if (!config || !samplesPerChunk || !outputBufferSize || !stream)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (config->kind != BE_CONFIG_MP3)
        return BE_ERR_INVALID_FORMAT;
    const BeMp3Config& mp3 = config->mp3;
    if (mp3.mode > BE_MP3_MODE_MONO || mp3.sampleRate == 0 || mp3.bitRate == 0)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;

    Stream s;
    // Only MONO gives one channel; the other three modes encode two.
    s.channels = mp3.mode == BE_MP3_MODE_MONO ? 1 : 2;
    s.lame = lame_init();
    if (!s.lame)
        return BE_ERR_NO_MORE_HANDLES;
    lame_set_in_samplerate(s.lame, static_cast<int>(mp3.sampleRate));
    lame_set_out_samplerate(s.lame, static_cast<int>(mp3.sampleRate));
    lame_set_num_channels(s.lame, s.channels);
    lame_set_mode(s.lame, lameMode(mp3.mode));
    lame_set_VBR(s.lame, vbr_off);
    lame_set_brate(s.lame, static_cast<int>(mp3.bitRate));
    lame_set_extension(s.lame, mp3.privateFlag ? 1 : 0);
    lame_set_error_protection(s.lame, mp3.crc ? 1 : 0);
    lame_set_copyright(s.lame, mp3.copyright ? 1 : 0);
    lame_set_original(s.lame, mp3.original ? 1 : 0);
    // The stream holds audio frames only: no leading information frame.
    lame_set_bWriteVbrTag(s.lame, 0);
    // The lame_t is closed here because it never reaches the map on this path.
    if (lame_init_params(s.lame) < 0) {
        lame_close(s.lame);
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }

    // Samples are interleaved, so two channels give 2,304 samples per call and mono gives 1,152;
    // the buffer below comes to 1,152 + 288 + 7,200 = 8,640 bytes.
    s.samplesPerChunk = kFramesPerChunk * static_cast<uint32_t>(s.channels);
    // Worst case that libmp3lame documents for one call: 1.25 x frames + 7200.
    s.outputBufferSize = kFramesPerChunk + kFramesPerChunk / 4 + 7200;

    std::lock_guard lock(streamsMutex);
    // Handles count up from 1 and skip 0 and any handle still in use, so a wrapped counter cannot
    // hand out a live handle.
    do {
        ++lastHandle;
    } while (lastHandle == 0 || streams.count(lastHandle));
    streams.emplace(lastHandle, s);
    *samplesPerChunk = s.samplesPerChunk;
    *outputBufferSize = s.outputBufferSize;
    *stream = lastHandle;
    return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) uint32_t
beEncodeChunk(BeStream stream, uint32_t sampleCount, const int16_t* samples, uint8_t* output, uint32_t* outputBytes)
{
    Stream s;
    if (!findStream(stream, s))
        return BE_ERR_INVALID_HANDLE;
    if (!output || !outputBytes || (sampleCount > 0 && !samples))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Callers must stay within the chunk size from beInitStream, which is what sized the output
    // buffer.
    if (sampleCount > s.samplesPerChunk)
        return BE_ERR_BUFFER_TOO_SMALL;
    // An odd trailing sample of a stereo chunk has no partner and is dropped.
    const int frames = static_cast<int>(sampleCount / static_cast<uint32_t>(s.channels));
    // Fewer samples than channels make no frame; success with zero bytes lets the caller go on.
    if (frames == 0) {
        *outputBytes = 0;
        return BE_ERR_SUCCESSFUL;
    }
    auto* pcm = const_cast<short*>(samples); // libmp3lame only reads it
    const int size = static_cast<int>(s.outputBufferSize);
    // Mono passes the same buffer as left and right; with one channel set, libmp3lame reads only
    // the left.
    const int produced = s.channels == 2 ? lame_encode_buffer_interleaved(s.lame, pcm, frames, output, size)
                                         : lame_encode_buffer(s.lame, pcm, pcm, frames, output, size);
    return reportOutput(produced, outputBytes);
}

__attribute__((visibility("default"))) uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputBytes)
{
    Stream s;
    if (!findStream(stream, s))
        return BE_ERR_INVALID_HANDLE;
    if (!output || !outputBytes)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The flush uses the same buffer size as a chunk, and the stream stays in the map until
    // beCloseStream.
    return reportOutput(lame_encode_flush(s.lame, output, static_cast<int>(s.outputBufferSize)), outputBytes);
}

__attribute__((visibility("default"))) uint32_t beCloseStream(BeStream stream)
{
    lame_t lame = nullptr;
    {
        std::lock_guard lock(streamsMutex);
        auto it = streams.find(stream);
        if (it == streams.end())
            return BE_ERR_INVALID_HANDLE;
        // The lame_t is taken out and its entry erased under the lock, then closed after the lock
        // is released, so closing does not hold up other streams' lookups.
        lame = it->second.lame;
        streams.erase(it);
    }
    lame_close(lame);
    return BE_ERR_SUCCESSFUL;
}

} // extern "C"
