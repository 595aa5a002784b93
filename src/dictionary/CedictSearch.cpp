#include "dictionary/CedictSearch.h"

#include "dictionary/WordForms.h"
#include "platform/Big5.h"
#include "platform/OutsideText.h"

#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace dictionary {

namespace {

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// One pass over the file, fed a piece at a time; each piece ends at a line's
// end (or the file's). The search texts are looked for in the whole piece at
// once, not line by line, so lines without them cost no more than the search
// itself; lines are counted only when a progress view wants their numbers.
// The lines taken are copied out, so a piece's memory can be used again.
class Scan {
public:
    Scan(const std::vector<QByteArray>& texts, const CedictSearch::Progress& progress) : m_progress(progress)
    {
        // No line holds a line break, and an empty text would match nothing.
        for (const QByteArray& text : texts)
            if (!text.isEmpty() && !text.contains('\r') && !text.contains('\n'))
                m_needles.push_back(text);
        m_next.resize(m_needles.size());
        m_headwords.resize(m_needles.size());
    }

    void feed(QByteArrayView piece)
    {
        m_data = piece.data();
        m_size = piece.size();
        m_pos = 0;
        std::fill(m_next.begin(), m_next.end(), kUnknown);
        while (m_pos < m_size) {
            const qsizetype hit = full() ? -1 : nextHit();
            if (hit < 0) {
                passLines(m_size);
                break;
            }
            qsizetype start = hit;
            while (start > m_pos && !isBreak(m_data[start - 1]))
                --start;
            passLines(start);
            const qsizetype end = lineEnd(hit);
            take(start, end);
            m_pos = pastBreak(end);
            lineDone();
        }
    }

    QByteArray result() const { return assemble(-1); }

private:
    static constexpr qsizetype kUnknown = -2;

    // A headword line is still taken once the result is full, while the
    // headword lines are below the limit of their own: the entry of a
    // common character stands far down the file, behind thousands of words
    // that hold it.
    bool full() const { return m_taken >= CedictSearch::kResultLimit && headwordsFull(); }
    bool headwordsFull() const { return m_headwordBytes >= CedictSearch::kResultLimit; }

    // The first occurrence of `needle` in [from, to); -1 when none.
    qsizetype find(QByteArrayView needle, qsizetype from, qsizetype to) const
    {
        const void* found = memmem(m_data + from, size_t(to - from), needle.data(), size_t(needle.size()));
        return found ? static_cast<const char*>(found) - m_data : -1;
    }

    // The first occurrence of any search text from the reading position on;
    // each text's next occurrence is kept until the reading passes it.
    qsizetype nextHit()
    {
        qsizetype first = -1;
        for (size_t i = 0; i < m_needles.size(); ++i) {
            if (m_next[i] == kUnknown || (m_next[i] >= 0 && m_next[i] < m_pos))
                m_next[i] = find(m_needles[i], m_pos, m_size);
            if (m_next[i] >= 0 && (first < 0 || m_next[i] < first))
                first = m_next[i];
        }
        return first;
    }

    qsizetype lineEnd(qsizetype from) const
    {
        while (from < m_size && !isBreak(m_data[from]))
            ++from;
        return from;
    }

    // The start of the line after the break at `at`: CR LF is one break.
    qsizetype pastBreak(qsizetype at) const
    {
        if (at >= m_size)
            return m_size;
        if (m_data[at] == '\r' && at + 1 < m_size && m_data[at + 1] == '\n')
            return at + 2;
        return at + 1;
    }

    // Goes on to `until` (a line start, or the end) past lines without a match.
    void passLines(qsizetype until)
    {
        if (!m_progress) {
            m_pos = until;
            return;
        }
        while (m_pos < until) {
            m_pos = pastBreak(lineEnd(m_pos));
            lineDone();
        }
    }

    void lineDone()
    {
        ++m_line;
        if (m_progress && m_line % CedictSearch::kProgressEvery == 0)
            m_progress(CedictSearch::shownLines(assemble(CedictSearch::kProgressLimit)));
    }

    // The line from `start` to `end` holds a search text. Each text counts
    // at its first occurrence only: at the start with a blank after it (a
    // headword), else where a character of the line starts. A headword line
    // goes with the first text it is the headword of.
    void take(qsizetype start, qsizetype end)
    {
        std::optional<size_t> headword;
        bool other = false;
        for (size_t i = 0; i < m_needles.size() && !headword; ++i) {
            const QByteArray& needle = m_needles[i];
            const qsizetype at = find(needle, start, end);
            if (at < 0)
                continue;
            const qsizetype m = needle.size();
            if (at == start && start + m < end && m_data[start + m] == ' ')
                headword = i;
            else if (startsCharacter(start, at))
                other = true;
        }
        if (headword ? headwordsFull() : (!other || m_taken >= CedictSearch::kResultLimit))
            return;
        (headword ? m_headwords[*headword] : m_others).emplace_back(m_data + start, end - start);
        m_taken += end - start + 2;
        if (headword)
            m_headwordBytes += end - start + 2;
    }

