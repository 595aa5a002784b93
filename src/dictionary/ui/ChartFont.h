#pragma once

#include <QFont>

// The font the radical charts draw with: one that has the Kangxi radical
// forms and their supplements, then the program's usual Chinese font.
namespace dictionary {

QFont chartFont(int pixelSize);

// `font` with the chart's fonts behind it, for the radical forms (U+2E80 on)
// that the chosen Chinese font lacks: otherwise the system's fallback may
// pick a pixel font for them.
QFont withChartFonts(QFont font);

} // namespace dictionary
