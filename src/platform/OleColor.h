#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

// Stored colour numbers: 0x00BBGGRR for a plain colour, 0x800000nn for a
// system colour that follows the desktop's palette. The number is kept
// bit-exact so that settings written here read back unchanged.
namespace platform {

class OleColor {
public:
    constexpr OleColor() = default;
    constexpr explicit OleColor(std::uint32_t value) : m_value(value) {}

    static constexpr OleColor fromRgb(int r, int g, int b)
    {
        return OleColor(static_cast<std::uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)));
    }
    static OleColor fromQColor(const QColor& c) { return fromRgb(c.red(), c.green(), c.blue()); }
    // Stored as a signed 32-bit number in the databases.
    static constexpr OleColor fromStored(std::int64_t stored) { return OleColor(static_cast<std::uint32_t>(stored)); }

    constexpr std::uint32_t value() const { return m_value; }
    constexpr std::int32_t stored() const { return static_cast<std::int32_t>(m_value); }
    constexpr bool isSystemColor() const { return (m_value & 0xFF000000u) == 0x80000000u; }
    constexpr int systemIndex() const { return static_cast<int>(m_value & 0xFFu); }

    // A plain colour as it is; a system colour through the given palette.
    QColor toQColor(const QPalette& palette = QPalette()) const;

    friend constexpr bool operator==(OleColor a, OleColor b) { return a.m_value == b.m_value; }

    // System colours the program uses by number.
    static constexpr std::uint32_t kWindowBackground = 0x80000005u;
    static constexpr std::uint32_t kWindowText = 0x80000008u;
    static constexpr std::uint32_t kButtonFace = 0x8000000Fu;

private:
    std::uint32_t m_value = 0;
};

} // namespace platform
