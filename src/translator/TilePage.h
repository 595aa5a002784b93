#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <vector>

// The pasted page: one tile per UTF-16 code unit, in reading order, each with
// the codes the readers look it up, mark it and speak it by. Codes live in the
// tile itself, so a tile and its codes can never fall out of step. Every index
// is checked: an index outside the page reads as the empty end tile and
// writes nothing, so a page replaced under a running walk is never overrun.
namespace translator {

// The codes of one tile, in the character database's forms.
struct TileCodes {
    QString simplified;  // "&H" and four hex digits; "0" for a tile of plain text; empty when unknown
    QString traditional; // the same form; empty when unknown
    QString nummer;      // the code unit as a signed 16-bit number in decimal ("-27073")
    bool operator==(const TileCodes&) const = default;
};

enum class TileMark : quint8 {
    Fresh,  // not touched by a reader since the paste: the settings' text colour
    Idle,   // white
    Marked, // red: part of the current word
};

struct CharacterTile {
    QChar caption;
    TileCodes codes;
    TileMark mark = TileMark::Fresh;
};

class TilePage {
public:
    // The tile index is a signed 16-bit number wherever the page is kept.
    static constexpr int kMaxTiles = 32767;

    int size() const { return static_cast<int>(m_tiles.size()); }
    bool isEmpty() const { return m_tiles.empty(); }
    bool isFull() const { return size() >= kMaxTiles; }

    // False, and nothing added, once the page holds kMaxTiles tiles.
    bool append(CharacterTile tile);
    void clear() { m_tiles.clear(); }
    void reserve(int tiles);

    // Nothing outside 0..size()-1.
    const CharacterTile* tile(int index) const;
    // Empty codes for the end tile (index size()) and anything else outside.
    TileCodes codesAt(int index) const;
    QChar captionAt(int index) const;
    bool isMarked(int index) const;

    // Ignored outside the page.
    void setMark(int index, TileMark mark);
    // Every tile white.
    void whitenAll();
    // The marked tiles, in page order.
    QList<int> marked() const;

private:
    std::vector<CharacterTile> m_tiles;
};

} // namespace translator
