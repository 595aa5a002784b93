#pragma once

// The controls of the stroke-order viewer, for Strokeorder's own files only.
// Its caption (lblCaption) and close image (imgClose) are the borderless skin's.
#include "dictionary/ui/Strokeorder.h"

class QLabel;

namespace strokes {
class StrokePlayer;
}

namespace dictionary {

struct Strokeorder::Controls {
    strokes::StrokePlayer* Browser; // in place of the page browser
    QLabel* lblCharacter;           // the character being shown
};

} // namespace dictionary
