#pragma once

// The controls of a splash window, for SplashWindow's own files only; its
// labels and picture are drawn once and never touched again.
#include "shell/ui/SplashWindows.h"

class QTimer;

namespace shell {

struct SplashWindow::Controls {
    QTimer* tmrShow;
};

} // namespace shell
