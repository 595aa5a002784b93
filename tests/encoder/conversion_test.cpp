// Converting a wave file through a scripted encoder: what reaches the
// encoder, in which calls, what lands on disk, and what every failure leaves.

#include "FakeEncoderHub.h"
#include "SonveltHarness.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace harness;
using Calls = std::vector<std::string>;

namespace {

// Starts from the seed a default-built fake::Record carries and folds the bytes in with
// fake::hashBytes, so the result can be compared with the record's sampleHash to show the encoder
// got exactly these bytes.
uint64_t hashOf(const std::string& bytes)
{
    uint64_t h = fake::Record{}.sampleHash;
    fake::hashBytes(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return h;
}

// Expected call lists are written as bare names; this adds the "bladeenc:" prefix that
// encoderCalls() reports, since every expected call is on the BladeEnc fake although both fakes
// are attached.
Calls blade(const Calls& calls)
{
    Calls out;
    for (const auto& c : calls)
        out.push_back("bladeenc:" + c);
    return out;
}

// Each test gets a fresh temporary root whose work folder holds only the input in.wav and the
// output in.mp3, so snapshot(m_work) sees just those two and anything left behind; TearDown
// removes the whole root.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; a null
        // result fails SetUp.
        char pattern[] = "/tmp/velmora-encoder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_work = m_root / "work";
        fs::create_directories(m_work);
        m_wave = m_work / "in.wav";
        m_mp3 = m_work / "in.mp3";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The fakes come from m_root / lib, outside the work folder that the snapshots compare.
    Sonvelt attachBoth() { return attach(m_root / "lib", {Fake::BladeEnc, Fake::LameEnc}); }

    fs::path m_root, m_work, m_wave, m_mp3;
};

// The callback is a plain function pointer with no context, so the cell it rewrites and the
// callback it swaps in are reached through these globals.
int32_t (*secondCallback)(int32_t) = nullptr;
ProgressCallback* liveCell = nullptr;
std::vector<int32_t> secondPercents;

// Records the first percent, then writes second into the live cell; percents arriving in
// secondPercents afterwards prove the cell is read again before each call. Returning 1 lets the
// conversion go on.
int32_t firstThenSwap(int32_t percent)
{
    percents.push_back(percent);
    *liveCell = secondCallback;
    return 1;
}

int32_t second(int32_t percent)
{
    secondPercents.push_back(percent);
    return 1;
}

TEST_F(Conversion, EncodesTheDataChunkChunkByChunk)
{
    inOwnProcess([&] {
        const std::string data = wavefile::noise(10000);
        wavefile::Format format;
        // The header puts its list chunk first, so the data does not start at the plain offset;
        // the hash check below shows that only data-chunk bytes reached the encoder.
        format.listChunkFirst = true;
        wavefile::write(m_wave, data, format);
        const Sonvelt s = attachBoth();

        // The cell is read anew before every call of the callback.
        ProgressCallback cell = firstThenSwap;
        liveCell = &cell;
        secondCallback = second;
        EXPECT_EQ(s.encodeMp3(m_wave.c_str(), &cell), SONVELT_DONE);

        // 10000 data bytes of 16-bit samples in 2304-sample chunks (4608 bytes each): two full
        // chunks take 9216 bytes and 784 bytes remain, which is 392 samples.
        EXPECT_EQ(encoderCalls(), blade({"init", "chunk 2304", "chunk 2304", "chunk 392", "deinit", "close"}));
        // Percents come from bytes done: 4608/10000 gives 46, 9216/10000 gives 92, and the last
        // chunk 100.
        EXPECT_EQ(percents, std::vector<int32_t>({46}));
        EXPECT_EQ(secondPercents, std::vector<int32_t>({92, 100}));
        const fake::Record& rec = fake::record();
        EXPECT_FALSE(rec.wrongStream);
        EXPECT_EQ(rec.sampleHash, hashOf(data)) << "the encoder got other bytes than the data chunk";
        EXPECT_EQ(rec.config.kind, BE_CONFIG_MP3);
        EXPECT_EQ(rec.config.mp3.sampleRate, 44100u);
        EXPECT_EQ(rec.config.mp3.mode, BE_MP3_MODE_STEREO);
        EXPECT_EQ(rec.config.mp3.bitRate, 128u);
        EXPECT_EQ(rec.config.mp3.privateFlag | rec.config.mp3.crc | rec.config.mp3.copyright | rec.config.mp3.original,
                  0);
        // Each chunk call adds four C bytes and the finish adds FFF: three chunks give twelve C.
        EXPECT_EQ(wavefile::readAll(m_mp3), "CCCCCCCCCCCCFFF");
        EXPECT_EQ(snapshot(m_work).size(), 2u) << "a temporary file was left behind";
    });
}

// One data length and the chunk calls and percents it must produce between init and deinit.
struct LengthCase {
    size_t dataBytes;
    Calls chunks;
    std::vector<int32_t> percents;
};

TEST_F(Conversion, ChunksFollowTheDataLength)
{
    // Empty data encodes nothing, reports no progress and writes only FFF; one byte, less than a
    // 16-bit sample, still gives a 0-sample chunk and 100; 4608 bytes fill exactly one chunk; 4609
    // give a full chunk then a 0-sample one, with 4608/4609 truncated to 99.
    const std::vector<LengthCase> cases = {
        {0, {}, {}},
        {1, {"chunk 0"}, {100}},
        {4608, {"chunk 2304"}, {100}},
        {4609, {"chunk 2304", "chunk 0"}, {99, 100}},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.dataBytes);
        inOwnProcess([&] {
            wavefile::write(m_wave, wavefile::noise(c.dataBytes));
            const Sonvelt s = attachBoth();
            EXPECT_EQ(convert(s, m_wave), SONVELT_DONE);
            Calls expected = {"init"};
            expected.insert(expected.end(), c.chunks.begin(), c.chunks.end());
            expected.insert(expected.end(), {"deinit", "close"});
            EXPECT_EQ(encoderCalls(), blade(expected));
            EXPECT_EQ(percents, c.percents);
            EXPECT_EQ(wavefile::readAll(m_mp3), std::string(4 * c.chunks.size(), 'C') + "FFF");
        });
    }
}

