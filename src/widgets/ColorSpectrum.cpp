#include "widgets/ColorSpectrum.h"

#include <QColor>
#include <cmath>

namespace widgets {

QImage ColorSpectrum::make()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    const QColor edge(132, 132, 132);
    // The colour area lies below the top line and left of the right line.
    const int areaWidth = kWidth - 1;
    const int firstRow = 1;
    const int lastRow = kHeight - 1;
    const double middle = (firstRow + lastRow) / 2.0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y == 0 || x == kWidth - 1) {
                image.setPixelColor(x, y, edge);
                continue;
            }
            const double hue = double(x) / double(areaWidth - 1); // 0 red ... 1 red again
            const QColor full = QColor::fromHsvF(std::fmod(hue, 1.0), 1.0, 1.0);
            QColor c;
            if (y <= middle) {
                // From white (top row) to the full colour (middle).
                const double t = (y - firstRow) / (middle - firstRow);
                c.setRgbF(1.0 + (full.redF() - 1.0) * t, 1.0 + (full.greenF() - 1.0) * t,
                          1.0 + (full.blueF() - 1.0) * t);
            } else {
                // From the full colour (middle) to black (bottom row).
                const double t = (y - middle) / (lastRow - middle);
                c.setRgbF(full.redF() * (1.0 - t), full.greenF() * (1.0 - t), full.blueF() * (1.0 - t));
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

} // namespace widgets
