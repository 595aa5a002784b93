/*
 * The 16-bit code is read as signed, so codes from U+8000 upward come out negative.
 */
#include "input/CodeText.h"

#include <cstdint>

namespace input {

QString codeTextOf(char16_t code)
{
    return QString::number(static_cast<std::int16_t>(code));
}

} // namespace input
