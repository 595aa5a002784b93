#pragma once

#include <QPointF>

class QWidget;

namespace widgets {

// Lets the user move a borderless window by dragging it: called while the
// left mouse button is held on the window's background. The desktop moves
// the window when it can; otherwise the window follows the mouse until the
// button is released. Never fails.
void DragForm(QWidget* form, QPointF globalPosition);

} // namespace widgets
