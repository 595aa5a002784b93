/*
 * Runs an English or pinyin search of the word dictionary and fills a SearchDisplay from its rows,
 * either one word at a time or as a list. search clears the display, keeps the match and text, and
 * reads the first page into m_cursor. more then steps the cursor: advance reads the next page from
 * m_fetched on until a short page sets m_complete, and fetchRest reads every remaining row for a
 * list. showWord and showList draw rows through a Lookup that reads each character row once. more
 * reuses the text and match kept by the last search, so search must run first.
 */
#include "dictionary/WordSearch.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"
#include "input/RadicalCodes.h"
#include "input/ToneMarks.h"

#include <QHash>

namespace dictionary {

// The character and translation look-ups of one search. A list shows the
// same characters again and again, so each code is looked up once.
class WordSearch::Lookup {
public:
    // Lives for one search or more call, so its cache holds rows only for that call.
    explicit Lookup(const SearchSources& sources) : m_sources(sources) {}

    const CharacterRow* character(const QString& code)
    {
        if (!m_sources.characters)
            return nullptr;
        // Keys are lowercased so that codes differing only in case share one entry. Misses are
        // cached too, as an empty optional, so an unknown code is asked once.
        const QString key = code.toLower();
        auto it = m_characters.find(key);
        if (it == m_characters.end())
            it = m_characters.insert(key, CharacterDatabase(*m_sources.characters).byCode(code));
        // Null for a missing row as for a missing database; callers treat both as a character
        // without a row.
        return it->has_value() ? &**it : nullptr;
    }

