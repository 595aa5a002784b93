#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The stroke-order chart (Strokeorderchart), as the stroke editor opens it.
class StrokeOrderChartWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
