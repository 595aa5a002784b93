#pragma once

// The controls of the help window, for FrmHelp's own files only.
#include "shell/ui/FrmHelp.h"

class QTextEdit;

namespace shell {

struct FrmHelp::Controls {
    QTextEdit* r1;
};

} // namespace shell
