#pragma once

#include "authoring/ui/MissingAnimationListView.h"

class QLabel;
class QPushButton;
class QTextBrowser;

namespace authoring {

// The controls of the list windows' shared body, by the names the design
// gives them; only its own source files see them.
struct MissingAnimationListView::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QPushButton* Command2;
    QTextBrowser* Browser;
    QPushButton* Command1;
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace authoring
