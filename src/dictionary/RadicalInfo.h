#pragma once

#include <QString>
#include <array>

namespace platform {
class Database;
}

// The look-ups behind the radical chart's hot spots: the character a click
// speaks, and the four values a right press shows in the "Info" frame. A
// radical's own character is its row "n.0" of the character database (where
// several share it, the radical's usual shape).
namespace dictionary {

class RadicalInfo {
public:
    // The values of "Rad. Nr:", "Strokes", "Meaning" and "Pinyin".
    enum Label { Number = 0, Strokes = 1, Meaning = 2, Pinyin = 3 };
    using Labels = std::array<QString, 4>;

    // The character spoken for radical n (1 to 214): its simplified form
    // where the database names one, else the radical itself; empty when the
    // database has no row for it.
    static QString spokenCharacter(int radical, const platform::Database* characters);

    // The radical's number, its character's total strokes, and its first
    // meaning and first reading. What the database lacks stays empty.
    static Labels labels(int radical, const platform::Database* characters);
};

} // namespace dictionary
