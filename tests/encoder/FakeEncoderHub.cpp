/*
 * Keeps one script and one call log shared by all fakes, resets both between scenarios, and folds
 * bytes into the FNV-1a sample hash.
 */
#include "FakeEncoderHub.h"

namespace fake {

Script& script()
{
    static Script s;
    return s;
}

Record& record()
{
    static Record r;
    return r;
}

void reset()
{
    script() = Script{};
    record() = Record{};
}

void hashBytes(uint64_t& hash, const unsigned char* data, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
}

} // namespace fake
