#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The contribution statistics window (FrmStats), as the stroke editor's File > Statistics reaches it.
class ContributionStatsWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
