#pragma once

// The controls of the "Radicals" tab, for RadicalsTab's own files only.
#include "dictionary/ui/RadicalsTab.h"

#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace dictionary {

class ComponentFormsView;
class RadicalChartView;

struct RadicalsTab::Controls {
    RadicalChartView* radikal;
    ComponentFormsView* Image1;
    QLineEdit* Txtradical;
    QLineEdit* TxtRadSound;                 // the character a click speaks (hidden)
    std::array<QRadioButton*, 2> Option2{}; // "Traditional", "Simplified"
    std::array<QLabel*, 4> LblRad{};        // number, strokes, meaning, pinyin
};

} // namespace dictionary
