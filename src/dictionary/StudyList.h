#pragma once

#include "dictionary/DictionaryFiles.h"

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// "Save to study list": the word the dictionary tab found becomes a row of a
// list of the study-list file, its characters in the set the tab shows.
namespace dictionary {

struct StudyListSave {
    bool stored = false;
    QString chinese; // the Chinese value that was (or would have been) stored
    QString error;   // why a value with characters was not stored
};

class StudyList {
public:
    // The Chinese value of found characters (each its number as text): the
    // number of the character's own form in the chosen set (simplified or
    // traditional, where the character database names one), or its own
    // number, each followed by ":". A character without a row, or whose form
    // has none, adds nothing.
    static QString chineseValue(const QStringList& found, bool simplified, const platform::Database* characters);

    // Stores the found characters with the pinyin and translations shown as
    // a new row of `table`, values whole and bound, and empties `found` in
    // every case, so a second save stores nothing until the next search.
    // Nothing is stored when no character is left, or without the list file
    // or its table.
    static StudyListSave saveFound(QStringList& found, bool simplified, const QString& pinyin,
                                   const QString& translations, const platform::Database* lists,
                                   const platform::Database* characters, const QString& table = defaultListTable());

    // Adds one row to `table` of the list file, values whole and bound.
    // Not stored, with the reason, without the file or the table.
    static StudyListSave addRow(const QString& chinese, const QString& pinyin, const QString& translations,
                                const platform::Database* lists, const QString& table = defaultListTable());
};

} // namespace dictionary
