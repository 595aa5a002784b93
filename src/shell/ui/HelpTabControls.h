#pragma once

// The controls of the "Help" tab, for HelpTab's own files only.
#include "shell/ui/HelpTab.h"

class QGroupBox;
class QTextEdit;
class QTreeWidget;

namespace shell {

struct HelpTab::Controls {
    QGroupBox* FrameTopics;
    QTreeWidget* HelpTree;
    QTextEdit* Rhelp;
};

} // namespace shell
