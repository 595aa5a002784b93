#pragma once

#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

namespace platform {
class Database;
}

// The words of the word dictionary as a prefix tree of code units, built once
// in memory, so the longest match at a position walks at most ten steps
// instead of running up to nine queries. Only words the word look-up can
// show are held: words of at most 10 code units that have a translation
// (one-unit words too: a key whose other tiles have no code is one unit long).
namespace translator {

class WordIndex {
public:
    // Key parts, one per tile: a code unit, or one of these.
    static constexpr qint32 kSkip = -1;    // an empty code adds nothing to a key
    static constexpr qint32 kNoMatch = -2; // a code no word can hold ("0", say)
    static constexpr int kLongestWord = 10;

    WordIndex() = default;
    // Reads every word of the dictionary. An unreadable dictionary gives an
    // empty index and the reason.
    static WordIndex build(const platform::Database& words, QString* error = nullptr);
    // From words given as their characters (tests, benchmarks).
    static WordIndex fromWords(const std::vector<std::u16string>& words);

    // The lengths L (2..10, at most parts.size()) for which the key of the
    // first L parts is a word, as bit L of the result.
    quint32 wordLengths(std::span<const qint32> parts) const;
    // The longest of them; 0 when no word of two or more parts begins here.
    int longestWord(std::span<const qint32> parts) const;

    qsizetype wordCount() const { return m_words; }
    // Bytes held by the tree.
    qsizetype memoryBytes() const;

private:
    static constexpr quint32 kNone = 0xFFFFFFFFu;
    quint32 child(quint32 node, char16_t unit) const;

    // Node 0 is the root; its children are found through m_rootChild.
    std::vector<quint32> m_rootChild;  // one per code unit, kNone when no word starts with it
    std::vector<quint32> m_firstChild; // per node: index of its first child; children are contiguous
    std::vector<quint16> m_childCount; // per node
    std::vector<char16_t> m_unit;      // per node: the unit that leads to it; siblings sorted
    std::vector<bool> m_word;          // per node: a word ends here
    qsizetype m_words = 0;
};

} // namespace translator
