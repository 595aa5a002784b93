#include "tables/CharacterSetData.h"

namespace tables {

// The traditional set keeps its bounds so that loading it behaves as the
// callers expect; its rows and syllable records are not built yet, so every
// row reads empty and no typed text finds a syllable.
const CharacterSetData& traditionalSet()
{
    static constexpr CharacterSetData data{nullptr, 0, 14300, nullptr, 0, 440};
    return data;
}

} // namespace tables
