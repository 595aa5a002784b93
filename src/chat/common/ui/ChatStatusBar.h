#pragma once

#include <array>

class QLabel;
class QWidget;

namespace widgets {
class FittedLabel;
}

namespace chat::common {

// The status bar "StatusBar1" of both chat windows: seven sunken panels
// Panel1 to Panel7 side by side, one of them wider than the others.
struct ChatStatusBar {
    static constexpr int kPanels = 7;

    // The panel at wideIndex (0 for Panel1) takes wideStretch parts of the
    // width, the others one each.
    ChatStatusBar(QWidget* parent, int wideIndex, int wideStretch);

    // A further panel after the seven, taking `stretch` parts of the width;
    // a long note never widens the window and shows whole as a tool tip.
    widgets::FittedLabel* addNotePanel(const char* name, int stretch) const;

    QWidget* bar;
    std::array<QLabel*, kPanels> panels{};
};

} // namespace chat::common
