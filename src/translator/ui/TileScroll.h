#pragma once

class QFrame;
class QScrollBar;

// The scroll bar beside a frame of tiles, as both page-translator windows
// use it: the bar's value is the page's Top in twips, from 0 down to a
// negative end, and moving it moves the page inside the frame.
namespace translator {

class TilePageView;

// Moves the page whenever the bar's value changes; the wheel turned over
// the frame moves the bar while it shows.
void followScrollBar(QScrollBar* bar, QFrame* frame, TilePageView* page);
// The bar's range from the heights of the frame and of the page, kept in
// 32-bit numbers so every row of a long page is reached. True when the page
// is taller than the frame.
bool setScrollRange(QScrollBar* bar, const QFrame* frame, const TilePageView* page);
// Brings the tile's row to the top of the frame (tile 0: the page's top).
void scrollToTile(QScrollBar* bar, const TilePageView* page, int index);

} // namespace translator
