#pragma once

#include "translator/WordIndex.h"

#include <optional>

namespace platform {
class Database;
}

// The word dictionary's index, made the first time a reading step asks for
// it rather than when a window opens: reading every word takes far longer
// than the rest of the main window's load together.
namespace translator {

class LazyWordIndex {
public:
    // The dictionary must outlive the index; none gives an empty index.
    explicit LazyWordIndex(const platform::Database* words) : m_words(words) {}

    // Made on the first call, then kept.
    const WordIndex* get();
    bool isMade() const { return m_index.has_value(); }

private:
    const platform::Database* m_words;
    std::optional<WordIndex> m_index;
};

} // namespace translator
