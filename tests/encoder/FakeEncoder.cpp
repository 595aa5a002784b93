// A scripted encoder library. Built under the names Sonvelt looks for, and
// once without beCloseStream; FAKE_NAME tells the copies apart in the log.

#include "FakeEncoderHub.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Prefixes a call name with FAKE_NAME so the shared log shows which copy made the call, for
// example "lame_enc:init".
std::string tag(const char* what)
{
    return std::string(FAKE_NAME) + ":" + what;
}

// A handle other than the scripted one only sets wrongStream in the record; the call still goes
// on.
void checkStream(BeStream stream)
{
    if (stream != fake::script().stream)
        fake::record().wrongStream = true;
}

// Runs when this copy is loaded and logs "load " plus its name; encoderCalls drops these events,
// and the detach test checks their order.
__attribute__((constructor)) void loaded()
{
    fake::record().calls.push_back(std::string("load ") + FAKE_NAME);
}
__attribute__((destructor)) void unloaded()
{
    fake::record().calls.push_back(std::string("unload ") + FAKE_NAME);
}

} // namespace

extern "C" {

// The config is kept in the record for tests to inspect; chunk size, buffer size, handle and
// result all come from the script.
uint32_t beInitStream(const BeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize, BeStream* stream)
{
    fake::record().calls.push_back(tag("init"));
    fake::record().config = *config;
    *samplesPerChunk = fake::script().samplesPerChunk;
    *outputBufferSize = fake::script().outputBufferSize;
    *stream = fake::script().stream;
    return fake::script().initResult;
}

uint32_t beEncodeChunk(BeStream stream, uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                       uint32_t* outputBytes)
{
    checkStream(stream);
    auto& rec = fake::record();
    // (std::to_string would make this library impossible to unload.)
    char count[16];
    std::snprintf(count, sizeof count, "%u", sampleCount);
    rec.calls.push_back(tag("chunk ") + count);
    // The count includes the entry just pushed, so numbering is 1-based and runs across every
    // loaded fake since the log was last cleared; this is the number compared with failChunk.
    const int chunk = static_cast<int>(std::count_if(rec.calls.begin(), rec.calls.end(), [](const std::string& c) {
        return c.find(":chunk") != std::string::npos;
    }));
    rec.samples += sampleCount;
    // Each sample is 16 bits, so sampleCount*2 bytes are hashed; the count is widened first so the
    // product cannot wrap.
    if (fake::script().hashSamples)
        fake::hashBytes(rec.sampleHash, reinterpret_cast<const unsigned char*>(samples), uint64_t{sampleCount} * 2);
    if (fake::script().onChunk)
        fake::script().onChunk(chunk);
    const uint32_t n = fake::script().chunkBytes;
    // At most outputBufferSize bytes are filled with 'C', but the scripted chunkBytes is what is
    // reported.
    std::memset(output, 'C', std::min(n, fake::script().outputBufferSize));
    *outputBytes = n;
    // With failChunk 0 no chunk fails, since numbering starts at 1.
    return chunk == fake::script().failChunk ? BE_ERR_INVALID_FORMAT_PARAMETERS : BE_ERR_SUCCESSFUL;
}

uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputBytes)
{
    checkStream(stream);
    fake::record().calls.push_back(tag("deinit"));
    // Same as a chunk: 'F' fills at most the buffer size, and finishBytes is reported.
    const uint32_t n = fake::script().finishBytes;
    std::memset(output, 'F', std::min(n, fake::script().outputBufferSize));
    *outputBytes = n;
    return fake::script().deinitResult;
}

#ifndef FAKE_WITHOUT_CLOSE
// Left out of the build under FAKE_WITHOUT_CLOSE, which is how the LameEncWithoutClose copy lacks
// this symbol.
uint32_t beCloseStream(BeStream stream)
{
    checkStream(stream);
    fake::record().calls.push_back(tag("close"));
    return BE_ERR_SUCCESSFUL;
}
#endif

} // extern "C"
