// Converting one minute of stereo sound to MP3: through libsonvelt.so and its
// encoder library, and through the lame command-line encoder with the same
// settings (128 kbit/s constant, plain stereo, no information frame), on the
// same file.
//
// Compare the "cpu_ms" counters, not the CPU column: the column counts the
// benchmark's own process only, so it would miss all the work of the lame
// child. cpu_ms is user plus system time per conversion: of the whole process
// (every thread of the library) for the library, of the child for lame.

#include "encoder/Sonvelt.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double cpuMs(const rusage& usage)
{
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000
           + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000;
}

void put16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void put32(std::string& s, uint32_t v)
{
    put16(s, uint16_t(v));
    put16(s, uint16_t(v >> 16));
}

// The benchmark's folder, removed when the program ends.
struct WorkFolder {
    fs::path dir;
    WorkFolder()
    {
        char pattern[] = "/tmp/velmora-bench-encoder-XXXXXX";
        if (mkdtemp(pattern))
            dir = pattern;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// Music-like input: a few tones that drift, and some noise.
const fs::path& minuteOfSound()
{
    static WorkFolder folder;
    static const fs::path path = [] {
        const fs::path& dir = folder.dir;
        const int rate = 44100, frames = rate * 60;
        std::string data;
        data.reserve(size_t(frames) * 4);
        uint32_t noise = 1;
        for (int i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            for (double base : {220.0, 330.0}) {
                noise = noise * 1664525u + 1013904223u;
                const double v = 6000 * std::sin(2 * M_PI * base * (1 + 0.01 * std::sin(t)) * t)
                                 + 3000 * std::sin(2 * M_PI * base * 2.5 * t) + double(int(noise >> 20) - 2048);
                put16(data, uint16_t(int16_t(v)));
            }
        }
        std::string head = "RIFF";
        put32(head, uint32_t(36 + data.size()));
        head += "WAVEfmt ";
        put32(head, 16);
        put16(head, 1);
        put16(head, 2);
        put32(head, rate);
        put32(head, rate * 4);
        put16(head, 4);
        put16(head, 16);
        head += "data";
        put32(head, uint32_t(data.size()));
        std::ofstream(dir / "minute.wav", std::ios::binary) << head << data;
        return dir / "minute.wav";
    }();
    return path;
}

void BM_Sonvelt(benchmark::State& state)
{
    void* lib = dlopen(VELMORA_SONVELT_FILE, RTLD_NOW);
    if (!lib) {
        state.SkipWithError("libsonvelt.so not loadable");
        return;
    }
    auto setEncoder = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib, "SetEncoder"));
    auto encodeMp3 = reinterpret_cast<int32_t (*)(const char*, ProgressCallback*)>(dlsym(lib, "EncodeMp3"));
    setEncoder(0);
    const fs::path& wave = minuteOfSound();
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        if (encodeMp3(wave.c_str(), nullptr) != SONVELT_DONE)
            state.SkipWithError("conversion failed");
    }
    getrusage(RUSAGE_SELF, &after);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs(after) - cpuMs(before), benchmark::Counter::kAvgIterations);
    state.counters["mp3_bytes"] = double(fs::file_size(fs::path(wave).replace_extension(".mp3")));
}

void BM_LameCommandLine(benchmark::State& state)
{
    const fs::path& wave = minuteOfSound();
    const std::string out = fs::path(wave).replace_extension(".lame.mp3").string();
    std::vector<std::string> args = {"lame", "--quiet",        "-m",          "s", "-b", "128", "--cbr",
                                     "-t",   "--noreplaygain", wave.string(), out};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    double childCpuMs = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        rusage child{};
        if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0
            || wait4(pid, &status, 0, &child) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the lame command-line encoder is not installed or failed");
            return;
        }
        childCpuMs += cpuMs(child);
    }
    state.counters["cpu_ms"] = benchmark::Counter(childCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["mp3_bytes"] = double(fs::file_size(out));
}

BENCHMARK(BM_Sonvelt)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LameCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
