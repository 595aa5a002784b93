#pragma once

#include <QImage>

// The colour spectrum of the "Colors" frame: hue runs from red at the left
// through yellow, green, cyan, blue and magenta back to red at the right; the
// middle rows hold the full colours, the rows above pale towards white and
// the rows below darken towards black. A one-pixel grey line runs along the
// top and the right edge.
namespace widgets {

struct ColorSpectrum {
    static constexpr int kWidth = 143;
    static constexpr int kHeight = 74;
    static QImage make();
};

} // namespace widgets
