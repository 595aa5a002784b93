#pragma once

// Where the main window's resize puts the translator's tile area and its
// scroll bar, all in twips.
namespace shell {

struct TileAreaLayout {
    struct Input {
        double outerHeight;      // the tile area's outer height
        double outerScaleHeight; // its inner height
        double innerHeight;      // the height of the picture that carries the tiles
        double windowScaleWidth; // the window's client size
        double windowScaleHeight;
        double barWidth; // the scroll bar's own width
    };

    double left = 50;
    double top = 500;
    double width = 0;
    double height = 0;
    bool barVisible = false;
    double barLeft = 0;

    static TileAreaLayout compute(const Input& in);
};

} // namespace shell
