#pragma once

#include <QtGlobal>

#include <functional>

class QLineEdit;
class QSlider;
class QWidget;

namespace widgets {
class ColorPalette;
class ColorSwatch;
class DrawingPad;
} // namespace widgets

namespace chat::common {

// The pen settings beside a chat window's own drawing pad.
struct PenSettings {
    widgets::DrawingPad* pad;
    widgets::ColorPalette* palette;
    QLineEdit* width;
    QSlider* slider;
    widgets::ColorSwatch* swatch;
};

// What the pen settings do on both chat windows: a colour picked in the
// palette inks the pad, fills the swatch and is sent (its stored number);
// the slider writes its width into the width box and makes the swatch as
// wide as the pen. What a width typed in the box does is the window's.
void connectPenSettings(QWidget* window, const PenSettings& pen, std::function<void(qint32 color)> sendColor);

} // namespace chat::common