// Stopping on the first callback or on the third, the last one, which follows the 392-sample
// chunk: either way close follows without deinit, and the work folder, old in.mp3 included, is as
// before.
TEST_F(Conversion, CallbackReturningZeroStopsAndKeepsTheOldFile)
{
    for (int stopOn : {1, 3}) {
        SCOPED_TRACE(stopOn);
        inOwnProcess([&] {
            wavefile::write(m_wave, wavefile::noise(10000));
            wavefile::write(m_mp3, "old");
            const auto before = snapshot(m_work);
            const Sonvelt s = attachBoth();
            // The recording callback returns zero on this numbered call; percents.size() equal to
            // stopOn shows no callback came after it.
            stopOnCall = stopOn;
            EXPECT_EQ(convert(s, m_wave), SONVELT_STOPPED);
            EXPECT_EQ(percents.size(), size_t(stopOn));
            Calls expected = {"init"};
            for (int i = 0; i < stopOn; ++i)
                expected.push_back(i < 2 ? "chunk 2304" : "chunk 392");
            expected.push_back("close");
            EXPECT_EQ(encoderCalls(), blade(expected));
            EXPECT_EQ(snapshot(m_work), before);
        });
    }
}

// One way the conversion can fail: a change to the fake's script or the work folder made before
// the snapshot, the encoder calls expected, and optional limits on file size in bytes and on
// address space.
struct FailureCase {
    const char* name;
    std::function<void(const fs::path& work)> prepare; // runs before the conversion
    Calls calls;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool smallAddressSpace = false; // so that large allocations fail
};

// Lets the process grow by a little more than it has now.
void limitAddressSpace()
{
    // The first field of /proc/self/statm is the total program size in pages; times the page size
    // it gives current bytes, and the soft limit is set 256 MiB above that, so only very large
    // allocations fail.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = now + (rlim_t(256) << 20);
    setrlimit(RLIMIT_AS, &limit);
}

