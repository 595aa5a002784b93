#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a picture is drawn on a thumb's surface: its longer side fills the
// surface's matching side, the other follows the picture's proportions and
// is centred (and cut evenly when it is longer than the surface).
namespace controls::thumbnail {

QRectF fitPicture(QSize picture, QSizeF surface);

} // namespace controls::thumbnail
