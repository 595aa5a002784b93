// libsonvelt.so: loads the encoder libraries that stand beside it when it is
// attached to a process, keeps the encoder choice, and converts wave files
// through the chosen encoder.

#include "encoder/Sonvelt.h"
#include "encoder/Conversion.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Module state, once per process that loads the library.
int32_t EncoderChoice = 0;
void* BladeEncLibrary = nullptr;
void* LameEncLibrary = nullptr;

constexpr int32_t kBladeEncChoice = 1;
constexpr const char* kBladeEncFile = "libbladeenc.so";
constexpr const char* kLameEncFile = "liblame_enc.so";

// The folder this library was loaded from, so that encoders are taken from
// beside it and never found through the library search path.
std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SetEncoder), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return {};
    std::string path(resolved);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void* loadBeside(const std::string& folder, const char* file)
{
    if (folder.empty())
        return nullptr;
    return dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
}

__attribute__((constructor)) void attach()
{
    const std::string folder = ownFolder();
    BladeEncLibrary = loadBeside(folder, kBladeEncFile);
    LameEncLibrary = loadBeside(folder, kLameEncFile);
    EncoderChoice = kBladeEncChoice;
}

__attribute__((destructor)) void detach()
{
    if (BladeEncLibrary)
        dlclose(BladeEncLibrary);
    if (LameEncLibrary)
        dlclose(LameEncLibrary);
}

template <typename Fn>
Fn lookUp(void* library, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t SetEncoder(int32_t choice)
{
    EncoderChoice = choice;
    return 0;
}

__attribute__((visibility("default"))) int32_t EncodeMp3(const char* wavePath, ProgressCallback* progress)
{
    if (!wavePath || !*wavePath)
        return SONVELT_FAILED;
    void* library = EncoderChoice == kBladeEncChoice ? BladeEncLibrary : LameEncLibrary;
    if (!library)
        return SONVELT_FAILED;
    encoder::EncoderFunctions be;
    be.initStream = lookUp<BeInitStreamFn>(library, BE_INIT_STREAM_NAME);
    be.encodeChunk = lookUp<BeEncodeChunkFn>(library, BE_ENCODE_CHUNK_NAME);
    be.deinitStream = lookUp<BeDeinitStreamFn>(library, BE_DEINIT_STREAM_NAME);
    be.closeStream = lookUp<BeCloseStreamFn>(library, BE_CLOSE_STREAM_NAME);
    if (!be.initStream || !be.encodeChunk || !be.deinitStream || !be.closeStream)
        return SONVELT_FAILED;
    return encoder::convertWaveToMp3(wavePath, progress, be);
}

} // extern "C"