TEST_F(Conversion, EveryFailingStepFailsAndLeavesTheOldFile)
{
    const fs::path& in = m_wave;
    const std::vector<FailureCase> cases = {
        {"init fails", [](auto&) { fake::script().initResult = 2; }, {"init"}},
        {"no samples per chunk", [](auto&) { fake::script().samplesPerChunk = 0; }, {"init", "close"}},
        {"buffers too large",
         [](auto&) {
             // With the address space limited, buffers sized from these counts cannot be
             // allocated, so the conversion fails after init and still closes the stream.
             fake::script().samplesPerChunk = 0xFFFFFFFFu;
             fake::script().outputBufferSize = 0xFFFFFFFFu;
         },
         {"init", "close"},
         RLIM_INFINITY,
         true},
        {"second chunk fails",
         [](auto&) { fake::script().failChunk = 2; },
         {"init", "chunk 2304", "chunk 2304", "close"}},
        {"encoder claims more bytes than its buffer",
         [](auto&) { fake::script().chunkBytes = 65; },
         {"init", "chunk 2304", "close"}},
        {"deinit fails",
         [](auto&) { fake::script().deinitResult = 1; },
         {"init", "chunk 2304", "chunk 2304", "chunk 392", "deinit", "close"}},
        {"write of a chunk fails", [](auto&) {}, {"init", "chunk 2304", "chunk 2304", "close"}, 6},
        {"write of the finishing bytes fails",
         [](auto&) {},
         {"init", "chunk 2304", "chunk 2304", "chunk 392", "deinit", "close"},
         12},
        {"input shrinks while it is read",
         [&in](auto&) {
             // During the first chunk the input is cut to the 44-byte header, one 4608-byte chunk
             // and 100 bytes, so the second chunk can no longer be read in full.
             fake::script().onChunk = [&in](int chunk) {
                 if (chunk == 1)
                     fs::resize_file(in, 44 + 4608 + 100);
             };
         },
         {"init", "chunk 2304", "close"}},
        {"output name is taken by a folder",
         [](const fs::path& w) {
             // A folder in place of in.mp3 lets the whole encoding run and leaves the output
             // unable to take its name.
             fs::remove(w / "in.mp3");
             fs::create_directory(w / "in.mp3");
         },
         {"init", "chunk 2304", "chunk 2304", "chunk 392", "deinit", "close"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProcess([&] {
            const std::string data = wavefile::noise(10000);
            wavefile::write(m_wave, data);
            wavefile::write(m_mp3, "old");
            const Sonvelt s = attachBoth();
            c.prepare(m_work);
            const auto before = snapshot(m_work);
            // Ignoring SIGXFSZ makes a write past the file-size limit fail with an error instead
            // of ending the process.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // The limit is put back right after the conversion so the checks and snapshot below
            // are not bound by it.
            const rlimit saved = limit;
            limit.rlim_cur = c.fileSizeLimit;
            if (c.fileSizeLimit != RLIM_INFINITY)
                setrlimit(RLIMIT_FSIZE, &limit);
            if (c.smallAddressSpace)
                limitAddressSpace();
            const int32_t result = convert(s, m_wave);
            setrlimit(RLIMIT_FSIZE, &saved);
            EXPECT_EQ(result, SONVELT_FAILED);
            EXPECT_EQ(encoderCalls(), blade(c.calls));
            EXPECT_FALSE(fake::record().wrongStream);
            auto after = snapshot(m_work);
            after.erase("in.wav"); // shrunk on purpose in one case
            auto expected = before;
            expected.erase("in.wav");
            EXPECT_EQ(after, expected);
        });
    }
}

struct InputCase {
    const char* name;
    std::function<std::string(const fs::path& work)> prepare; // gives the path to convert
};

// A header for empty data ends with the data chunk's id and length; dropping those eight bytes
// leaves a RIFF/WAVE header with a format chunk and no data chunk.
std::string withoutDataChunk()
{
    const std::string h = wavefile::header({}, 0);
    return h.substr(0, h.size() - 8);
}

TEST_F(Conversion, InputsTheEncoderCannotTakeAreRefusedUntouched)
{
    // Builds a preparer that writes 400 noise bytes to x.wav in the given format; tag 1 is integer
    // PCM and tag 3 is IEEE float.
    const auto wav = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
        wavefile::Format f;
        f.tag = tag;
        f.channels = channels;
        f.sampleRate = rate;
        f.bits = bits;
        return [f](const fs::path& w) {
            wavefile::write(w / "x.wav", wavefile::noise(400), f);
            return (w / "x.wav").string();
        };
    };
    const auto raw = [](std::string bytes) {
        return [bytes](const fs::path& w) {
            std::ofstream(w / "x.wav", std::ios::binary) << bytes;
            return (w / "x.wav").string();
        };
    };
    const std::vector<InputCase> cases = {
        {"empty path", [](auto&) { return std::string(); }},
        {"missing file", [](const fs::path& w) { return (w / "none.wav").string(); }},
        {"a folder",
         [](const fs::path& w) {
             fs::create_directory(w / "d.wav");
             return (w / "d.wav").string();
         }},
        {"not a wave file", raw("hello, this is text and not sound at all")},
        {"header cut short", raw(wavefile::header({}, 400).substr(0, 30))},
        {"no data chunk", raw(withoutDataChunk())},
        {"mono", wav(1, 1, 44100, 16)},
        {"22,050 Hz", wav(1, 2, 22050, 16)},
        {"8-bit", wav(1, 2, 44100, 8)},
        {"float samples", wav(3, 2, 44100, 32)},
        {"named like its output",
         [](const fs::path& w) {
             // An .mp3 name maps to itself, so the output would have the input's own name.
             wavefile::write(w / "x.mp3", wavefile::noise(400));
             return (w / "x.mp3").string();
         }},
        {"output name links to the input",
         [](const fs::path& w) {
             // x.wav and x.mp3 both link to x.wave, so writing the output would overwrite the very
             // file being read.
             wavefile::write(w / "x.wave", wavefile::noise(400));
             fs::create_symlink("x.wave", w / "x.mp3");
             fs::create_symlink("x.wave", w / "x.wav");
             return (w / "x.wav").string();
         }},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProcess([&] {
            const std::string path = c.prepare(m_work);
            const auto before = snapshot(m_work);
            const Sonvelt s = attachBoth();
            EXPECT_EQ(convert(s, path), SONVELT_FAILED);
            EXPECT_TRUE(encoderCalls().empty());
            EXPECT_EQ(snapshot(m_work), before);
            EXPECT_TRUE(percents.empty());
        });
        // Each case leaves its own files, folders or links, so the work folder is emptied before
        // the next.
        fs::remove_all(m_work);
        fs::create_directories(m_work);
    }
}

TEST_F(Conversion, NullPathFails)
{
    inOwnProcess([&] {
        const Sonvelt s = attachBoth();
        ProgressCallback cell = recordProgress;
        EXPECT_EQ(s.encodeMp3(nullptr, &cell), SONVELT_FAILED);
        EXPECT_TRUE(encoderCalls().empty());
    });
}

TEST_F(Conversion, RunsWithoutACallback)
{
    inOwnProcess([&] {
        wavefile::write(m_wave, wavefile::noise(10000));
        const Sonvelt s = attachBoth();
        // Both forms of no callback are tried: a null cell pointer and a cell that holds null.
        ProgressCallback empty = nullptr;
        for (ProgressCallback* cell : {static_cast<ProgressCallback*>(nullptr), &empty}) {
            // Removing the output first shows that each run writes it anew.
            fs::remove(m_mp3);
            EXPECT_EQ(s.encodeMp3(m_wave.c_str(), cell), SONVELT_DONE);
            EXPECT_EQ(wavefile::readAll(m_mp3), "CCCCCCCCCCCCFFF");
        }
    });
}

// The temporary file must fit wherever the output's name fits.
TEST_F(Conversion, ConvertsAFileWithTheLongestName)
{
    inOwnProcess([&] {
        // 251 characters plus .wav make 255, the longest name usual Linux file systems allow; the
        // .mp3 name is just as long.
        const std::string stem(251, 'n');
        wavefile::write(m_work / (stem + ".wav"), wavefile::noise(100));
        const Sonvelt s = attachBoth();
        EXPECT_EQ(convert(s, m_work / (stem + ".wav")), SONVELT_DONE);
        // 100 bytes are 50 samples, one chunk: four C then FFF.
        EXPECT_EQ(wavefile::readAll(m_work / (stem + ".mp3")), "CCCCFFF");
    });
}

// A data chunk that declares the largest length, in a file larger than
// 4 GiB: lengths and percents must not wrap.
TEST_F(Conversion, HandlesAFileLargerThan4GiB)
{
    // Holes of a file in memory read back fastest.
    char pattern[] = "/dev/shm/velmora-encoder-XXXXXX";
    // Falls back to the work folder when /dev/shm cannot be used.
    const fs::path dir = mkdtemp(pattern) ? fs::path(pattern) : m_work;
    const fs::path big = dir / "big.wav";
    inOwnProcess([&] {
        wavefile::Format format;
        format.declaredLength = 0xFFFFFFFFu;
        {
            std::ofstream out(big, std::ios::binary);
            out << wavefile::header(format, 0);
        }
        // The file holds 4 GiB and 1 MiB of data, more than the declared 0xFFFFFFFF bytes, so the
        // declared length bounds what is read: 0xFFFFFFFF / 2 = 2147483647 samples.
        fs::resize_file(big, 44 + 0x100000000ull + (1u << 20)); // sparse: reads as silence
        const Sonvelt s = attachBoth();
        // Chunks of 4194304 samples (8 MiB) split the 4294967295 declared bytes into 512 calls,
        // the first at 8388608/4294967295, which is 0 percent; with no bytes from chunks or the
        // finish, the output stays empty.
        fake::script().samplesPerChunk = 1u << 22;
        fake::script().outputBufferSize = 8;
        fake::script().chunkBytes = 0;
        fake::script().finishBytes = 0;
        fake::script().hashSamples = false;
        EXPECT_EQ(convert(s, big), SONVELT_DONE);
        EXPECT_EQ(fake::record().samples, 0xFFFFFFFFull / 2);
        ASSERT_EQ(percents.size(), 512u);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.front(), 0);
        EXPECT_EQ(percents.back(), 100);
        EXPECT_EQ(fs::file_size(dir / "big.mp3"), 0u);
    });
    // The big file may lie in /dev/shm outside m_root, where TearDown would not reach it.
    fs::remove(big);
    fs::remove(dir / "big.mp3");
    if (dir != m_work)
        fs::remove(dir);
}

} // namespace
