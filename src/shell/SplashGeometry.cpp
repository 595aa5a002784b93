#include "shell/SplashGeometry.h"

namespace shell {

QPointF SplashGeometry::centerSplash(double screenWidth, double screenHeight)
{
    return {float(screenWidth / 2 - 3772), float(screenHeight / 2 - 2205)};
}

std::vector<QSizeF> SplashGeometry::growSteps(int keptWidth)
{
    std::vector<QSizeF> steps;
    // The width counter is 16 bits wide; a wider window would overflow it.
    if (keptWidth > 32767 - kStep)
        keptWidth = 32767 - kStep;
    for (int w = 1; w <= keptWidth; w += kStep)
        steps.emplace_back(w, double(float(w) / 2.0f * 1.3f));
    return steps;
}

} // namespace shell