    // Whether `at` starts a character of the line and is no second byte of
    // one: a byte above 160 at a character's start is taken as a lead byte.
    bool startsCharacter(qsizetype start, qsizetype at) const
    {
        bool boundary = true;
        for (qsizetype i = start; i < at; ++i)
            boundary = !(boundary && static_cast<unsigned char>(m_data[i]) > 160);
        return boundary;
    }

    // The result so far: headword lines text by text, the last found of
    // each first, then the others; at most `limit` bytes (-1: all).
    QByteArray assemble(qsizetype limit) const
    {
        QByteArray text;
        text.reserve(limit < 0 ? m_taken : std::min(limit, m_taken));
        const auto add = [&](const QByteArray& line) {
            if (limit >= 0 && text.size() >= limit)
                return;
            text.append(line);
            text.append("\r\n", 2);
        };
        for (const std::vector<QByteArray>& lines : m_headwords)
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                add(*it);
        for (const QByteArray& line : m_others)
            add(line);
        if (limit >= 0 && text.size() > limit)
            text.truncate(limit);
        return text;
    }

    std::vector<QByteArray> m_needles;
    std::vector<qsizetype> m_next; // per search text: its next occurrence in the piece
    const CedictSearch::Progress& m_progress;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qint64 m_line = 0;
    qsizetype m_taken = 0;
    qsizetype m_headwordBytes = 0;
    std::vector<std::vector<QByteArray>> m_headwords; // per search text, in file order
    std::vector<QByteArray> m_others;
};

// Where the bytes read so far may be cut: after the last line end that is
// known whole (a CR at the very end may yet be followed by its LF).
qsizetype lastLineEnd(const char* data, qsizetype size)
{
    for (qsizetype i = size - 1; i >= 0; --i) {
        if (data[i] == '\n' || (data[i] == '\r' && i + 1 < size))
            return i + 1;
    }
    return 0;
}

// Reads the file a piece at a time into one buffer, as grep does: the cost
// follows the file's size and the memory does not.
bool scanFile(const QString& path, Scan& scan)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray buffer(CedictSearch::kReadPiece, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const qint64 got = file.read(buffer.data() + filled, buffer.size() - filled);
        if (got < 0)
            return false;
        if (got == 0) {
            scan.feed(QByteArrayView(buffer.constData(), filled));
            return true;
        }
        filled += got;
        const qsizetype cut = lastLineEnd(buffer.constData(), filled);
        if (cut == 0)
            continue;
        scan.feed(QByteArrayView(buffer.constData(), cut));
        std::memmove(buffer.data(), buffer.constData() + cut, size_t(filled - cut));
        filled -= cut;
    }
}

// A pure ASCII text is searched in lower case (A to Z only); any other as it is.
QByteArray lowerCasedIfAscii(QByteArray text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 127)
            return text;
    }
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

QByteArray CedictSearch::findLines(const QByteArray& file, const QByteArray& searchText, const Progress& progress)
{
    Scan scan({searchText}, progress);
    scan.feed(file);
    return scan.result();
}

QByteArray CedictSearch::searchTextOf(const QString& copied)
{
    return lowerCasedIfAscii(platform::toBig5(copied));
}

namespace {

// A copy as the messages quote it: as copied where Big5 can write it, else
// in the first of its traditional spellings that Big5 can write, else the
// first ("?" for what Big5 still lacks).
QString quoted(const QString& text, bool whole, const Spellings& spellings)
{
    if (whole || spellings.forms.isEmpty())
        return platform::fromBig5(platform::toBig5(text));
    for (const QString& spelling : spellings.forms) {
        bool spellingWhole = true;
        const QByteArray form = platform::toBig5(spelling, &spellingWhole);
        if (spellingWhole)
            return platform::fromBig5(form);
    }
    return platform::fromBig5(platform::toBig5(spellings.forms.front()));
}

// The Big5 bytes the copy takes once spelled: two a character, one an ASCII
// byte (a character Big5 lacks counts as the two its traditional form takes).
qsizetype spelledLength(const QString& copied)
{
    qsizetype bytes = 0;
    for (const QChar c : copied)
        bytes += c.unicode() < 0x80 ? 1 : c.isLowSurrogate() ? 0 : 2;
    return bytes;
}

} // namespace

