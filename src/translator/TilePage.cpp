/*
 * Keeps the tiles in a vector. tile() is the single bounds check, and codesAt, captionAt and
 * isMarked read through it, giving empty values outside the page. append refuses tiles once
 * kMaxTiles is reached.
 */
#include "translator/TilePage.h"

namespace translator {

bool TilePage::append(CharacterTile tile)
{
    if (isFull())
        return false;
    m_tiles.push_back(std::move(tile));
    return true;
}

void TilePage::reserve(int tiles)
{
    // Clamped first, so a negative request cannot turn into a huge size_t.
    m_tiles.reserve(static_cast<size_t>(qBound(0, tiles, kMaxTiles)));
}

const CharacterTile* TilePage::tile(int index) const
{
    return index >= 0 && index < size() ? &m_tiles[static_cast<size_t>(index)] : nullptr;
}

TileCodes TilePage::codesAt(int index) const
{
    const CharacterTile* t = tile(index);
    return t ? t->codes : TileCodes{};
}

QChar TilePage::captionAt(int index) const
{
    const CharacterTile* t = tile(index);
    return t ? t->caption : QChar();
}

bool TilePage::isMarked(int index) const
{
    const CharacterTile* t = tile(index);
    // A null tile, meaning outside the page, reads as not marked.
    return t && t->mark == TileMark::Marked;
}

void TilePage::setMark(int index, TileMark mark)
{
    // A write checks the range itself, so a stale index changes nothing.
    if (index >= 0 && index < size())
        m_tiles[static_cast<size_t>(index)].mark = mark;
}

void TilePage::whitenAll()
{
    for (CharacterTile& t : m_tiles)
        t.mark = TileMark::Idle;
}

QList<int> TilePage::marked() const
{
    QList<int> indexes;
    for (int i = 0; i < size(); ++i)
        if (m_tiles[static_cast<size_t>(i)].mark == TileMark::Marked)
            indexes.append(i);
    return indexes;
}

} // namespace translator
