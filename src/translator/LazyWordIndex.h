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
    // The databases must outlive the index; no dictionary gives an empty
    // index, no character database one without simplified keys.
    LazyWordIndex(const platform::Database* words, const platform::Database* characters)
        : m_words(words)
        , m_characters(characters)
    {
    }

    // Made on the first call, then kept.
    const WordIndex* get();
    bool isMade() const { return m_index.has_value(); }

private:
    const platform::Database* m_words;
    const platform::Database* m_characters;
    std::optional<WordIndex> m_index;
};

} // namespace translator
