// Loads a private copy of libsonvelt.so, with the chosen fake encoder
// libraries beside it, inside a child process per scenario: what Sonvelt
// does when it is attached is then fresh for every scenario, and a crash or
// hang fails only that scenario.
#pragma once

#include "encoder/Sonvelt.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace harness {

namespace fs = std::filesystem;

enum class Fake { BladeEnc, LameEnc, LameEncWithoutClose };

// The fake's build, under the file name Sonvelt looks for.
fs::path fakeFile(Fake fake);

struct Sonvelt {
    void* handle = nullptr;
    int32_t (*setEncoder)(int32_t) = nullptr;
    int32_t (*encodeMp3)(const char*, ProgressCallback*) = nullptr;
};

// Copies libsonvelt.so and the fakes into folder (created) and loads it.
Sonvelt attach(const fs::path& folder, const std::vector<Fake>& fakes);
void copyFake(Fake fake, const fs::path& folder);

// Runs body in a forked child; fails the current test when the child fails
// an expectation, crashes or runs for more than a minute.
void inOwnProcess(const std::function<void()>& body);

// The encoder calls logged by the fakes, without load and unload events.
std::vector<std::string> encoderCalls();

// Name and content of every file in a folder (not recursive).
std::map<std::string, std::string> snapshot(const fs::path& folder);

// A progress callback that records percents and stops on a given call.
extern std::vector<int32_t> percents;
extern int stopOnCall; // 1-based; 0: never
int32_t recordProgress(int32_t percent);

int32_t convert(const Sonvelt& sonvelt, const fs::path& wave);

} // namespace harness
