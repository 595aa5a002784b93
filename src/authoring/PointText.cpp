/*
 * Converts pad pixels into stroke units with round-half-to-even, and formats points and raw
 * read-outs as text.
 */
#include "authoring/PointText.h"

#include <cmath>

namespace authoring {

qint64 roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest > 0.5)
        return qint64(floor) + 1;
    if (rest < 0.5)
        return qint64(floor);
    // At exactly a half, the even neighbour wins: 2.5 gives 2 and 3.5 gives 4. For -0.5 the floor
    // is -1, fmod gives -1 rather than 0, and the result is 0.
    return std::fmod(floor, 2.0) == 0.0 ? qint64(floor) : qint64(floor) + 1;
}

int padUnit(double pixel)
{
    // 16 pixels give 10 units; 4 give 2.5, which rounds to 2.
    return int(roundHalfEven(pixel / 1.6));
}

QString pointText(double x, double y)
{
    return QString::number(padUnit(x)) + QLatin1Char(',') + QString::number(padUnit(y));
}

QString singleText(float value)
{
    // 'g' with seven digits drops trailing zeros, so 12.0f reads "12" and 12.25f reads "12.25".
    return QString::number(double(value), 'g', 7);
}

} // namespace authoring
