#pragma once

#include <QPaintDevice>

#include <cmath>

// Positions and sizes are kept in twips, as the stored layouts give them:
// 1440 per inch, so 15 per pixel on a 96 dpi screen. Every conversion
// between twips and pixels goes through here.
namespace platform {

struct Twips {
    static constexpr double kPerInch = 1440.0;
    // What a widget, picture or screen that reports no dpi is laid out at.
    static constexpr double kDefaultDpi = 96.0;

    static double toPixels(double twips, double dpi = kDefaultDpi) { return twips * dpi / kPerInch; }
    static double fromPixels(double pixels, double dpi = kDefaultDpi) { return pixels * kPerInch / dpi; }
    static int toPixelsRounded(double twips, double dpi = kDefaultDpi)
    {
        return static_cast<int>(std::lround(toPixels(twips, dpi)));
    }

    // The dots per inch a widget or picture is laid out at; 96 when it
    // reports none.
    static double dpiOf(const QPaintDevice* device)
    {
        const int dpi = device ? device->logicalDpiX() : 0;
        return dpi > 0 ? dpi : kDefaultDpi;
    }
};

} // namespace platform
