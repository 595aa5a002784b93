#pragma once

#include "platform/OleColor.h"

#include <QColor>
#include <optional>

class QWidget;

// The colour pair of the main window's input controls. A control takes the
// pair when it is a text box, list box or combo box, or a picture box (a
// widget with the property "velmoraPictureBox" set). Rich text views (text
// browsers, or a text edit with "velmoraRichText" set) and any widget with
// "velmoraColored" set to false keep their own colours.
namespace widgets {

// A stored colour number as the colour it shows: system colours follow the
// application's palette.
QColor colorOf(platform::OleColor color);

bool isColoredControl(const QWidget* widget);

void setBackColor(QWidget* widget, const QColor& color);
void setForeColor(QWidget* widget, const QColor& color);

// Gives every coloured control under `root` the background and/or the text
// colour; an empty colour leaves that side as it is.
void colorControls(QWidget* root, const std::optional<QColor>& back, const std::optional<QColor>& fore);

} // namespace widgets
