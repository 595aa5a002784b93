#pragma once

#include "authoring/ui/Strokeorderchart.h"

class QLabel;

namespace authoring {

// The controls of Strokeorderchart, by the names the design gives them; only its own
// source files see them.
struct Strokeorderchart::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Image1;
    QLabel* imgClose;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace authoring
