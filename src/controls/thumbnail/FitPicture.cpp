/*
 * Computes where a picture sits on a surface: centred, with the picture's longer side spanning the
 * surface.
 */
#include "controls/thumbnail/FitPicture.h"

namespace controls::thumbnail {

QRectF fitPicture(QSize picture, QSizeF surface)
{
    const double pw = picture.width();
    const double ph = picture.height();
    if (ph <= 0 || pw <= 0)
        return {};
    double w = 0;
    double h = 0;
    // A square picture takes the width branch; 200x100 on a 90x60 surface gives 90x45 at (0, 7.5).
    if (ph > pw) {
        h = surface.height();
        w = pw * surface.height() / ph;
    } else {
        w = surface.width();
        h = ph * surface.width() / pw;
    }
    return QRectF((surface.width() - w) / 2, (surface.height() - h) / 2, w, h);
}

} // namespace controls::thumbnail
