/*
 * Colour checks for stroke pictures. near compares red, green and blue within a fixed tolerance,
 * and colourAt wraps it as a gtest assertion that reports the point and both colours when it
 * fails.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace strokestest {

// Whether a pixel shows about the colour wanted (anti-aliasing aside).
inline bool near(QColor seen, QColor wanted)
{
    // Each channel must differ by less than 12, so a difference of 11 passes and 12 fails; alpha
    // is not compared.
    return std::abs(seen.red() - wanted.red()) < 12 && std::abs(seen.green() - wanted.green()) < 12
           && std::abs(seen.blue() - wanted.blue()) < 12;
}

inline ::testing::AssertionResult colourAt(const QImage& image, QPoint at, QColor wanted)
{
    const QColor seen = image.pixelColor(at);
    if (near(seen, wanted))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " " << seen.name().toStdString()
                                         << " instead of " << wanted.name().toStdString();
}

} // namespace strokestest
