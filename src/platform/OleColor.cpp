#include "platform/OleColor.h"

namespace platform {

namespace {

// The desktop system colour numbers, mapped to the nearest palette role.
QPalette::ColorRole roleForSystemIndex(int index)
{
    switch (index) {
    case 0x01: return QPalette::Highlight;       // desktop: a deep blue that light text reads on
    case 0x05: return QPalette::Base;            // window background
    case 0x08: return QPalette::Text;            // window text
    case 0x0D: return QPalette::Highlight;       // highlight
    case 0x0E: return QPalette::HighlightedText; // highlighted text
    case 0x0F: return QPalette::Button;          // button face
    case 0x12: return QPalette::ButtonText;      // button text
    case 0x11: return QPalette::PlaceholderText; // grey text
    case 0x17: return QPalette::ToolTipText;     // info text
    case 0x18: return QPalette::ToolTipBase;     // info background
    case 0x10: return QPalette::Dark;            // button shadow
    case 0x14: return QPalette::Light;           // button highlight
    case 0x09: return QPalette::WindowText;      // caption text
    default: return QPalette::Window;
    }
}

} // namespace

QColor OleColor::toQColor(const QPalette& palette) const
{
    if (isSystemColor())
        return palette.color(roleForSystemIndex(systemIndex()));
    return QColor(static_cast<int>(m_value & 0xFF), static_cast<int>((m_value >> 8) & 0xFF),
                  static_cast<int>((m_value >> 16) & 0xFF));
}

} // namespace platform
