/*
 * Builds a prefix tree of dictionary words and queries it, kept in one flat, aligned image. build
 * reads the words that have a translation and the traditional-to-simplified pairs. fromWords files
 * each word under its own units and, where they differ, its simplified units, lays the tree out
 * level by level, and packs it with imageOf. fromImage instead adopts an outside image once attach
 * and isSound accept it. Every look-up walks child from the root, node 0, through spans into the
 * image that m_owner keeps alive.
 */
#include "translator/WordIndex.h"

#include "dictionary/CharacterCode.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace translator {

WordIndex::SimplifiedForms WordIndex::readSimplifiedForms(const platform::Database& characters, QString* error)
{
    WordIndex::SimplifiedForms forms;
    // "> ''" rather than "<> ''": the same rows, read through the index on
    // forenklaform where the file has one.
    QSqlQuery query = characters.run(
        QStringLiteral("SELECT teckenkod, forenklaform FROM chinese WHERE forenklaform > ''"), {}, error);
    while (query.next()) {
        // A row whose codes do not parse, or whose simplified unit equals the unit itself, adds no
        // pair.
        const auto unit = dictionary::unitOfCode(query.value(0).toString().trimmed());
        const auto simplified = dictionary::unitOfCode(query.value(1).toString().trimmed());
        if (unit && simplified && *unit != *simplified)
            forms.emplace(*unit, *simplified);
    }
    return forms;
}

WordIndex WordIndex::build(const platform::Database& words, const platform::Database* characters, QString* error)
{
    // Without the simplified forms the words are still found in traditional
    // script; the error says they are missing.
    QString formsError;
    // Without a character database the forms are empty, and every key is the word's own units.
    const SimplifiedForms forms = characters ? readSimplifiedForms(*characters, &formsError) : SimplifiedForms{};
    WordIndex index = build(words, forms, error);
    // The words' error takes precedence; the forms' error is reported only where reading the words
    // set none.
    if (error && error->isEmpty() && !formsError.isEmpty())
        *error = formsError;
    return index;
}

WordIndex WordIndex::build(const platform::Database& words, const SimplifiedForms& simplified, QString* error)
{
    // The word look-up joins chinese and transl, so a word without a
    // translation is never shown; it is left out here too.
    QSqlQuery query = words.run(QStringLiteral("SELECT chinese FROM chinese WHERE EXISTS "
                                               "(SELECT 1 FROM transl WHERE transl.chinaid = chinese.chinaid)"),
                                {}, error);
    std::vector<std::u16string> found;
    // Words that unitsOfWord cannot turn into code units are dropped.
    while (query.next())
        if (auto units = dictionary::unitsOfWord(query.value(0).toString()))
            found.push_back(std::move(*units));
    return fromWords(found, simplified);
}

