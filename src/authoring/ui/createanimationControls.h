#pragma once

#include "authoring/ui/createanimation.h"

class QLabel;
class QPushButton;

namespace authoring {

// The controls of createanimation, by the names the design gives them; only its own
// source files see them.
struct createanimation::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* TextBox1;
    QPushButton* cmdCaptureActive;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace authoring
