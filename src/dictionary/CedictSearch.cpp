#include "dictionary/CedictSearch.h"

#include "platform/Big5.h"

#include <QByteArrayView>
#include <QFile>
#include <cstring>
#include <utility>
#include <vector>

namespace dictionary {

namespace {

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// One pass over the file. The search text is looked for in the whole file at
// once, not line by line, so lines without it cost no more than the search
// itself; lines are counted only when a progress view wants their numbers.
class Scan {
public:
    Scan(QByteArrayView file, QByteArrayView needle, const CedictSearch::Progress& progress)
        : m_data(file.data())
        , m_size(file.size())
        , m_needle(needle)
        , m_progress(progress)
    {
    }

    QByteArray run()
    {
        // No line holds a line break, and an empty text would match nothing.
        const bool searchable = !m_needle.isEmpty() && !m_needle.contains('\r') && !m_needle.contains('\n');
        while (m_pos < m_size) {
            const qsizetype hit = (searchable && !full()) ? find() : -1;
            if (hit < 0) {
                passLines(m_size);
                break;
            }
            qsizetype start = hit;
            while (start > m_pos && !isBreak(m_data[start - 1]))
                --start;
            passLines(start);
            const qsizetype end = lineEnd(hit + m_needle.size());
            take(start, hit, end);
            m_pos = pastBreak(end);
            lineDone();
        }
        return assemble(-1);
    }

private:
    using Span = std::pair<qsizetype, qsizetype>; // start and length of a line

    bool full() const { return m_taken >= CedictSearch::kResultLimit; }

    qsizetype find() const
    {
        const void* found = memmem(m_data + m_pos, size_t(m_size - m_pos), m_needle.data(), size_t(m_needle.size()));
        return found ? static_cast<const char*>(found) - m_data : -1;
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
            m_progress(platform::fromBig5(assemble(CedictSearch::kProgressLimit)));
    }

    // The line from `start` to `end` holds the text first at `hit`.
    void take(qsizetype start, qsizetype hit, qsizetype end)
    {
        if (full())
            return;
        const qsizetype m = m_needle.size();
        const bool headword = hit == start && start + m < end && m_data[start + m] == ' ';
        if (!headword && !startsCharacter(start, hit))
            return;
        (headword ? m_headwords : m_others).emplace_back(start, end - start);
        m_taken += end - start + 2;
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

    // The result so far: headword lines, the last found first, then the
    // others; at most `limit` bytes (-1: all).
    QByteArray assemble(qsizetype limit) const
    {
        QByteArray text;
        text.reserve(limit < 0 ? m_taken : std::min(limit, m_taken));
        const auto add = [&](const Span& line) {
            if (limit >= 0 && text.size() >= limit)
                return;
            text.append(m_data + line.first, line.second);
            text.append("\r\n", 2);
        };
        for (auto it = m_headwords.rbegin(); it != m_headwords.rend(); ++it)
            add(*it);
        for (const Span& line : m_others)
            add(line);
        if (limit >= 0 && text.size() > limit)
            text.truncate(limit);
        return text;
    }

    const char* m_data;
    qsizetype m_size;
    QByteArrayView m_needle;
    const CedictSearch::Progress& m_progress;
    qsizetype m_pos = 0;
    qint64 m_line = 0;
    qsizetype m_taken = 0;
    std::vector<Span> m_headwords;
    std::vector<Span> m_others;
};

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
    return Scan(file, searchText, progress).run();
}

QByteArray CedictSearch::searchTextOf(const QString& copied)
{
    return lowerCasedIfAscii(platform::toBig5(copied));
}

CedictOutcome CedictSearch::runOnBytes(const QByteArray& file, const QString& copied, const Progress& progress)
{
    CedictOutcome outcome;
    const QByteArray big5 = platform::toBig5(copied);
    outcome.shownText = platform::fromBig5(big5);
    outcome.searchText = lowerCasedIfAscii(big5);
    outcome.result = findLines(file, outcome.searchText, progress);
    if (outcome.result.isEmpty()) {
        outcome.box = noMatchText(outcome.shownText);
    } else {
        // A line cut off by the limit has lost its line feed and is no entry.
        const QByteArray shown = outcome.result.left(kShownLimit);
        outcome.entries = int(shown.count('\n'));
        outcome.box = platform::fromBig5(shown) + completedMarker();
    }
    outcome.title = completedTitle(outcome.entries, outcome.shownText);
    return outcome;
}

CedictOutcome CedictSearch::run(const QString& path, const QString& copied, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return runOnBytes({}, copied, progress);
    // Read whole in one go: faster than mapping it, whose page faults cost
    // more than the copy.
    const QByteArray bytes = file.readAll();
    CedictOutcome outcome = runOnBytes(bytes, copied, progress);
    outcome.fileRead = true;
    return outcome;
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

} // namespace dictionary