namespace {

// The image's parts, in their order: four counts, the 32-bit arrays, then
// the 16-bit ones, so every part is aligned when the image is.
struct Counts {
    // Four quint32s make 16 bytes with no padding, so the 32-bit arrays after them start 4-byte
    // aligned.
    quint32 nodes = 0;
    quint32 keyWords = 0;
    quint32 storedUnits = 0;
    quint32 storedWords = 0;
};
// One root slot per possible UTF-16 unit, so the root's children are found by direct indexing
// rather than search.
constexpr qsizetype kRootChildren = 0x10000;

qint64 imageSize(const Counts& c)
{
    const qint64 n = c.nodes;
    const qint64 size = qint64(sizeof(Counts)) + 4 * (kRootChildren + 2 * n + c.keyWords + qint64(c.storedWords) + 1)
                        + 2 * (3 * n + c.storedUnits);
    // One node and nothing else gives 16 + 4 × (65536 + 2 + 1) + 2 × 3 = 262178, rounded up to
    // whole 8-byte words: 262184. attach demands exactly this size.
    return (size + 7) / 8 * 8;
}

// The tree as it is built, before it is laid out in its image.
struct Tree {
    std::vector<quint32> rootChild;
    std::vector<quint32> firstChild;
    std::vector<quint16> childCount;
    std::vector<char16_t> unit;
    std::vector<quint32> keysFirst;
    std::vector<quint16> keysCount;
    std::vector<quint32> keyWords;
    std::vector<char16_t> storedUnits;
    std::vector<quint32> storedStart;
};

template <typename T>
char* put(char* at, const std::vector<T>& values)
{
    // Skipped for an empty vector, whose data() may be null.
    if (!values.empty())
        std::memcpy(at, values.data(), values.size() * sizeof(T));
    return at + values.size() * sizeof(T);
}

// Held as 64-bit words, so the image is aligned for every part.
std::vector<quint64> imageOf(const Tree& tree)
{
    // storedStart always ends with the closing offset pushed after the last word, so size() − 1 is
    // the word count and never wraps.
    const Counts counts{quint32(tree.unit.size()), quint32(tree.keyWords.size()), quint32(tree.storedUnits.size()),
                        quint32(tree.storedStart.size() - 1)};
    std::vector<quint64> image(size_t(imageSize(counts) / 8), 0);
    char* at = reinterpret_cast<char*>(image.data());
    std::memcpy(at, &counts, sizeof counts);
    at += sizeof counts;
    // Written in the order imageSize counts the parts and attach reads them back. Changing one
    // order means changing all three.
    at = put(at, tree.rootChild);
    at = put(at, tree.firstChild);
    at = put(at, tree.keysFirst);
    at = put(at, tree.keyWords);
    at = put(at, tree.storedStart);
    at = put(at, tree.childCount);
    at = put(at, tree.keysCount);
    at = put(at, tree.unit);
    put(at, tree.storedUnits);
    return image;
}

template <typename T>
std::span<const T> take(const char*& at, qint64 count)
{
    // No copy: the span points into the image and is valid only while the image's owner lives.
    const auto* first = reinterpret_cast<const T*>(at);
    at += count * qint64(sizeof(T));
    return {first, size_t(count)};
}

} // namespace

