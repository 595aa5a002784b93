#pragma once

class QWidget;

namespace widgets {

// Gives the box the focus only when it can take it: its window is shown and
// the tab it sits on is the current one. Otherwise nothing happens.
bool focusIfShown(QWidget* box);

} // namespace widgets
