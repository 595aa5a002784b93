/*
 * Decides which widgets take a user-chosen colour pair, applies the pair through their palettes,
 * and keeps each box's selection visible on the new colours. Setting a back or fore colour ends in
 * fitSelection, which asks selectionColors for a highlight measured by relative-luminance contrast
 * ratios. That highlight is written into every palette group, and only when it differs.
 * colorControls walks a whole widget tree, filtered by isColoredControl.
 */
#include "widgets/ColorApply.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// The box's own highlight, where it has one (preferSelection).
const char* const kPreferredSelection = "velmoraSelection";

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    // White gives 1 and black gives 0; the weights favour green.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// Black or white, whichever stands further from c: at least 4.58:1 for any c.
QColor furthestOf(const QColor& c)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black.
    return contrastRatio(black, c) >= contrastRatio(white, c) ? black : white;
}

} // namespace

QColor colorOf(platform::OleColor color)
{
    return color.toQColor(QGuiApplication::palette());
}

bool isColoredControl(const QWidget* widget)
{
    if (!widget)
        return false;
    // An explicit velmoraColored property settles the question either way, ahead of every type
    // test.
    const QVariant forced = widget->property("velmoraColored");
    if (forced.isValid())
        return forced.toBool();
    if (widget->property("velmoraPictureBox").toBool())
        return true;
    // Rich text keeps its own colours, so a text browser is refused here before the QTextEdit test
    // below would accept it.
    if (qobject_cast<const QTextBrowser*>(widget) || widget->property("velmoraRichText").toBool())
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QListView*>(widget);
}

void setBackColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    // Without auto-fill, a plain widget would not paint its Window colour behind itself.
    widget->setAutoFillBackground(true);
    fitSelection(widget);
}

void setForeColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
    fitSelection(widget);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SelectionColors selectionColors(const QColor& back, const QColor& text, const QColor& preferred)
{
    SelectionColors s;
    // Example: on a white box, a preferred highlight with a ratio of 2.5 fails the 3.0 bar, so
    // black text (21:1) becomes the selection. White reads on that at 21:1, so the selection text
    // is the box's own white.
    if (preferred.isValid() && contrastRatio(preferred, back) >= kSelectionContrast)
        s.back = preferred;
    else if (contrastRatio(text, back) >= kSelectionContrast)
        s.back = text;
    else
        s.back = furthestOf(back);
    s.text = contrastRatio(back, s.back) >= kReadableContrast ? back : furthestOf(s.back);
    return s;
}

void fitSelection(QWidget* widget)
{
    if (widget)
        fitSelection(widget, widget->palette().color(QPalette::Active, QPalette::Base),
                     widget->palette().color(QPalette::Active, QPalette::Text));
}

void fitSelection(QWidget* widget, const QColor& back, const QColor& text)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    const QVariant own = widget->property(kPreferredSelection);
    // A preference stored by preferSelection wins over the application's active highlight.
    const QColor preferred =
        own.isValid() ? own.value<QColor>() : QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const SelectionColors s = selectionColors(back, text, preferred);
    // A widget whose selection colours already fit is not given its palette again.
    if (palette.color(QPalette::Active, QPalette::Highlight) == s.back
        && palette.color(QPalette::Inactive, QPalette::Highlight) == s.back
        && palette.color(QPalette::Active, QPalette::HighlightedText) == s.text
        && palette.color(QPalette::Inactive, QPalette::HighlightedText) == s.text)
        return;
    // Every group alike: a pane hands its focus on, so its selection is
    // mostly drawn inactive.
    palette.setColor(QPalette::Highlight, s.back);
    palette.setColor(QPalette::HighlightedText, s.text);
    widget->setPalette(palette);
}

void preferSelection(QWidget* widget, const QColor& highlight)
{
    if (!widget)
        return;
    // Kept as a property, so every later fitSelection call from a colour change finds it again.
    widget->setProperty(kPreferredSelection, highlight);
    fitSelection(widget);
}

void colorControls(QWidget* root, const std::optional<QColor>& back, const std::optional<QColor>& fore)
{
    if (!root)
        return;
    // findChildren searches recursively by default, so nested controls are reached too; root
    // itself is never coloured.
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!isColoredControl(child))
            continue;
        if (back)
            setBackColor(child, *back);
        if (fore)
            setForeColor(child, *fore);
    }
}

} // namespace widgets