WordIndex WordIndex::fromWords(const std::vector<std::u16string>& given, const SimplifiedForms& simplified)
{
    std::vector<std::u16string> stored;
    stored.reserve(given.size());
    // Empty and over-long words are left out. The sort and unique then drop duplicates, so each
    // stored word has one index.
    for (const std::u16string& w : given)
        if (!w.empty() && w.size() <= kLongestWord)
            stored.push_back(w);
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());

    Tree index;
    // Every stored word under its own key and, where that differs, its simplified key.
    struct Entry {
        std::u16string key;
        bool own;
        quint32 word;
    };
    std::vector<Entry> entries;
    entries.reserve(stored.size() * 2);
    index.storedStart.reserve(stored.size() + 1);
    for (size_t w = 0; w < stored.size(); ++w) {
        // Word w occupies storedUnits from storedStart[w] up to storedStart[w + 1].
        index.storedStart.push_back(static_cast<quint32>(index.storedUnits.size()));
        index.storedUnits.insert(index.storedUnits.end(), stored[w].begin(), stored[w].end());
        std::u16string key = stored[w];
        for (char16_t& unit : key)
            if (const auto at = simplified.find(unit); at != simplified.end())
                unit = at->second;
        if (key != stored[w])
            entries.push_back({std::move(key), false, static_cast<quint32>(w)});
        entries.push_back({stored[w], true, static_cast<quint32>(w)});
    }
    index.storedStart.push_back(static_cast<quint32>(index.storedUnits.size()));
    // Keys ascend. Within one key, b.own and a.own are swapped, so entries under their own key
    // come before simplified ones, then by word index. For example, own-key word 7 sorts before
    // word 3 reaching the same key through simplification.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.key, b.own, a.word) < std::tie(b.key, a.own, b.word);
    });

    // The distinct keys, each with its stored words in keyWords.
    std::vector<std::u16string> keys;
    std::vector<std::pair<quint32, quint16>> keyWords; // per key: first entry, count
    // Equal keys are adjacent after the sort. Each run becomes one key with its words contiguous
    // in index.keyWords, and keys[i] pairs with keyWords[i], which the tree building relies on.
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        const quint32 first = static_cast<quint32>(index.keyWords.size());
        while (j < entries.size() && entries[j].key == entries[i].key)
            index.keyWords.push_back(entries[j++].word);
        keys.push_back(std::move(entries[i].key));
        keyWords.emplace_back(first, static_cast<quint16>(std::min<size_t>(j - i, 0xFFFF)));
        i = j;
    }
    entries.clear();
    entries.shrink_to_fit();

    index.rootChild.assign(kRootChildren, kNone);
    // Level by level: the children of every node of a level are the distinct
    // next units of the sorted keys that share the node's prefix, so each
    // level's nodes come out contiguous and sorted.
    struct Span {
        quint32 node;
        size_t from, to; // the keys that pass through the node
    };
    auto addNode = [&index](char16_t unit) {
        index.firstChild.push_back(kNone);
        index.childCount.push_back(0);
        index.unit.push_back(unit);
        index.keysFirst.push_back(kNone);
        index.keysCount.push_back(0);
        return static_cast<quint32>(index.unit.size() - 1);
    };
    // Node 0 is the root and carries no unit. No child can be node 0, which isSound checks.
    addNode(0);
    // Each Span is a node with the half-open range of sorted keys beneath it. The loop ends at a
    // level that adds no children.
    std::vector<Span> level{{0, 0, keys.size()}};
    for (size_t depth = 0; !level.empty(); ++depth) {
        std::vector<Span> next;
        for (const Span& parent : level) {
            size_t i = parent.from;
            // The key that ends at this node comes first in sorted order.
            while (i < parent.to && keys[i].size() == depth)
                ++i;
            // The children are the nodes added next, contiguous from here and in ascending unit
            // order since the keys are sorted. child's binary search needs both.
            const quint32 first = static_cast<quint32>(index.unit.size());
            quint16 count = 0;
            while (i < parent.to) {
                const char16_t unit = keys[i][depth];
                size_t j = i;
                while (j < parent.to && keys[j][depth] == unit)
                    ++j;
                const quint32 node = addNode(unit);
                // Among keys sharing this unit, the one ending here is the shortest, so it sorts
                // first, at i. For keys AB and ABC under node A, at depth 1 both give B, and AB's
                // words go on the new node.
                if (keys[i].size() == depth + 1) {
                    index.keysFirst[node] = keyWords[i].first;
                    index.keysCount[node] = keyWords[i].second;
                }
                // Root children also go into the direct table that child uses for node 0.
                if (parent.node == 0)
                    index.rootChild[unit] = node;
                next.push_back({node, i, j});
                ++count;
                i = j;
            }
            // A childless node keeps firstChild kNone with count 0, the pair isSound accepts.
            if (count > 0) {
                index.firstChild[parent.node] = first;
                index.childCount[parent.node] = count;
            }
        }
        level = std::move(next);
    }
    auto image = std::make_shared<const std::vector<quint64>>(imageOf(index));
    WordIndex built;
    // attach's checks hold by construction: the root makes nodes at least 1, the size comes from
    // imageSize, and vector<quint64> storage is aligned.
    built.attach({reinterpret_cast<const char*>(image->data()), image->size() * sizeof(quint64)});
    built.m_owner = std::move(image);
    return built;
}

std::optional<WordIndex> WordIndex::fromImage(std::shared_ptr<const void> owner, std::span<const char> image)
{
    WordIndex index;
    // An outside image is adopted only if its counts match its size and every offset in it stays
    // in range; otherwise nothing is returned.
    if (!index.attach(image) || !index.isSound())
        return std::nullopt;
    index.m_owner = std::move(owner);
    return index;
}

