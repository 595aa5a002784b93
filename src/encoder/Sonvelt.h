// The two functions that libsonvelt.so exports: choosing an encoder library
// and converting a wave file into an MP3 file beside it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of EncodeMp3.
#define SONVELT_DONE 0
#define SONVELT_FAILED (-1)
#define SONVELT_STOPPED (-2)

// Called after every chunk with the percent done (0 to 100, never falling);
// returning 0 stops the conversion.
typedef int32_t (*ProgressCallback)(int32_t percent);

// Chooses the encoder library of the next conversion: exactly 1 selects
// libbladeenc.so, every other value liblame_enc.so. Always returns 0.
int32_t SetEncoder(int32_t choice);

// Converts a 16-bit stereo 44,100 Hz PCM wave file into an MP3 file of the
// same name with the extension ".mp3". progress is the address of a cell
// holding the callback; the cell is read anew before every call, and a null
// cell or callback means no progress reports. Returns SONVELT_DONE,
// SONVELT_FAILED or SONVELT_STOPPED; only SONVELT_DONE leaves an MP3 file,
// and a file that stood under that name is replaced only then.
int32_t EncodeMp3(const char* wavePath, ProgressCallback* progress);

#ifdef __cplusplus
}
#endif
