#pragma once

#include <QPointF>
#include <QSizeF>
#include <vector>

// Where a splash window stands and how it grows open, in twips.
namespace shell {

struct SplashGeometry {
    static constexpr double kOuterWidth = 7545;
    static constexpr double kOuterHeight = 4410;
    static constexpr int kStep = 10;

    // The top-left corner for a screen of this size: half the design size
    // (rounded down) left of and above the centre. Nothing clamps it.
    static QPointF centerSplash(double screenWidth, double screenHeight);

    // The sizes the window takes while it grows from 1 by 1: widths 1, 11,
    // 21, … while not above the kept width, each with height w / 2 x 1.3.
    static std::vector<QSizeF> growSteps(int keptWidth = static_cast<int>(kOuterWidth));
};

} // namespace shell
