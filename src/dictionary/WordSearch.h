#pragma once

#include "dictionary/Cursor.h"
#include "dictionary/SearchDisplay.h"
#include "dictionary/SearchOptions.h"
#include "dictionary/WordDictionary.h"

// The English and the pinyin rows of the dictionary tab: a search shows the
// first found word (or, with "view all", every one), and "Search more" moves
// on to the next. Each row keeps its own cursor, so "Search more" continues
// that row's search whatever the other rows did in between.
namespace dictionary {

class WordSearch {
public:
    enum class Kind { English, Pinyin };

    explicit WordSearch(Kind kind) : m_kind(kind) {}

    // The search button (or Enter) with the text of the row's box.
    SearchDisplay search(const QString& typed, const SearchOptions& options, const SearchSources& sources);
    // "Search more" with the text of the row's box.
    SearchDisplay more(const QString& typed, const SearchOptions& options, const SearchSources& sources);

    // One-word mode reads the found words a page at a time.
    static constexpr qint64 kPageSize = 200;

    Kind kind() const { return m_kind; }
    const Cursor<WordRow>& cursor() const { return m_cursor; }
    // The id of the word whose translations were looked up last.
    qint64 currentWordId() const { return m_currentWordId; }

private:
    class Lookup;
    void showWord(SearchDisplay& shown, const WordRow& row, bool more, const SearchOptions& options, Lookup& lookup);
    void showList(SearchDisplay& shown, bool more, const SearchOptions& options, Lookup& lookup);
    static void notFound(SearchDisplay& shown, const QString& typed);
    QString translationText(const QStringList& meanings, bool more) const;
    std::vector<WordRow> fetch(const platform::Database& words, qint64 limit, qint64 offset, QString* error) const;
    // Moves the cursor one word on, reading the next page when this one is done.
    bool advance(const SearchSources& sources);
    // Reads every word still to come into the cursor, from its current one on.
    void fetchRest(const SearchSources& sources);

    Kind m_kind;
    Cursor<WordRow> m_cursor;
    qint64 m_currentWordId = 0;
    // The search the cursor belongs to, and how far it has been read.
    QString m_text;
    Match m_match = Match::Exact;
    qint64 m_fetched = 0;
    bool m_complete = true;
};

} // namespace dictionary
