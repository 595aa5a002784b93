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

// Both also give the box a selection that shows on its colours
// (fitSelection).
void setBackColor(QWidget* widget, const QColor& color);
void setForeColor(QWidget* widget, const QColor& color);

// How far apart two colours are to the eye: the ratio of their relative
// luminances (each + 0.05), from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b);

// A selection must stand out from the box around it by this much, and its
// text must read on it by this much.
inline constexpr double kSelectionContrast = 3.0;
inline constexpr double kReadableContrast = 4.5;

struct SelectionColors {
    QColor back;
    QColor text;
    bool operator==(const SelectionColors&) const = default;
};

// The selection of a box whose background and text are `back` and `text`:
// `preferred` where it stands out from the background, else the text colour
// (the selection reads as the box inverted), else black or white, whichever
// stands further from the background. Its text is the box's background where
// that reads on it, else black or white, whichever reads better.
SelectionColors selectionColors(const QColor& back, const QColor& text, const QColor& preferred);

// Sets the selection colours of the box from its palette's background and
// text: the desktop's highlight, or the box's own preferred highlight
// (preferSelection), where it stands out. Every box the user colours takes
// its selection from here, so no chosen pair hides it.
void fitSelection(QWidget* widget);
// The same for a box whose text takes its colour from elsewhere (a rich
// text box's format).
void fitSelection(QWidget* widget, const QColor& back, const QColor& text);
// Gives the box a highlight of its own, which it keeps through its colour
// changes wherever it stands out from them.
void preferSelection(QWidget* widget, const QColor& highlight);

// Gives every coloured control under `root` the background and/or the text
// colour; an empty colour leaves that side as it is.
void colorControls(QWidget* root, const std::optional<QColor>& back, const std::optional<QColor>& fore);

} // namespace widgets
