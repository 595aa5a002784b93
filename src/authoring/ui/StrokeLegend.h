#pragma once

#include <QPixmap>

// The pictures of the stroke editor's direction legend (Image1): a sample of
// each stroke kind, drawn rather than shipped so it stays sharp at any size.
namespace authoring {

struct LegendRow {
    const char* arrow; // the direction, as an arrow character
    const char* name;  // the stroke's name in pinyin
};

// The legend's rows top to bottom, in the order of the direction options
// beside them: dot, horizontal, vertical, left-falling, right-falling,
// rising, hook.
inline constexpr LegendRow kLegendRows[7] = {
    {"\u2198", "di\u01CEn"}, {"\u2192", "h\u00E9ng"}, {"\u2193", "sh\u00F9"}, {"\u2199", "pi\u011B"},
    {"\u2198", "n\u00E0"},   {"\u2197", "t\u00ED"},   {"\u2196", "g\u014Du"},
};

// The option index beside each legend row, top to bottom.
inline constexpr int kLegendOptions[7] = {2, 1, 3, 4, 0, 5, 6};

// A sample of the stroke of legend row `row`, `side` pixels square.
QPixmap strokeSample(int row, int side);

} // namespace authoring
