// The MP3 file's name beside the wave file.
#include "encoder/OutputName.h"

#include <gtest/gtest.h>

TEST(OutputName, ReplacesOnlyTheFileNamesExtension)
{
    // Only the part after the last dot of the final name is replaced, upper-case .WAV included; a
    // dot in a folder name or a name's leading dot does not count, and a path ending in a slash
    // gives an empty name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/music/song.wav", "/music/song.mp3"},
        {"song.wav.bak", "song.wav.mp3"},
        {"song.", "song.mp3"},
        {"/music/song", "/music/song.mp3"},
        {"/my.music/song", "/my.music/song.mp3"},
        {"my.music/song.WAV", "my.music/song.mp3"},
        {".wav", ".wav.mp3"},
        {"/music/.hidden", "/music/.hidden.mp3"},
        {"x", "x.mp3"},
        {"song.mp3", "song.mp3"},
        {"/music/", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(encoder::mp3OutputName(in), out) << in;
}
