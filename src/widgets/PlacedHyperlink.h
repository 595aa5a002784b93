#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QWidget;

// The hyperlink label as the program's windows place it. Each window keeps
// the set of properties its design stores for the label, and the label reads
// that set when the window is built, as a placed control reads what its
// window stored; no code of the window touches it afterwards.
namespace widgets {

struct HyperlinkDesign {
    HyperlinkDesign(QString shownCaption, QString address)
        : caption(std::move(shownCaption))
        , target(std::move(address))
    {
    }

    QString caption;
    QString target; // http, https or mailto: nothing else is ever opened
    // Stored only where a window differs from the control's defaults.
    std::optional<std::uint32_t> backColor; // colour number; the button face otherwise
    bool autoToolTip = true;                // false: the tool tip the window gives the control
};

// A new label under `parent`, named `name`, that has read the stored set of
// its design: the caption, the target and, on every window, the font
// "MS Sans Serif" 12 pt bold in blue; it hovers in red.
QWidget* placeHyperlink(QWidget* parent, const QString& name, const HyperlinkDesign& design);

// The label of both stroke-order windows: a page on the rules of stroke
// order, on white, without the address as tool tip.
HyperlinkDesign strokeOrderRulesLink();

} // namespace widgets
