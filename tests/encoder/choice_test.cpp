// Which encoder library Sonvelt loads, from where, and which one a
// conversion uses.

#include "FakeEncoderHub.h"
#include "SonveltHarness.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <optional>

using namespace harness;
using Calls = std::vector<std::string>;

namespace {

// Each test gets a new temporary folder holding a 100-byte noise wave, removed again in TearDown.
class EncoderChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/velmora-encoder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_wave = m_root / "song.wav";
        wavefile::write(m_wave, wavefile::noise(100));
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
    fs::path m_wave;
};

// One row: which fakes sit beside Sonvelt, the SetEncoder argument if any, the expected result,
// and which encoder's init must come first.
struct ChoiceCase {
    std::vector<Fake> present;
    std::optional<int32_t> choice; // none: as after attach
    int32_t result;
    const char* encoder; // "" when no encoder is called
};

TEST_F(EncoderChoice, OnlyExactlyOneSelectsBladeEncAndThereIsNoFallback)
{
    // With both fakes present, only 1 or no call at all picks bladeenc; every other value,
    // including 0, negatives and the extremes, picks lame_enc. With a single fake, a choice of the
    // other one fails without falling back, and the lame_enc copy without beCloseStream fails even
    // when chosen.
    const std::vector<ChoiceCase> cases = {
        {{}, std::nullopt, SONVELT_FAILED, ""},
        {{}, 0, SONVELT_FAILED, ""},
        {{Fake::BladeEnc, Fake::LameEnc}, std::nullopt, SONVELT_DONE, "bladeenc"},
        {{Fake::BladeEnc, Fake::LameEnc}, 1, SONVELT_DONE, "bladeenc"},
        {{Fake::BladeEnc, Fake::LameEnc}, 0, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc, Fake::LameEnc}, 2, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc, Fake::LameEnc}, 256, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc, Fake::LameEnc}, -1, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc, Fake::LameEnc}, INT32_MAX, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc, Fake::LameEnc}, INT32_MIN, SONVELT_DONE, "lame_enc"},
        {{Fake::LameEnc}, std::nullopt, SONVELT_FAILED, ""},
        {{Fake::LameEnc}, -1, SONVELT_DONE, "lame_enc"},
        {{Fake::BladeEnc}, 0, SONVELT_FAILED, ""},
        {{Fake::BladeEnc}, 1, SONVELT_DONE, "bladeenc"},
        {{Fake::LameEncWithoutClose}, 0, SONVELT_FAILED, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const ChoiceCase& c = cases[i];
        inOwnProcess([&] {
            // Each case gets its own folder, libN.
            const Sonvelt s = attach(m_root / ("lib" + std::to_string(i)), c.present);
            ASSERT_TRUE(s.encodeMp3);
            // The mp3 from an earlier case stays on disk, so it is removed before the final
            // existence check.
            fs::remove(m_root / "song.mp3");
            if (c.choice) {
                EXPECT_EQ(s.setEncoder(*c.choice), 0);
            }
            // The choice outlives conversions, whatever they return.
            for (int run = 0; run < 2; ++run) {
                // Clearing the log restarts chunk numbering and makes this run's first call the
                // front entry.
                fake::record().calls.clear();
                EXPECT_EQ(convert(s, m_wave), c.result);
                const Calls calls = encoderCalls();
                if (*c.encoder == '\0') {
                    EXPECT_TRUE(calls.empty());
                } else {
                    EXPECT_TRUE(!calls.empty() && calls.front() == std::string(c.encoder) + ":init");
                }
            }
            // Checked after both runs, so a failing second run would also show here.
            EXPECT_EQ(fs::exists(m_root / "song.mp3"), c.result == SONVELT_DONE);
        });
    }
}

TEST_F(EncoderChoice, EncoderPutInPlaceAfterAttachIsNotUsed)
{
    inOwnProcess([&] {
        const fs::path folder = m_root / "lib";
        const Sonvelt s = attach(folder, {});
        // The fakes arrive only after attach. Both choices fail, and the log stays empty, load
        // events included, so nothing is loaded later.
        copyFake(Fake::LameEnc, folder);
        copyFake(Fake::BladeEnc, folder);
        for (int32_t choice : {1, 0}) {
            s.setEncoder(choice);
            EXPECT_EQ(convert(s, m_wave), SONVELT_FAILED);
        }
        EXPECT_TRUE(fake::record().calls.empty());
    });
}

TEST_F(EncoderChoice, DetachReleasesExactlyTheLoadedEncodersInOrder)
{
    // Whatever order present has, bladeenc is loaded before lame_enc and unloaded first.
    const std::vector<std::pair<std::vector<Fake>, Calls>> cases = {
        {{Fake::LameEnc, Fake::BladeEnc}, {"load bladeenc", "load lame_enc", "unload bladeenc", "unload lame_enc"}},
        {{Fake::LameEnc}, {"load lame_enc", "unload lame_enc"}},
        {{}, {}},
    };
    for (const auto& oneCase : cases) {
        inOwnProcess([&] {
            const auto& [present, expected] = oneCase;
            const Sonvelt s = attach(m_root / "lib", present);
            ASSERT_TRUE(s.handle);
            s.setEncoder(0);
            convert(s, m_wave);
            // Closing Sonvelt is what unloads the fakes, whose destructors log the unload events.
            dlclose(s.handle);
            // The log must hold nothing but these events and the encoder calls.
            EXPECT_EQ(fake::record().calls.size(), expected.size() + encoderCalls().size());
            Calls events;
            for (const auto& c : fake::record().calls)
                if (c.find(':') == std::string::npos)
                    events.push_back(c);
            EXPECT_EQ(events, expected);
        });
        // Every case reuses the lib folder, so the parent clears it after each child.
        fs::remove_all(m_root / "lib");
    }
}

// An encoder of the same name that the process already holds, or that the
// search path would find, is not one that stands beside Sonvelt.
TEST_F(EncoderChoice, EncodersAreTakenOnlyFromSonveltsOwnFolder)
{
    inOwnProcess([&] {
        // The build copy is loaded globally from its own folder. Its constructor logs a load event
        // after reset, which is why only encoderCalls is checked to be empty.
        void* elsewhere = dlopen(fakeFile(Fake::LameEnc).c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(elsewhere, nullptr) << dlerror();
        const fs::path folder = m_root / "lib";
        const Sonvelt s = attach(folder, {});
        s.setEncoder(0);
        EXPECT_EQ(convert(s, m_wave), SONVELT_FAILED);
        EXPECT_TRUE(encoderCalls().empty());
    });
}

} // namespace
