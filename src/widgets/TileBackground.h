#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace widgets {

// Paints "2.gif" of the program folder as tiles over the window's client
// area, from the top-left corner, and shows the picture in `image15` at its
// own place. The tiles stay until the next call: a window that calls this on
// resize is tiled at every size, one that calls it at load keeps the tiles
// of its first size. A missing or unreadable picture paints nothing.
void TileFormBackground(QWidget* window, QLabel* image15, const QString& programFolder);

} // namespace widgets
