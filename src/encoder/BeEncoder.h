// The interface of an MP3 encoder library as Sonvelt drives it: one
// configuration record and four functions, looked up by name at run time.
// Plain C so that any encoder library can offer it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of the four functions: 0 is success, anything else a failure.
#define BE_ERR_SUCCESSFUL 0u
#define BE_ERR_INVALID_FORMAT 1u
#define BE_ERR_INVALID_FORMAT_PARAMETERS 2u
#define BE_ERR_NO_MORE_HANDLES 3u
#define BE_ERR_INVALID_HANDLE 4u
#define BE_ERR_BUFFER_TOO_SMALL 5u

// Kinds of configuration record; only the MP3 form exists here.
#define BE_CONFIG_MP3 0u

// Channel modes of the MP3 form.
#define BE_MP3_MODE_STEREO 0u
#define BE_MP3_MODE_JSTEREO 1u
#define BE_MP3_MODE_DUALCHANNEL 2u
#define BE_MP3_MODE_MONO 3u

typedef uint32_t BeStream;

typedef struct BeMp3Config {
    uint32_t sampleRate; // Hz
    uint32_t mode;       // BE_MP3_MODE_*
    uint32_t bitRate;    // kbit/s, constant
    int32_t privateFlag; // non-zero sets the frame header's private bit
    int32_t crc;         // non-zero protects every frame with a CRC
    int32_t copyright;
    int32_t original;
} BeMp3Config;

typedef struct BeConfig {
    uint32_t kind; // BE_CONFIG_MP3
    BeMp3Config mp3;
} BeConfig;

// Opens a stream. Gives how many 16-bit samples (all channels together,
// interleaved) one beEncodeChunk call takes at most, and how large the
// output buffer of every later call must be.
typedef uint32_t (*BeInitStreamFn)(const BeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                                   BeStream* stream);
// Encodes sampleCount interleaved samples; the MP3 bytes are placed at the
// start of output and their count in outputBytes (possibly 0).
typedef uint32_t (*BeEncodeChunkFn)(BeStream stream, uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                                    uint32_t* outputBytes);
// Flushes what the encoder still holds; same output convention.
typedef uint32_t (*BeDeinitStreamFn)(BeStream stream, uint8_t* output, uint32_t* outputBytes);
// Releases the stream, whether or not it was flushed.
typedef uint32_t (*BeCloseStreamFn)(BeStream stream);

#define BE_INIT_STREAM_NAME "beInitStream"
#define BE_ENCODE_CHUNK_NAME "beEncodeChunk"
#define BE_DEINIT_STREAM_NAME "beDeinitStream"
#define BE_CLOSE_STREAM_NAME "beCloseStream"

#ifdef __cplusplus
}
#endif
