#include "translator/WordIndex.h"

#include "dictionary/CharacterCode.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <algorithm>
#include <tuple>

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

// Every character with a simplified form other than itself.
WordIndex::SimplifiedForms simplifiedFormsOf(const platform::Database& characters, QString* error)
{
    WordIndex::SimplifiedForms forms;
    QSqlQuery query = characters.run(
        QStringLiteral("SELECT teckenkod, forenklaform FROM chinese WHERE forenklaform <> ''"), {}, error);
    while (query.next()) {
        const auto unit = dictionary::unitOfCode(query.value(0).toString().trimmed());
        const auto simplified = dictionary::unitOfCode(query.value(1).toString().trimmed());
        if (unit && simplified && *unit != *simplified)
            forms.emplace(*unit, *simplified);
    }
    return forms;
}

} // namespace

WordIndex WordIndex::build(const platform::Database& words, const platform::Database* characters, QString* error)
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
    // Without the simplified forms the words are still found in traditional script.
    return fromWords(found, characters ? simplifiedFormsOf(*characters, nullptr) : SimplifiedForms{});
}

WordIndex WordIndex::fromWords(const std::vector<std::u16string>& given, const SimplifiedForms& simplified)
{
    std::vector<std::u16string> stored;
    stored.reserve(given.size());
    for (const std::u16string& w : given)
        if (!w.empty() && w.size() <= kLongestWord)
            stored.push_back(w);
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());

    WordIndex index;
    // Every stored word under its own key and, where that differs, its simplified key.
    struct Entry {
        std::u16string key;
        bool own;
        quint32 word;
    };
    std::vector<Entry> entries;
    entries.reserve(stored.size() * 2);
    index.m_storedStart.reserve(stored.size() + 1);
    for (size_t w = 0; w < stored.size(); ++w) {
        index.m_storedStart.push_back(static_cast<quint32>(index.m_storedUnits.size()));
        index.m_storedUnits.insert(index.m_storedUnits.end(), stored[w].begin(), stored[w].end());
        std::u16string key = stored[w];
        for (char16_t& unit : key)
            if (const auto at = simplified.find(unit); at != simplified.end())
                unit = at->second;
        if (key != stored[w])
            entries.push_back({std::move(key), false, static_cast<quint32>(w)});
        entries.push_back({stored[w], true, static_cast<quint32>(w)});
    }
    index.m_storedStart.push_back(static_cast<quint32>(index.m_storedUnits.size()));
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.key, b.own, a.word) < std::tie(b.key, a.own, b.word);
    });

    // The distinct keys, each with its stored words in m_keyWords.
    std::vector<std::u16string> keys;
    std::vector<std::pair<quint32, quint16>> keyWords; // per key: first entry, count
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        const quint32 first = static_cast<quint32>(index.m_keyWords.size());
        while (j < entries.size() && entries[j].key == entries[i].key)
            index.m_keyWords.push_back(entries[j++].word);
        keys.push_back(std::move(entries[i].key));
        keyWords.emplace_back(first, static_cast<quint16>(std::min<size_t>(j - i, 0xFFFF)));
        i = j;
    }
    entries.clear();
    entries.shrink_to_fit();

    index.m_rootChild.assign(0x10000, kNone);
    // Level by level: the children of every node of a level are the distinct
    // next units of the sorted keys that share the node's prefix, so each
    // level's nodes come out contiguous and sorted.
    struct Span {
        quint32 node;
        size_t from, to; // the keys that pass through the node
    };
    auto addNode = [&index](char16_t unit) {
        index.m_firstChild.push_back(kNone);
        index.m_childCount.push_back(0);
        index.m_unit.push_back(unit);
        index.m_keysFirst.push_back(kNone);
        index.m_keysCount.push_back(0);
        return static_cast<quint32>(index.m_unit.size() - 1);
    };
    addNode(0);
    std::vector<Span> level{{0, 0, keys.size()}};
    for (size_t depth = 0; !level.empty(); ++depth) {
        std::vector<Span> next;
        for (const Span& parent : level) {
            size_t i = parent.from;
            // The key that ends at this node comes first in sorted order.
            while (i < parent.to && keys[i].size() == depth)
                ++i;
            const quint32 first = static_cast<quint32>(index.m_unit.size());
            quint16 count = 0;
            while (i < parent.to) {
                const char16_t unit = keys[i][depth];
                size_t j = i;
                while (j < parent.to && keys[j][depth] == unit)
                    ++j;
                const quint32 node = addNode(unit);
                if (keys[i].size() == depth + 1) {
                    index.m_keysFirst[node] = keyWords[i].first;
                    index.m_keysCount[node] = keyWords[i].second;
                }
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
    index.m_keysFirst.shrink_to_fit();
    index.m_keysCount.shrink_to_fit();
    index.m_keyWords.shrink_to_fit();
    index.m_storedUnits.shrink_to_fit();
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
        // Parts without a code before the first code add nothing (a word may
        // begin on such a tile); once a code has come, one ends the key, so
        // no word reaches across a full stop or a line break.
        if (part == kSkip && node == 0)
            continue;
        if (part < 0 || part > 0xFFFF)
            break;
        node = child(node, static_cast<char16_t>(part));
        if (node == kNone)
            break;
        if (i >= 1 && m_keysCount[node] > 0)
            lengths |= 1u << (i + 1);
    }
    return lengths;
}

int WordIndex::longestWord(std::span<const qint32> parts) const
{
    const quint32 lengths = wordLengths(parts);
    return lengths == 0 ? 0 : 31 - __builtin_clz(lengths);
}

quint32 WordIndex::nodeOf(std::span<const qint32> parts) const
{
    quint32 node = 0;
    for (const qint32 part : parts) {
        if (part == kSkip && node == 0)
            continue;
        if (part < 0 || part > 0xFFFF)
            return kNone;
        node = child(node, static_cast<char16_t>(part));
        if (node == kNone)
            return kNone;
    }
    return node;
}

std::vector<std::u16string> WordIndex::storedWords(std::span<const qint32> parts) const
{
    std::vector<std::u16string> words;
    const quint32 node = nodeOf(parts);
    if (node == kNone || node == 0)
        return words;
    for (quint32 k = m_keysFirst[node]; k < m_keysFirst[node] + m_keysCount[node]; ++k) {
        const quint32 word = m_keyWords[k];
        words.emplace_back(m_storedUnits.begin() + m_storedStart[word],
                           m_storedUnits.begin() + m_storedStart[word + 1]);
    }
    return words;
}

qsizetype WordIndex::memoryBytes() const
{
    return static_cast<qsizetype>(m_rootChild.capacity() * sizeof(quint32) + m_firstChild.capacity() * sizeof(quint32)
                                  + m_childCount.capacity() * sizeof(quint16) + m_unit.capacity() * sizeof(char16_t)
                                  + m_keysFirst.capacity() * sizeof(quint32) + m_keysCount.capacity() * sizeof(quint16)
                                  + m_keyWords.capacity() * sizeof(quint32)
                                  + m_storedUnits.capacity() * sizeof(char16_t)
                                  + m_storedStart.capacity() * sizeof(quint32) + sizeof(WordIndex));
}

} // namespace translator
