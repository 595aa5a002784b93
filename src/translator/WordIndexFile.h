#pragma once

#include "translator/WordIndex.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {
class Database;
}

// The word index kept in a file beside the word dictionary (its name with
// ".wordindex"), so a window's first reading step maps the index instead of
// reading every word. The file records what it was made from: the word
// dictionary's file as it stood (size, time of change, and SQLite's header,
// whose change counter moves with every write), and the rows of the
// character database the index reads, its simplified forms (their count and
// a checksum). So a write to the character database that leaves those rows
// as they were (an animation download) leaves the file good, while new
// words, or another character database with other forms, make it stale. A
// file made from anything else, cut short or damaged is not used; the index
// is then built from the databases and the file written anew.
namespace translator {

class WordIndexFile {
public:
    // How loadOrMake came by its index.
    enum class Made { Mapped, Built, BuiltAndSaved };

    // The index file of a word dictionary.
    static QString pathOf(const QString& wordDictionary);
    // What an index of these databases is made from, as its file records it
    // (no character database, or forms that cannot be read, count as none).
    static QByteArray sourceOf(const platform::Database& words, const platform::Database* characters);

    // The index the file holds, mapped; nothing, and why, when the file is
    // missing, was made from another source, or is cut short or damaged.
    static std::optional<WordIndex> load(const QString& path, const QByteArray& source, QString* why = nullptr);
    // Writes the index whole or not at all.
    static bool save(const QString& path, const WordIndex& index, const QByteArray& source, QString* error = nullptr);

    // The index of the databases as they stand: mapped from its file when
    // that was made from them, else built and the file written anew (not
    // when the databases could not be read whole; `error` says why).
    static WordIndex loadOrMake(const platform::Database& words, const platform::Database* characters,
                                Made* made = nullptr, QString* error = nullptr);
};

} // namespace translator
