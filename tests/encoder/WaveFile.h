// Builds wave files for the encoder tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace wavefile {

struct Format {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint16_t bits = 16;
    bool listChunkFirst = false;            // an odd-sized chunk before "fmt " and "data"
    std::optional<uint32_t> declaredLength; // data chunk length field, when not the real one
};

inline void put16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
inline void put32(std::string& s, uint32_t v)
{
    put16(s, uint16_t(v & 0xFFFF));
    put16(s, uint16_t(v >> 16));
}

// The header up to and including the data chunk's length field.
inline std::string header(const Format& f, uint64_t dataLength)
{
    std::string body = "WAVE";
    if (f.listChunkFirst) {
        body += "LIST";
        put32(body, 5);
        body += std::string("INFOx") + '\0'; // 5 bytes and the pad byte
    }
    body += "fmt ";
    put32(body, 16);
    put16(body, f.tag);
    put16(body, f.channels);
    put32(body, f.sampleRate);
    const uint16_t align = uint16_t(f.channels * f.bits / 8);
    put32(body, f.sampleRate * align);
    put16(body, align);
    put16(body, f.bits);
    body += "data";
    put32(body, f.declaredLength.value_or(uint32_t(dataLength)));
    std::string out = "RIFF";
    put32(out, uint32_t(body.size() + dataLength));
    return out + body;
}

inline void write(const std::filesystem::path& path, const std::string& data, const Format& f = {})
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header(f, data.size()) << data;
}

// Bytes that differ from place to place, so a misplaced or stale byte shows.
inline std::string noise(size_t n, uint32_t state = 12345)
{
    std::string s(n, '\0');
    for (auto& c : s) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return s;
}

inline std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace wavefile