    QStringList translations(qint64 chinaid) const
    {
        // Meanings are not cached and no error is asked for; without the word database the list is
        // empty.
        return m_sources.words ? WordDictionary(*m_sources.words).translationsOf(chinaid) : QStringList();
    }

private:
    SearchSources m_sources;
    QHash<QString, std::optional<CharacterRow>> m_characters;
};

namespace {

QString simplifiedForm(const CharacterRow* row)
{
    return row ? row->forenklaform.trimmed() : QString();
}

// The form a character is shown in: its simplified form in simplified mode
// where it has one, else the code itself.
QString shownForm(const QString& code, const CharacterRow* row, bool simplified)
{
    const QString form = simplified ? simplifiedForm(row) : QString();
    // In traditional mode this is always the code; in simplified mode a character with no
    // forenklaform keeps its code.
    return form.isEmpty() ? code : form;
}

QString numberText(const CharacterRow* row)
{
    // An empty text for a missing row keeps the found numbers lined up with the characters.
    return row ? QString::number(row->nummer) : QString();
}

// A blank between the two halves of a character beyond U+FFFF would break it.
bool endsWithHighSurrogate(const QString& text)
{
    return !text.isEmpty() && text.back().isHighSurrogate();
}

// The radical of a radical-and-strokes text: the number before its point.
int radicalNumber(const QString& radicalStrokes, int point)
{
    bool ok = false;
    // For example, "12.3" with the point at 2 gives 12; a non-number before the point gives 0.
    const int number = radicalStrokes.left(point).trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

SearchDisplay WordSearch::search(const QString& typed, const SearchOptions& options, const SearchSources& sources)
{
    SearchDisplay shown;
    // An empty pinyin text returns a default display and leaves the previous cursor open. An
    // English search goes on even with empty text.
    if (m_kind == Kind::Pinyin && typed.isEmpty())
        return shown;
    shown.result = QString();
    shown.line = QString();
    shown.translations = QString();
    shown.tonePinyin = QString();
    shown.voiceText = QString();
    shown.clearCells = true;
    shown.hidePicture = true;
    shown.foundCharacters = QStringList();
    // Drops the previous search's rows even when this search stops early below.
    m_cursor.close();

    if (!sources.words) {
        shown.line = unavailableMessage(wordDictionaryFile());
        return shown;
    }
    m_match = options.exact ? Match::Exact : Match::Containing;
    // An exact match trims the text; a containing match keeps its spaces as typed.
    m_text = options.exact ? typed.trimmed() : typed;
    // A list of every meaning containing one or two letters would be most of the dictionary.
    if (m_kind == Kind::English && !options.exact && options.viewAll && typed.size() < 3)
        return shown;
    QString error;
    // Without viewAll only one page is read; -1 reads every row.
    const qint64 limit = options.viewAll ? -1 : kPageSize;
    std::vector<WordRow> rows = fetch(*sources.words, limit, 0, &error);
    if (!error.isEmpty()) {
        shown.line = failedSearchMessage(error);
        return shown;
    }
    m_fetched = qint64(rows.size());
    // Fewer rows than asked means the search is complete. A full page leaves it open, so advance
    // asks once more even when no rows are left.
    m_complete = limit < 0 || m_fetched < limit;
    m_cursor.open(std::move(rows));

    Lookup lookup(sources);
    const bool none = m_cursor.atEnd();
    // The search shows not-found when the first row has no characters, when an English search has
    // no rows, or when a single-word pinyin search has none. A pinyin list with no rows still goes
    // to showList and shows its count line.
    if ((!none && m_cursor.current().chinese.isEmpty()) || (none && (m_kind == Kind::English || !options.viewAll)))
        notFound(shown, typed);
    else if (options.viewAll)
        showList(shown, false, options, lookup);
    else
        showWord(shown, m_cursor.current(), false, options, lookup);
    // Only a single word is spoken.
    shown.speak = !options.viewAll && options.autoSpeak;
    return shown;
}

SearchDisplay WordSearch::more(const QString& typed, const SearchOptions& options, const SearchSources& sources)
{
    SearchDisplay shown;
    // Clears the same fields as search but leaves the picture alone and keeps the cursor.
    shown.result = QString();
    shown.line = QString();
    shown.translations = QString();
    shown.tonePinyin = QString();
    shown.voiceText = QString();
    shown.clearCells = true;
    shown.foundCharacters = QStringList();
    // Nothing to step through: no text typed, or the cursor at its end, as a list leaves it.
    if (typed.isEmpty() || m_cursor.atEnd())
        return shown;
    // Moves past the row shown; false means the stored search has no more rows.
    if (!advance(sources)) {
        shown.line = noMoreRecordsMessage();
        return shown;
    }
    Lookup lookup(sources);
    if (m_cursor.current().chinese.isEmpty()) {
        notFound(shown, typed);
    } else if (options.viewAll) {
        // The pinyin row shows nothing more in list mode.
        if (m_kind == Kind::English) {
            // Reads from the current row on, so the list starts at the row advance moved to.
            fetchRest(sources);
            showList(shown, true, options, lookup);
        }
    } else {
        showWord(shown, m_cursor.current(), true, options, lookup);
    }
    shown.speak = !options.viewAll && options.autoSpeak;
    return shown;
}

std::vector<WordRow> WordSearch::fetch(const platform::Database& database, qint64 limit, qint64 offset,
                                       QString* error) const
{
    const WordDictionary words(database);
    // Uses the kept m_text and m_match, not the text typed now.
    return m_kind == Kind::English ? words.findByTranslation(m_text, m_match, error, limit, offset)
                                   : words.findByPinyin(m_text, m_match, error, limit, offset);
}

bool WordSearch::advance(const SearchSources& sources)
{
    // Steps within the current page first.
    if (m_cursor.moveNext())
        return true;
    // Nothing more after a complete search, or when search stopped before opening a cursor.
    if (m_complete || !m_cursor.isOpen() || !sources.words)
        return false;
    // The next page starts after every row read so far: after two full pages of P rows the offset
    // is 2P. No error is asked for, and a short or empty page ends the search.
    std::vector<WordRow> page = fetch(*sources.words, kPageSize, m_fetched, nullptr);
    m_fetched += qint64(page.size());
    m_complete = qint64(page.size()) < kPageSize;
    m_cursor.open(std::move(page));
    return !m_cursor.atEnd();
}

void WordSearch::fetchRest(const SearchSources& sources)
{
    // When complete, the cursor's remaining rows stand as they are.
    if (m_complete || !sources.words)
        return;
    std::vector<WordRow> rows;
    // The rest of the current page, from the current row, goes first so that the list keeps
    // dictionary order.
    for (; !m_cursor.atEnd(); m_cursor.moveNext())
        rows.push_back(m_cursor.current());
    std::vector<WordRow> rest = fetch(*sources.words, -1, m_fetched, nullptr);
    m_fetched += qint64(rest.size());
    m_complete = true;
    rows.insert(rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    m_cursor.open(std::move(rows));
}

void WordSearch::notFound(SearchDisplay& shown, const QString& typed)
{
    shown.line = notFoundMessage(typed);
    // The typed text as given, not the trimmed text kept for matching.
    shown.missingWord = typed;
}

QString WordSearch::translationText(const QStringList& meanings, bool more) const
{
    QString text;
    for (int i = 0; i < meanings.size(); ++i) {
        // For example, meanings {a, b} give "a ,b,  " for pinyin or a first English search, and
        // "a,  b,  " for an English more.
        const bool firstOfFirstSearch = i == 0 && (m_kind == Kind::Pinyin || !more);
        text += meanings[i] + (firstOfFirstSearch ? QStringLiteral(" ,") : QStringLiteral(",  "));
    }
    return text;
}

void WordSearch::showWord(SearchDisplay& shown, const WordRow& row, bool more, const SearchOptions& options,
                          Lookup& lookup)
{
    QString result;
    QString voice;
    QStringList found;
    std::vector<CharacterCell> cells;
    int cellIndex = 0;
    for (const QString& code : codesOfWord(row.chinese)) {
        const CharacterRow* character = lookup.character(code);
        const QString form = shownForm(code, character, options.simplified);
        const QString glyph = characterOfCode(form);
        result += glyph;
        if (m_kind == Kind::English && options.withSpaces && !endsWithHighSurrogate(result))
            result += QLatin1Char(' ');
        // Capped at kMaxFoundCharacters, so the numbers cover the first characters only.
        if (found.size() < kMaxFoundCharacters)
            found << numberText(character);
        // The English row speaks simplified forms in both modes; the pinyin row what it shows.
        if (m_kind == Kind::English && !options.simplified && !simplifiedForm(character).isEmpty())
            voice += characterOfCode(simplifiedForm(character));
        else
            voice += glyph;

        // Without radicals no cells are built, and the empty list assigned below clears earlier
        // cells.
        if (!options.radicals)
            continue;
        // Only the first kCellCount characters get cells; cellIndex counts every character, so
        // later ones are skipped.
        if (cellIndex < kCellCount) {
            // A character without a row still takes its cell, left empty.
            CharacterCell cell;
            // Looked up by the shown form, which in simplified mode may be the simplified
            // character rather than the stored code.
            if (const CharacterRow* cellRow = lookup.character(form)) {
                cell.radicalStrokes = cellRow->kinesisktradikal;
                const QString animation =
                    cellRow->strokeanimation.isNull() ? QString() : cellRow->strokeanimation.toString().trimmed();
                const int point = int(cell.radicalStrokes.indexOf(QLatin1Char('.')));
                // The radical and stroke code are set only when the text has a point; otherwise
                // the cell holds just the radical-strokes text.
                if (point >= 0) {
                    if (!animation.isEmpty())
                        cell.strokesCode = form;
                    const int radical = radicalNumber(cell.radicalStrokes, point);
                    cell.radical = characterOfCode(options.simplified ? input::SimplifiedRadicalCode(radical)
                                                                      : input::TraditionalRadicalCode(radical));
                }
            }
            cells.push_back(cell);
        }
        ++cellIndex;
    }
    shown.result = result;
    shown.voiceText = voice;
    shown.foundCharacters = found;
    shown.cells = std::move(cells);
    shown.line = row.pinyin;
    shown.tonePinyin = input::PinyinTrans(row.pinyin);
    m_currentWordId = row.chinaid;
    // more decides how the first meaning is separated (see translationText).
    shown.translations = translationText(lookup.translations(row.chinaid), more);
}

void WordSearch::showList(SearchDisplay& shown, bool more, const SearchOptions& options, Lookup& lookup)
{
    const bool english = m_kind == Kind::English;
    QString text;
    QStringList found;
    int count = 0;
    // Runs the cursor to its end, so a later more finds nothing to step through.
    while (!m_cursor.atEnd()) {
        const WordRow row = m_cursor.current();
        for (const QString& code : codesOfWord(row.chinese)) {
            // A pinyin list in traditional mode shows codes as they are and needs no row.
            const CharacterRow* character = (english || options.simplified) ? lookup.character(code) : nullptr;
            text += characterOfCode(shownForm(code, character, options.simplified));
            if (!english)
                continue;
            if (found.size() < kMaxFoundCharacters)
                found << numberText(character);
            if (options.withSpaces && !endsWithHighSurrogate(text))
                text += QLatin1Char(' ');
        }
        // An English list read through more puts two spaces before each comma.
        const QString around = (english && more) ? QStringLiteral("  ,") : QStringLiteral(" ,");
        text += around + row.pinyin + around;
        // Ends as the id of the last row listed.
        m_currentWordId = row.chinaid;
        m_cursor.moveNext();
        const QStringList meanings = lookup.translations(row.chinaid);
        if (english) {
            for (const QString& meaning : meanings)
                text += meaning + (more ? QStringLiteral(",  ") : QStringLiteral(" ,"));
        } else {
            text += translationText(meanings, false);
        }
        // One CRLF-ended line per word.
        text += QStringLiteral("\r\n");
        ++count;
    }
    shown.result = text;
    if (english)
        shown.foundCharacters = found;
    // Only a first list gets the count line; a list from more keeps the cleared line.
    if (!more)
        shown.line = countLine(count);
}

} // namespace dictionary
