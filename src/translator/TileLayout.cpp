/*
 * Places tiles row by row, each row holding whole tiles, and sizes the page and its scroll range,
 * all in twips.
 */
#include "translator/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace translator {

TileLayout::TileLayout(int widthTwips, int tileTwips)
    : m_tile(std::max(1, tileTwips))
    , m_perRow(std::max(1, widthTwips / std::max(1, tileTwips)))
{
}

QPoint TileLayout::position(int index) const
{
    if (index < 0)
        return {};
    // With 10 tiles per row and tiles of 615, tile 23 is column 3, row 2: (1845, 1230).
    return {(index % m_perRow) * m_tile, (index / m_perRow) * m_tile};
}

qint64 TileLayout::pageHeight(int tiles) const
{
    // Rounds up to whole rows, so 0 tiles still give one row.
    const qint64 rows = tiles <= 0 ? 1 : (qint64(tiles) + m_perRow - 1) / m_perRow;
    return rows * m_tile;
}

ScrollRange scrollRangeFor(qint64 frameHeight, qint64 pageHeight)
{
    ScrollRange range;
    // A frame of 3000 over a page of 6150 gives −3150.
    range.maximum = frameHeight - pageHeight;
    range.largeStep = frameHeight;
    // nearbyint rounds half to even in the default rounding mode.
    range.smallStep = static_cast<qint64>(std::nearbyint(double(frameHeight) / 5.0));
    return range;
}

} // namespace translator