bool WordIndex::attach(std::span<const char> image)
{
    // Too short for the counts, or not 4-byte aligned for the 32-bit arrays, gives no index.
    if (image.size() < sizeof(Counts) || reinterpret_cast<quintptr>(image.data()) % alignof(quint32) != 0)
        return false;
    Counts c;
    std::memcpy(&c, image.data(), sizeof c);
    // An image without the root node, or of any size but the one its counts imply (padding
    // included), is refused.
    if (c.nodes == 0 || imageSize(c) != qint64(image.size()))
        return false;
    const char* at = image.data() + sizeof c;
    m_image = image;
    m_rootChild = take<quint32>(at, kRootChildren);
    m_firstChild = take<quint32>(at, c.nodes);
    m_keysFirst = take<quint32>(at, c.nodes);
    m_keyWords = take<quint32>(at, c.keyWords);
    m_storedStart = take<quint32>(at, qint64(c.storedWords) + 1);
    m_childCount = take<quint16>(at, c.nodes);
    m_keysCount = take<quint16>(at, c.nodes);
    m_unit = take<char16_t>(at, c.nodes);
    m_storedUnits = take<char16_t>(at, c.storedUnits);
    return true;
}

bool WordIndex::isSound() const
{
    const size_t nodes = m_unit.size();
    for (const quint32 node : m_rootChild)
        if (node != kNone && (node == 0 || node >= nodes))
            return false;
    for (size_t node = 0; node < nodes; ++node) {
        const quint32 first = m_firstChild[node];
        // Sums are taken in 64 bits, so a huge first plus its count cannot wrap past the check.
        if (first == kNone ? m_childCount[node] != 0 : (first == 0 || first + quint64(m_childCount[node]) > nodes))
            return false;
        // keysFirst is checked only where keysCount is nonzero. Nodes without a key keep kNone
        // there, and storedWords reads nothing from them.
        if (m_keysCount[node] != 0 && m_keysFirst[node] + quint64(m_keysCount[node]) > m_keyWords.size())
            return false;
    }
    const size_t words = m_storedStart.size() - 1;
    for (const quint32 word : m_keyWords)
        if (word >= words)
            return false;
    // Offsets starting at 0, ending at the units' end and never decreasing keep every slice
    // storedWords takes inside storedUnits.
    if (m_storedStart.front() != 0 || m_storedStart.back() != m_storedUnits.size())
        return false;
    for (size_t w = 0; w < words; ++w)
        if (m_storedStart[w] > m_storedStart[w + 1])
            return false;
    return true;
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
    // Children sit contiguously from firstChild in ascending unit order, so a binary search finds
    // the unit. A child's node number is its position in m_unit.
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
        // Any other part outside 0..0xFFFF stops the walk.
        if (part < 0 || part > 0xFFFF)
            break;
        node = child(node, static_cast<char16_t>(part));
        if (node == kNone)
            break;
        // Bit i + 1 marks parts 0..i, leading skipped parts included, as a key with words. Only
        // two parts or more are recorded. With keys AB and ABC and parts A B C, bits 2 and 3 give
        // 12.
        if (i >= 1 && m_keysCount[node] > 0)
            lengths |= 1u << (i + 1);
    }
    return lengths;
}

int WordIndex::longestWord(std::span<const qint32> parts) const
{
    const quint32 lengths = wordLengths(parts);
    // The highest set bit is the longest length: 12 gives 3. clz is never called on 0.
    return lengths == 0 ? 0 : 31 - __builtin_clz(lengths);
}

quint32 WordIndex::nodeOf(std::span<const qint32> parts) const
{
    // Same walk as wordLengths with no length cap. It gives the node reached, or the root for
    // parts that are empty or all skipped.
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
    // The root stands for no key, so empty or all-skipped parts find nothing.
    if (node == kNone || node == 0)
        return words;
    // Words come in keyWords order: those under their own key first, then those reached through
    // their simplified form, each by sorted position.
    for (quint32 k = m_keysFirst[node]; k < m_keysFirst[node] + m_keysCount[node]; ++k) {
        const quint32 word = m_keyWords[k];
        words.emplace_back(m_storedUnits.begin() + m_storedStart[word],
                           m_storedUnits.begin() + m_storedStart[word + 1]);
    }
    return words;
}

qsizetype WordIndex::memoryBytes() const
{
    // The image's bytes plus the index object itself.
    return static_cast<qsizetype>(m_image.size()) + static_cast<qsizetype>(sizeof(WordIndex));
}

} // namespace translator
