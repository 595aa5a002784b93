#include "translator/WordIndex.h"

#include "dictionary/CharacterCode.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <algorithm>

namespace translator {

namespace {

// A stored word as code units; nothing when it is no clean run of codes
// (such a value can only equal a key made of odd codes, which no tile has).
std::optional<std::u16string> unitsOf(const QString& stored)
{
    if (stored.isEmpty() || stored.size() % 6 != 0)
        return std::nullopt;
    std::u16string units;
    for (qsizetype at = 0; at < stored.size(); at += 6) {
        const auto unit = dictionary::unitOfCode(QStringView(stored).sliced(at, 6));
        if (!unit)
            return std::nullopt;
        units.push_back(*unit);
    }
    return units;
}

} // namespace

WordIndex WordIndex::build(const platform::Database& words, QString* error)
{
    // The word look-up joins chinese and transl, so a word without a
    // translation is never shown; it is left out here too.
    QSqlQuery query = words.run(QStringLiteral("SELECT chinese FROM chinese WHERE EXISTS "
                                               "(SELECT 1 FROM transl WHERE transl.chinaid = chinese.chinaid)"),
                                {}, error);
    std::vector<std::u16string> found;
    while (query.next())
        if (auto units = unitsOf(query.value(0).toString()))
            found.push_back(std::move(*units));
    return fromWords(found);
}

WordIndex WordIndex::fromWords(const std::vector<std::u16string>& given)
{
    std::vector<std::u16string> words;
    words.reserve(given.size());
    for (const std::u16string& w : given)
        if (!w.empty() && w.size() <= kLongestWord)
            words.push_back(w);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());

    WordIndex index;
    index.m_words = static_cast<qsizetype>(words.size());
    index.m_rootChild.assign(0x10000, kNone);

    // Level by level: the children of every node of a level are the distinct
    // next units of the sorted words that share the node's prefix, so each
    // level's nodes come out contiguous and sorted.
    struct Span {
        quint32 node;
        size_t from, to; // the words that pass through the node
    };
    index.m_firstChild.push_back(kNone);
    index.m_childCount.push_back(0);
    index.m_unit.push_back(0);
    index.m_word.push_back(false);
    std::vector<Span> level{{0, 0, words.size()}};
    for (size_t depth = 0; !level.empty(); ++depth) {
        std::vector<Span> next;
        for (const Span& parent : level) {
            size_t i = parent.from;
            // Words that end at this node come first in sorted order.
            while (i < parent.to && words[i].size() == depth)
                ++i;
            const quint32 first = static_cast<quint32>(index.m_unit.size());
            quint16 count = 0;
            while (i < parent.to) {
                const char16_t unit = words[i][depth];
                size_t j = i;
                bool ends = false;
                while (j < parent.to && words[j][depth] == unit) {
                    ends = ends || words[j].size() == depth + 1;
                    ++j;
                }
                const quint32 node = static_cast<quint32>(index.m_unit.size());
                index.m_firstChild.push_back(kNone);
                index.m_childCount.push_back(0);
                index.m_unit.push_back(unit);
                index.m_word.push_back(ends);
                if (parent.node == 0)
                    index.m_rootChild[unit] = node;
                next.push_back({node, i, j});
                ++count;
                i = j;
            }
            if (count > 0) {
                index.m_firstChild[parent.node] = first;
                index.m_childCount[parent.node] = count;
            }
        }
        level = std::move(next);
    }
    index.m_firstChild.shrink_to_fit();
    index.m_childCount.shrink_to_fit();
    index.m_unit.shrink_to_fit();
    index.m_word.shrink_to_fit();
    return index;
}

quint32 WordIndex::child(quint32 node, char16_t unit) const
{
    if (node == 0)
        return m_rootChild.empty() ? kNone : m_rootChild[unit];
    const quint32 first = m_firstChild[node];
    if (first == kNone)
        return kNone;
    const auto begin = m_unit.begin() + first;
    const auto end = begin + m_childCount[node];
    const auto at = std::lower_bound(begin, end, unit);
    return at != end && *at == unit ? static_cast<quint32>(at - m_unit.begin()) : kNone;
}

quint32 WordIndex::wordLengths(std::span<const qint32> parts) const
{
    quint32 lengths = 0;
    quint32 node = 0;
    const size_t n = std::min<size_t>(parts.size(), kLongestWord);
    for (size_t i = 0; i < n; ++i) {
        const qint32 part = parts[i];
        if (part == kNoMatch || (part != kSkip && (part < 0 || part > 0xFFFF)))
            break;
        if (part != kSkip) {
            node = child(node, static_cast<char16_t>(part));
            if (node == kNone)
                break;
        }
        if (i >= 1 && node != 0 && m_word[node])
            lengths |= 1u << (i + 1);
    }
    return lengths;
}

int WordIndex::longestWord(std::span<const qint32> parts) const
{
    const quint32 lengths = wordLengths(parts);
    return lengths == 0 ? 0 : 31 - __builtin_clz(lengths);
}

qsizetype WordIndex::memoryBytes() const
{
    return static_cast<qsizetype>(m_rootChild.capacity() * sizeof(quint32) + m_firstChild.capacity() * sizeof(quint32)
                                  + m_childCount.capacity() * sizeof(quint16) + m_unit.capacity() * sizeof(char16_t)
                                  + m_word.capacity() / 8 + sizeof(WordIndex));
}

} // namespace translator
