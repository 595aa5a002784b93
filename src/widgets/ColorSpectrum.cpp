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
    // In float, as QColor takes its channels.
    const float middle = float(firstRow + lastRow) / 2.0F;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y == 0 || x == kWidth - 1) {
                image.setPixelColor(x, y, edge);
                continue;
            }
            const float hue = float(x) / float(areaWidth - 1); // 0 red ... 1 red again
            const QColor full = QColor::fromHsvF(std::fmod(hue, 1.0F), 1.0F, 1.0F);
            QColor c;
            if (float(y) <= middle) {
                // From white (top row) to the full colour (middle).
                const float t = float(y - firstRow) / (middle - float(firstRow));
                c.setRgbF(1.0F + (full.redF() - 1.0F) * t, 1.0F + (full.greenF() - 1.0F) * t,
                          1.0F + (full.blueF() - 1.0F) * t);
            } else {
                // From the full colour (middle) to black (bottom row).
                const float t = (float(y) - middle) / (float(lastRow) - middle);
                c.setRgbF(full.redF() * (1.0F - t), full.greenF() * (1.0F - t), full.blueF() * (1.0F - t));
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

} // namespace widgets
