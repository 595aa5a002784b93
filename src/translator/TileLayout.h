#pragma once

#include <QPoint>
#include <QtGlobal>

// Where the tiles of a page stand and how far the page scrolls, in twips.
// Rows are filled left to right; a row holds as many whole tiles as the page
// is wide (at least one). The scroll range is kept in 32-bit numbers: a 16-bit
// range would stop 53 rows below the frame, and a full page has ~1,900 rows.
namespace translator {

class TileLayout {
public:
    static constexpr int kTileTwips = 615;

    explicit TileLayout(int widthTwips = 0, int tileTwips = kTileTwips);

    int tileTwips() const { return m_tile; }
    int tilesPerRow() const { return m_perRow; }
    int rowOf(int index) const { return index < 0 ? 0 : index / m_perRow; }
    // The tile's Left and Top inside the page.
    QPoint position(int index) const;
    // The page is never less than one row high.
    qint64 pageHeight(int tiles) const;
    // The page's Top that shows the tile's row at the top of the frame.
    qint64 topShowingRow(int index) const { return -qint64(rowOf(index)) * m_tile; }

private:
    int m_tile;
    int m_perRow;
};

// The scroll bar's range for a frame and a page: its value is the page's Top,
// from 0 (first row at the top) down to `maximum` (last row at the bottom),
// so `maximum` is negative when the page is taller than the frame.
struct ScrollRange {
    qint64 minimum = 0;
    qint64 maximum = 0;
    qint64 largeStep = 0; // one frame
    qint64 smallStep = 0; // a fifth of one, rounded half to even
    bool operator==(const ScrollRange&) const = default;
};

ScrollRange scrollRangeFor(qint64 frameHeight, qint64 pageHeight);

} // namespace translator
