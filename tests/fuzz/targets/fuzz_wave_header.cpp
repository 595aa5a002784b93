// The header of a wave file: whatever the chunks claim, the sound found lies
// inside the file, and a file taken as encodable has the one format the
// encoder takes.
#include "FuzzTarget.h"

#include "encoder/WaveLayout.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {
int file = -1;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::useSuiteRunWhenStartedAlone(argc, argv);
    file = memfd_create("wave", 0);
    fuzz::check(file >= 0, "no memory file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace encoder;
    fuzz::check(ftruncate(file, 0) == 0 && pwrite(file, data, size, 0) == ssize_t(size), "the memory file failed");
    const WaveLayout w = readWaveLayout(file, size);
    if (w.problem == WaveProblem::None || w.problem == WaveProblem::NotEncodable) {
        fuzz::check(w.dataOffset >= 12 && w.dataOffset <= size, "the sound starts outside the file");
        fuzz::check(w.dataLength <= size - w.dataOffset, "the sound runs past the end of the file");
    }
    if (w.problem == WaveProblem::None) {
        fuzz::check(w.formatTag == 1 && w.channels == 2 && w.sampleRate == 44100 && w.bitsPerSample == 16
                        && w.blockAlign == 4,
                    "a format the encoder does not take was accepted");
    }
    return 0;
}
