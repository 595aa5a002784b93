#pragma once

// Positions and sizes are kept in twips, as the stored layouts give them:
// 1440 per inch, so 15 per pixel on a 96 dpi screen.
namespace platform {

struct Twips {
    static constexpr double perInch = 1440.0;

    static double toPixels(double twips, double dpi = 96.0) { return twips * dpi / perInch; }
    static double fromPixels(double pixels, double dpi = 96.0) { return pixels * perInch / dpi; }
    static int toPixelsRounded(double twips, double dpi = 96.0);
};

} // namespace platform
