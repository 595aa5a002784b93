#pragma once

#include <QString>

namespace input {

// Kangxi radical number (1 to 214) to the code of the radical's character,
// written as "&H" and four hexadecimal digits. Any other number gives an
// empty string, which callers read as 0.

// The traditional shapes: the ideographs the Kangxi Radicals block maps to.
QString TraditionalRadicalCode(int radical);

// The shapes used with simplified characters: the same except 27 radicals
// that have a simplified or side form.
QString SimplifiedRadicalCode(int radical);

} // namespace input
