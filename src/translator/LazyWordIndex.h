#pragma once

#include "platform/Database.h"
#include "translator/WordIndex.h"

#include <optional>

// The word dictionary's index, come by the first time a reading step asks
// for it rather than when a window opens (the index file mapped, or the
// words read when that file is stale), and come by again once either
// database has changed: words a download added are found without a
// restart, and after an animation download the file, still good, is mapped
// again.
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

    // The index as the dictionary now stands. The one returned before stays
    // valid until the next call.
    const WordIndex* get();
    bool isMade() const { return m_index.has_value(); }

private:
    const platform::Database* m_words;
    const platform::Database* m_characters;
    std::optional<WordIndex> m_index;
    // The databases' marks when the index was come by.
    std::optional<platform::Database::ChangeMark> m_mark;
    std::optional<platform::Database::ChangeMark> m_characterMark;
};

} // namespace translator
