#pragma once

// How many tiles of a picture cover an area: one more column and row than
// fit whole, so the grid always reaches or passes the right and bottom edges.
namespace widgets {

struct TileGrid {
    int columns = 0;
    int rows = 0;

    static TileGrid cover(double areaWidth, double areaHeight, double tileWidth, double tileHeight);
};

} // namespace widgets
