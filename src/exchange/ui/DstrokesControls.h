#pragma once

#include "exchange/ui/Dstrokes.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace exchange {

// The controls of Dstrokes, by the names the design gives them; only its own
// source files see them.
struct Dstrokes::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QGroupBox* Frame4;
    QListWidget* list2;
    QLabel* Label4;
    QPushButton* Command2;
    QLabel* Label3;
    QPushButton* Command4;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace exchange
