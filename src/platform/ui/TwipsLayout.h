#pragma once

class QWidget;

// Places a control the way the stored layouts give it: left, top, width and
// height in twips, relative to its parent, scaled by the screen's dpi.
namespace platform {

void place(QWidget* widget, double left, double top, double width, double height);
void placeAt(QWidget* widget, double left, double top);
int twipsToPixels(const QWidget* widget, double twips);

} // namespace platform
