#pragma once

#include "encoder/BeEncoder.h"
#include "encoder/Sonvelt.h"

namespace encoder {

// The four functions of the encoder library chosen for one conversion.
struct EncoderFunctions {
    BeInitStreamFn initStream = nullptr;
    BeEncodeChunkFn encodeChunk = nullptr;
    BeDeinitStreamFn deinitStream = nullptr;
    BeCloseStreamFn closeStream = nullptr;
};

// Converts one wave file through the given encoder (see EncodeMp3).
int32_t convertWaveToMp3(const char* wavePath, ProgressCallback* progress, const EncoderFunctions& encoder);

} // namespace encoder
