#pragma once

#include <array>

// The English meaning of each Kangxi radical, shown when the mouse is over
// its cell of the radical chart. Entry i is radical i + 1; none is empty.
namespace dictionary {

extern const std::array<const char*, 214> kRadicalMeanings;

} // namespace dictionary
