#pragma once

#include <QString>

// How a press on the drawing pad becomes a point of the stroke data.
namespace authoring {

// A pad pixel coordinate in stroke units: divided by 1.6 and rounded to the
// nearest whole number, a half going to the even one (4 -> 2, 12 -> 8).
int padUnit(double pixel);

// The rounding every pad value uses: nearest, halves to even.
qint64 roundHalfEven(double value);

// "x,y" in stroke units.
QString pointText(double x, double y);

// The pad's read-out form of a pixel coordinate: a whole number without a
// point, otherwise up to seven significant digits.
QString singleText(float value);

} // namespace authoring
