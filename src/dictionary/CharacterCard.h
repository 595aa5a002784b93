#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace platform {
class Database;
}

// What the character card shows: a label for each character of the word the
// last search found, and ten value lines for one of them, read from the
// character database. Every value is followed by ",".
namespace dictionary {

// One character label: the found entry it stands for, and its character.
struct CardLabel {
    int entry = 0;
    QString character;
    bool operator==(const CardLabel&) const = default;
};

class CharacterCard {
public:
    // The value lines, by their index on the card.
    enum Line {
        Translation = 0,
        Pinyin = 1,
        RadicalNumber = 2,
        FurtherStrokes = 3, // strokes without the radical
        Korean = 4,
        JapaneseOn = 5,
        JapaneseKun = 6,
        Cantonese = 7,
        Tang = 8,
        TotalStrokes = 9,
    };
    static constexpr int kLineCount = 10;
    using Lines = std::array<QString, kLineCount>;

    // One label per found entry that names a character; empty entries (a
    // character the database lacked) get none, and the labels after them
    // keep their own entries, so a label always shows its own values.
    static std::vector<CardLabel> labels(const QStringList& found);

    // The ten lines of one found entry (a character's number as text). The
    // radical text is split at its first ".": the radical number, then the
    // further strokes. What the database lacks leaves its line empty; an
    // entry that names no character leaves every line empty.
    static Lines values(const QString& entry, const platform::Database* characters);
};

} // namespace dictionary
