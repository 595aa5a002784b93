#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace platform {
class Database;
}

// The pages of characters that still lack a stroke animation: which
// characters are missing (from the study list, or the traditional forms of
// animated characters) and the page of links, one empty link page per
// character, written into the work folder as UTF-16 with a byte-order mark.
namespace authoring {

struct ListedCharacter {
    QString key; // the character's number as text; names its link page
    QString pinyin;
    QString translation;
    bool operator==(const ListedCharacter&) const = default;
};

enum class ListKind {
    StudyList,        // links followed by "|" pinyin "|" translation
    TraditionalForms, // links alone
};

struct ListScan {
    std::vector<ListedCharacter> listed;
    QString error; // set when the list as a whole could not be read
};

struct ListPageWrite {
    bool ok = false;
    QString path; // the list page
    QString error;
};

class MissingAnimationList {
public:
    // The study list's characters (each row's Chinese items, in row order)
    // whose animation is Null or empty in the character database. An item
    // that is no character number, or has no row, is passed over; a
    // character listed twice gives two entries.
    static ListScan studyList(const platform::Database* lists, const platform::Database* characters,
                              const QString& table);

    // The traditional forms of animated characters whose own animation is
    // Null, keyed by the form's own number; a form without a row of its own
    // is passed over.
    static ListScan traditionalForms(const platform::Database* characters);

    // The document type and the head, up to the opening of the body.
    static QString pageHead();
    // One link entry; every text is escaped, the character included.
    static QString entry(ListKind kind, const QString& programFolder, const ListedCharacter& character);
    // UTF-16 little-endian with the byte-order mark.
    static QByteArray pageBytes(const QString& text);

    // The list page's file name: the list's name and ".html"; empty when the
    // name is no plain list name, so it can never name a path.
    static QString listPageName(const QString& table);

    // Writes the list page (head and entries) and one empty link page per
    // entry into the work folder, making the folder when it is missing. A
    // link page that cannot be written is left out.
    static ListPageWrite write(ListKind kind, const QString& programFolder, const QString& table,
                               const std::vector<ListedCharacter>& listed);

    // Deletes every "*.html" of the work folder.
    static void deletePages(const QString& programFolder);
};

// Text for HTML, quotes included, so nothing in the data becomes markup.
QString htmlEscaped(QStringView text);

} // namespace authoring
