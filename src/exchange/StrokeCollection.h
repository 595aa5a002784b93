#pragma once

#include "platform/Database.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A contributor's collection of stroke pages, "strokeorder.mdb" (table
// entries), walked entry by entry, with the characters of the character
// database that may be the one each page shows. Made empty when missing.
namespace exchange {

struct StrokeEntry {
    QString first; // the first column, whatever the file calls it
    QString transl;
    QString pinyin;
    QString cordinates; // the whole page
};

struct CharacterMatch {
    QString text; // the translation or pinyin that matched
    qint64 nummer = 0;
};

enum class MatchBy {
    WholeTranslation,      // a translation equal to the entry's trimmed transl
    FirstTranslation,      // a translation equal to its trimmed part before the first ";"
    SecondPartInPinyin,    // a pinyin containing its trimmed part after the first ";"
    TranslationContaining, // a translation containing a typed text
    PinyinContaining,      // a pinyin containing a typed text
};

class StrokeCollection {
public:
    static QString fileName() { return QStringLiteral("strokeorder.mdb"); }
    static platform::Schema schema();

    // Opens the collection and the character database of `folder` and stands
    // on the first entry; on failure nothing of the earlier walk is kept.
    bool open(const QString& folder, QString* error = nullptr);
    bool isOpen() const { return m_characters != nullptr; }

    // The entry stood on; nothing before open() and past the last entry.
    const StrokeEntry* entry() const;
    // One entry on; false, standing past the end, when there was none.
    bool next();
    // `count` entries on, one at a time, stopping past the end.
    void skip(int count);

    // The statement a match runs, as the user is shown it; empty when the
    // entry gives no value for it (no entry, or no second part).
    QString statementText(MatchBy by, const QString& typed = QString()) const;
    // Finds the candidates and stands on the first. False when the look-up
    // could not run (the earlier candidates are then kept) or the entry
    // gives no value for it.
    bool match(MatchBy by, const QString& typed = QString(), QString* error = nullptr);
    const CharacterMatch* candidate() const;
    bool nextCandidate();

private:
    std::optional<QString> valueFor(MatchBy by, const QString& typed) const;
    void dropCandidates();

    std::unique_ptr<platform::Database> m_characters;
    std::vector<StrokeEntry> m_entries;
    size_t m_entry = 0;
    std::vector<CharacterMatch> m_candidates;
    size_t m_candidate = 0;
};

} // namespace exchange
