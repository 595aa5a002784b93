#pragma once

// The controls of the main window's own frame, for omvandling's own files only.
#include "shell/ui/omvandling.h"

class QPushButton;
class QTabWidget;

namespace shell {

struct omvandling::Controls {
    QTabWidget* SSTab1;
    // "Web character genealogy", beside the tab headings of the "Dictionary" tab.
    QPushButton* Command24;
};

} // namespace shell
