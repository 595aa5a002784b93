// Shared state of the fake encoder libraries: what the next calls do and a
// log of every call, in order, across all loaded fakes.
#pragma once

#include "encoder/BeEncoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct Script {
    uint32_t initResult = BE_ERR_SUCCESSFUL;
    uint32_t samplesPerChunk = 2304;
    uint32_t outputBufferSize = 64;
    BeStream stream = 77;
    int failChunk = 0;       // 1-based chunk that fails; 0: none
    uint32_t chunkBytes = 4; // MP3 bytes reported per chunk ('C')
    uint32_t deinitResult = BE_ERR_SUCCESSFUL;
    uint32_t finishBytes = 3; // MP3 bytes reported at the end ('F')
    bool hashSamples = true;
    std::function<void(int chunk)> onChunk; // runs inside each chunk call
};

struct Record {
    std::vector<std::string> calls; // "lame_enc:init", "bladeenc:chunk 2304", "load bladeenc", ...
    BeConfig config{};
    uint64_t samples = 0;                         // samples handed over in all chunks
    uint64_t sampleHash = 1469598103934665603ull; // FNV-1a over their bytes
    bool wrongStream = false;                     // a call came with another stream handle
};

Script& script();
Record& record();
void reset();
void hashBytes(uint64_t& hash, const unsigned char* data, uint64_t n);

} // namespace fake
