#include "widgets/TileGrid.h"

#include <cmath>

namespace widgets {

TileGrid TileGrid::cover(double areaWidth, double areaHeight, double tileWidth, double tileHeight)
{
    // A picture with no size paints nothing (and must not divide by zero).
    if (!(tileWidth > 0) || !(tileHeight > 0) || areaWidth < 0 || areaHeight < 0)
        return {};
    return {static_cast<int>(std::floor(areaWidth / tileWidth)) + 1,
            static_cast<int>(std::floor(areaHeight / tileHeight)) + 1};
}

} // namespace widgets
