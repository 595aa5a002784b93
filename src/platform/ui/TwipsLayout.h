#pragma once

class QWidget;

// Places a control the way the stored layouts give it: left, top, width and
// height in twips, relative to its parent, scaled by the screen's dpi.
namespace platform {

void place(QWidget* widget, double left, double top, double width, double height);
void placeAt(QWidget* widget, double left, double top);
int twipsToPixels(const QWidget* widget, double twips);
// The pixels in one twip at the widget's dpi, for drawings kept in twips.
double pixelsPerTwip(const QWidget* widget);
// The logical dpi of the screen the widget is on (the primary screen's when
// it is on none), as the screen gives it, unrounded.
double screenDpi(const QWidget* widget);

} // namespace platform
