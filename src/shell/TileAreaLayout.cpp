/*
 * Sizes the tile area from the window's client size and shows the scroll bar when the tiles need
 * more height.
 */
#include "shell/TileAreaLayout.h"

namespace shell {

TileAreaLayout TileAreaLayout::compute(const Input& in)
{
    TileAreaLayout out;
    // The picture's height plus the area's border, less 650.
    const float needed = float(in.outerHeight - in.outerScaleHeight - 650 + in.innerHeight);
    out.height = float(in.windowScaleHeight - 1900);
    out.width = float(in.windowScaleWidth - 100);
    out.barVisible = needed > out.height;
    // E.g. width 7900 and bar 255 give an area 7645 wide, with the bar at 7645.
    if (out.barVisible) {
        out.width = float(out.width - in.barWidth);
        out.barLeft = out.width;
    }
    return out;
}

} // namespace shell
