#pragma once

// Shared by the fuzz targets. Started with no arguments, as the test suite
// and anyone in the build folder start it, a target runs a short check: a
// fixed number of inputs grown from its checked-in corpus, each within a
// bound of memory and time, with whatever new inputs it finds written under
// the build folder, never into the corpus. Given any argument it leaves
// libFuzzer's options to the caller.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

inline constexpr int kSuiteRuns = 4000;
// What one input may take in the short check. An input of at most 64 KiB
// read as it should be takes well under a second, no allocation of more
// than a few MB, and less resident memory than the address checker's own
// quarantine of freed blocks (the targets peak at 50 to 470 MB). A reader
// that let a document type through would expand what it declares: the
// inputs that hide nested entities behind a comment opened with a dash
// declare 76 million characters in 61 KB, which took the unguarded reader
// 18 s and a first allocation of 64 MB after 1.4 s.
inline constexpr int kSuiteRssLimitMb = 1024;
inline constexpr int kSuiteMallocLimitMb = 64;
inline constexpr int kSuiteTimeoutSeconds = 5;

inline void useSuiteRunWhenStartedAlone(int* argc, char*** argv)
{
    if (*argc != 1)
        return;
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::filesystem::path work = VELMORA_FUZZ_WORK;
    std::error_code ignored;
    std::filesystem::create_directories(work / "found", ignored);
    args = {(*argv)[0],
            "-runs=" + std::to_string(kSuiteRuns),
            "-max_len=65536",
            "-rss_limit_mb=" + std::to_string(kSuiteRssLimitMb),
            "-malloc_limit_mb=" + std::to_string(kSuiteMallocLimitMb),
            "-timeout=" + std::to_string(kSuiteTimeoutSeconds),
            "-artifact_prefix=" + (work / "").string(),
            (work / "found").string(),
            VELMORA_FUZZ_CORPUS};
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = int(args.size());
    *argv = pointers.data();
}

// A broken promise of the code under test: reported like a crash.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", VELMORA_FUZZ_NAME, what);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

} // namespace fuzz

// Targets that need nothing set up before the first input use this one.
#define VELMORA_FUZZ_DEFAULT_INITIALIZE                                                                                \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                       \
    {                                                                                                                  \
        fuzz::useSuiteRunWhenStartedAlone(argc, argv);                                                                 \
        return 0;                                                                                                      \
    }
