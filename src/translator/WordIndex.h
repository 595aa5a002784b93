#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Database;
}

// The words of the word dictionary as a prefix tree of code units, built once
// in memory, so the longest match at a position walks at most ten steps
// instead of running up to nine queries. Only words the word look-up can
// show are held: words of at most 10 code units that have a translation
// (one-unit words too: a key whose other tiles have no code is one unit long).
//
// The dictionary keeps every word in traditional characters. Each word is
// held under that key and also under its simplified key (every character
// replaced by its own simplified form), so a page read in the simplified set
// finds it too; a key leads back to the stored words it stands for, which
// are what the dictionary is asked for.
//
// The tree lies in one block of memory of a fixed layout (the image), so the
// same index is read from memory it built or from a file that holds it.
namespace translator {

class WordIndex {
public:
    // Key parts, one per tile: a code unit, or one of these.
    static constexpr qint32 kSkip = -1;    // an empty code: adds nothing before a word, ends one inside
    static constexpr qint32 kNoMatch = -2; // a code no word can hold ("0", say)
    static constexpr int kLongestWord = 10;

    // A character's simplified form, where it has one of its own.
    using SimplifiedForms = std::unordered_map<char16_t, char16_t>;

    WordIndex() = default;
    // Reads every word of the dictionary, and the simplified forms of the
    // character database when given. An unreadable dictionary gives an
    // empty index and the reason; unreadable forms, an index without
    // simplified keys and the reason.
    static WordIndex build(const platform::Database& words, const platform::Database* characters,
                           QString* error = nullptr);
    // The same with the simplified forms already read.
    static WordIndex build(const platform::Database& words, const SimplifiedForms& simplified,
                           QString* error = nullptr);
    // The rows of the character database an index is made from: every
    // character with a simplified form other than itself.
    static SimplifiedForms readSimplifiedForms(const platform::Database& characters, QString* error = nullptr);
    // From words given as their characters, as the dictionary stores them
    // (tests, benchmarks).
    static WordIndex fromWords(const std::vector<std::u16string>& words, const SimplifiedForms& simplified = {});

    // The lengths L (2..10, at most parts.size()) for which the key of the
    // first L parts is a word, as bit L of the result. Parts without a code
    // before the first code add nothing to the key (a word may begin on such
    // a tile); after it, one ends the key: no word reaches across a full
    // stop or a line break.
    quint32 wordLengths(std::span<const qint32> parts) const;
    // The longest of them; 0 when no word of two or more parts begins here.
    int longestWord(std::span<const qint32> parts) const;
    // The stored words whose key is all of `parts`: the word spelt so first,
    // then those it is the simplified key of. Empty when it is no key.
    std::vector<std::u16string> storedWords(std::span<const qint32> parts) const;

    // Dictionary words held (each once, under however many keys).
    qsizetype wordCount() const { return static_cast<qsizetype>(m_storedStart.empty() ? 0 : m_storedStart.size() - 1); }
    // Bytes held by the tree and the stored words.
    qsizetype memoryBytes() const;

    // The image: the whole index as bytes, 8-aligned and a multiple of 8 long.
    std::span<const char> image() const { return m_image; }
    // The index an image holds, read in place; `owner` keeps the bytes. An
    // image that is cut short or whose parts point outside it gives nothing,
    // so no image can make a look-up read outside it.
    static std::optional<WordIndex> fromImage(std::shared_ptr<const void> owner, std::span<const char> image);

private:
    static constexpr quint32 kNone = 0xFFFFFFFFu;
    quint32 child(quint32 node, char16_t unit) const;
    // The node the parts lead to; kNone when none.
    quint32 nodeOf(std::span<const qint32> parts) const;
    // Points the parts into the image; false when its sizes do not fit.
    bool attach(std::span<const char> image);
    // Whether every index the parts hold stays inside them.
    bool isSound() const;

    std::shared_ptr<const void> m_owner;
    std::span<const char> m_image;
    // Node 0 is the root; its children are found through m_rootChild.
    std::span<const quint32> m_rootChild;    // one per code unit, kNone when no word starts with it
    std::span<const quint32> m_firstChild;   // per node: index of its first child; children are contiguous
    std::span<const quint16> m_childCount;   // per node
    std::span<const char16_t> m_unit;        // per node: the unit that leads to it; siblings sorted
    std::span<const quint32> m_keysFirst;    // per node: its first entry in m_keyWords
    std::span<const quint16> m_keysCount;    // per node: how many stored words it is the key of; 0: no key ends here
    std::span<const quint32> m_keyWords;     // stored word indexes, grouped by key
    std::span<const char16_t> m_storedUnits; // the stored words, one after the other
    std::span<const quint32> m_storedStart;  // where each stored word begins; one more for the end
};

} // namespace translator
