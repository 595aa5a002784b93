#pragma once

#include <array>

// The English meaning of each Kangxi radical, shown when the mouse is over
// its cell of the radical chart. Entry i is radical i + 1; none is empty.
namespace dictionary {

// Keeps the name every part of the program knows it by, not the kName form.
extern const std::array<const char*, 214> RadicalMeanings; // NOLINT(readability-identifier-naming)

} // namespace dictionary
