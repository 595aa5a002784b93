/*
 * Converts twips to pixels at a given dpi and rounds to the nearest whole pixel, so 1440 twips at
 * 96 dpi gives 96.
 */
#include "platform/Twips.h"

#include <cmath>

namespace platform {

int Twips::toPixelsRounded(double twips, double dpi)
{
    return static_cast<int>(std::lround(toPixels(twips, dpi)));
}

} // namespace platform
