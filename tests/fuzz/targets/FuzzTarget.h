#pragma once

// Shared by the fuzz targets. Started with no arguments, as the test suite
// and anyone in the build folder start it, a target runs a short check: a
// fixed number of inputs grown from its checked-in corpus, with whatever new
// inputs it finds written under the build folder, never into the corpus.
// Given any argument it leaves libFuzzer's options to the caller.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

inline constexpr int kSuiteRuns = 4000;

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
