#pragma once

#include "chat/common/ui/ChatSettingsTab.h"

#include <array>

class QPushButton;
class QRadioButton;

namespace widgets {
class ColorPalette;
class ColorSwatch;
class FontRow;
} // namespace widgets

namespace chat::common {

// The settings tab's controls, named as the windows' design names them.
struct ChatSettingsTab::Controls {
    widgets::FontRow* FrameChineseFont = nullptr;
    widgets::FontRow* FrameOtherFont = nullptr;
    widgets::ColorSwatch* Shape1 = nullptr;    // backgrounds
    widgets::ColorSwatch* Shape2 = nullptr;    // text
    widgets::ColorSwatch* Shape5 = nullptr;    // Chinese label back, the student's window only
    widgets::ColorSwatch* Shape4 = nullptr;    // Chinese label text, the student's window only
    std::array<QRadioButton*, 4> Radiocolor{}; // one for each sample there is
    widgets::ColorPalette* Picture1 = nullptr;
    QPushButton* Command3 = nullptr;
    QRadioButton* ChineseChar = nullptr;
    QRadioButton* Option1 = nullptr;
};

} // namespace chat::common