CedictQuery CedictSearch::query(const QString& copied, const WordForms* forms, qsizetype longestLine)
{
    CedictQuery query;
    // Word by word only where a spelling could be found: that asks the word
    // dictionary at every character.
    const bool byWord = spelledLength(copied) <= longestLine;
    const auto spell = [forms, byWord](const QString& text) {
        if (!forms)
            return Spellings{};
        return byWord ? forms->of(text) : forms->eachCharacter(text);
    };
    // A Big5 byte stands for at most two code units (a surrogate pair is one
    // "?"), so a copy this long is past the limit without being converted.
    if (copied.size() > 2 * kLongestText) {
        query.tooLong = true;
        const QString excerpt = platform::shownOutsideText(copied);
        bool whole = true;
        platform::toBig5(excerpt, &whole);
        query.shownText = quoted(excerpt, whole, !whole ? spell(excerpt) : Spellings{});
        return query;
    }
    bool whole = true;
    const QByteArray big5 = platform::toBig5(copied, &whole);
    query.searchText = lowerCasedIfAscii(big5);
    query.tooLong = big5.size() > kLongestText;
    if (query.tooLong) {
        // Only quoted: in part, in its traditional form where Big5 lacks the copy's.
        const QString excerpt = platform::shownOutsideText(copied);
        query.shownText = quoted(excerpt, whole, !whole ? spell(excerpt) : Spellings{});
        return query;
    }
    const Spellings spellings = spell(copied);
    std::vector<QByteArray> traditional;
    for (const QString& spelling : spellings.forms) {
        bool spellingWhole = true;
        QByteArray form = platform::toBig5(spelling, &spellingWhole);
        if (spellingWhole && form.size() <= kLongestText
            && std::find(traditional.begin(), traditional.end(), form) == traditional.end())
            traditional.push_back(std::move(form));
    }
    // A character Big5 lacks stands as "?" in the copy, but it is in no line
    // of the file: such a text matches nothing, never a "?". The copy comes
    // first, unless it is one of the spellings of a word copied alone: those
    // go commonest first.
    const bool ranked =
        spellings.wholeWord && std::find(traditional.begin(), traditional.end(), query.searchText) != traditional.end();
    if (whole && !ranked)
        query.texts.push_back(query.searchText);
    for (const QByteArray& form : traditional)
        if (std::find(query.texts.begin(), query.texts.end(), form) == query.texts.end())
            query.texts.push_back(form);
    query.shownText = platform::shownOutsideText(quoted(copied, whole, spellings));
    return query;
}

QString CedictSearch::shownLines(const QByteArray& big5)
{
    QByteArray bytes = big5;
    return platform::fromBig5(bytes.replace("\xFF\xFF", "?"));
}

namespace {

// Everything but reading the file: the scan and the texts shown.
CedictOutcome searchWith(const CedictQuery& query, const std::function<bool(Scan&)>& read,
                         const CedictSearch::Progress& progress)
{
    CedictOutcome outcome;
    outcome.searchText = query.searchText;
    outcome.shownText = query.shownText;
    if (query.tooLong) {
        outcome.searched = false;
        outcome.box = CedictSearch::tooLongText(query.shownText);
        outcome.title = CedictSearch::tooLongTitle();
        return outcome;
    }
    Scan scan(query.texts, progress);
    outcome.fileRead = read(scan);
    outcome.result = scan.result();
    if (outcome.result.isEmpty()) {
        outcome.box = CedictSearch::noMatchText(outcome.shownText);
    } else {
        // A line cut off by the limit has lost its line feed and is no entry.
        const QByteArray shown = outcome.result.left(CedictSearch::kShownLimit);
        outcome.entries = int(shown.count('\n'));
        outcome.box = CedictSearch::shownLines(shown) + CedictSearch::completedMarker();
    }
    outcome.title = CedictSearch::completedTitle(outcome.entries, outcome.shownText);
    return outcome;
}

} // namespace

CedictOutcome CedictSearch::runOnBytes(const QByteArray& file, const CedictQuery& query, const Progress& progress)
{
    CedictOutcome outcome = searchWith(
        query,
        [&file](Scan& scan) {
            scan.feed(file);
            return true;
        },
        progress);
    outcome.fileRead = false;
    return outcome;
}

CedictOutcome CedictSearch::run(const QString& path, const CedictQuery& query, const Progress& progress)
{
    return searchWith(
        query, [&path](Scan& scan) { return scanFile(path, scan); }, progress);
}

QString CedictSearch::searchingTitle(const QString& shown)
{
    return QStringLiteral(" Searching CEDICT for { ") + shown + QStringLiteral(" }");
}

QString CedictSearch::completedTitle(int entries, const QString& shown)
{
    if (entries == 1)
        return QStringLiteral("  SEARCH COMPLETED:  One matching entry for  { ") + shown + QStringLiteral(" }");
    if (entries > 1)
        return QStringLiteral(" SEARCH COMPLETED: %1 matching entries for  { ").arg(entries) + shown
               + QStringLiteral(" }");
    return QStringLiteral(" SEARCH COMPLETED");
}

QString CedictSearch::noMatchText(const QString& shown)
{
    return QStringLiteral("------ No matching entries in CEDICT for  { ") + shown + QStringLiteral(" }");
}

QString CedictSearch::completedMarker()
{
    return QStringLiteral("****** Search completed ******");
}

QString CedictSearch::tooLongTitle()
{
    return QStringLiteral(" NOT SEARCHED: the copied text is longer than any CEDICT entry");
}

QString CedictSearch::tooLongText(const QString& shown)
{
    return QStringLiteral("------ Not searched: the copied text is longer than any entry in CEDICT  { ") + shown
           + QStringLiteral(" }");
}

} // namespace dictionary
