/*
 * Sets up a folder per scenario holding a copy of libsonvelt.so and the chosen fakes, loads it
 * with dlopen and looks up SetEncoder and EncodeMp3. Each scenario runs in a forked child, so
 * library state and the fake log start clean. The parent turns the child's exit status into a test
 * failure. Progress reports go through recordProgress, which logs every percent and can ask for a
 * stop.
 */
#include "SonveltHarness.h"

#include "FakeEncoderHub.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

// Both are cleared in each child by inOwnProcess before the scenario runs.
std::vector<int32_t> percents;
int stopOnCall = 0;

fs::path fakeFile(Fake fake)
{
    const fs::path dir = VELMORA_FAKE_ENCODER_DIR;
    switch (fake) {
    case Fake::BladeEnc: return dir / "blade" / "libbladeenc.so";
    case Fake::LameEnc: return dir / "lame" / "liblame_enc.so";
    case Fake::LameEncWithoutClose: return dir / "noclose" / "liblame_enc.so";
    }
    // Only reached for a value outside the enum; gives an empty path.
    return {};
}

void copyFake(Fake fake, const fs::path& folder)
{
    fs::copy_file(fakeFile(fake), folder / fakeFile(fake).filename(), fs::copy_options::overwrite_existing);
}

Sonvelt attach(const fs::path& folder, const std::vector<Fake>& fakes)
{
    fs::create_directories(folder);
    for (Fake f : fakes)
        copyFake(f, folder);
    const fs::path lib = folder / "libsonvelt.so";
    // Sonvelt is copied next to the fakes, because the tests expect encoders to be looked up in
    // its own folder; RTLD_LOCAL keeps its symbols out of the global namespace.
    fs::copy_file(VELMORA_SONVELT_FILE, lib, fs::copy_options::overwrite_existing);
    Sonvelt s;
    s.handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(s.handle, nullptr) << dlerror();
    // On a failed load the returned Sonvelt has null pointers, which callers check.
    if (!s.handle)
        return s;
    s.setEncoder = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(s.handle, "SetEncoder"));
    s.encodeMp3 = reinterpret_cast<int32_t (*)(const char*, ProgressCallback*)>(dlsym(s.handle, "EncodeMp3"));
    EXPECT_TRUE(s.setEncoder && s.encodeMp3);
    return s;
}

void inOwnProcess(const std::function<void()>& body)
{
    // Flushing before fork keeps buffered output from being printed by both parent and child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // After a minute SIGALRM kills the child, and the parent reports this as an end by signal.
        alarm(60);
        fake::reset();
        percents.clear();
        stopOnCall = 0;
        // Only failures of this scenario count, not earlier ones of the test.
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        // The child inherits the test's earlier results, so counting starts here.
        const int earlier = result->total_part_count();
        body();
        bool failed = false;
        for (int i = earlier; i < result->total_part_count(); ++i)
            failed = failed || result->GetTestPartResult(i).failed();
        std::fflush(stdout);
        // _exit skips atexit handlers and static destructors in the child, and the exit code
        // carries the verdict.
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status))
        ADD_FAILURE() << "scenario ended by signal " << WTERMSIG(status);
    else
        EXPECT_EQ(WEXITSTATUS(status), 0) << "scenario failed (see above)";
}

std::vector<std::string> encoderCalls()
{
    std::vector<std::string> out;
    for (const auto& c : fake::record().calls)
        if (c.rfind("load ", 0) != 0 && c.rfind("unload ", 0) != 0)
            out.push_back(c);
    return out;
}

std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto name = e.path().filename().string();
        // A symlink is recorded by its target and not followed.
        if (fs::is_symlink(e.symlink_status()))
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else
            out[name] = fs::is_directory(e.status()) ? "<folder>" : wavefile::readAll(e.path());
    }
    return out;
}

int32_t recordProgress(int32_t percent)
{
    percents.push_back(percent);
    // Returns 0 only on the stopOnCall-th call; with stopOnCall 0 the size is never 0 after the
    // push, so it never stops.
    return static_cast<int>(percents.size()) == stopOnCall ? 0 : 1;
}

int32_t convert(const Sonvelt& sonvelt, const fs::path& wave)
{
    // EncodeMp3 takes a pointer to a callback, so a local variable holds the function pointer.
    ProgressCallback cell = recordProgress;
    return sonvelt.encodeMp3(wave.c_str(), &cell);
}

} // namespace harness
