#pragma once

// The controls of the web window, for FrmWeb's own files only. Its caption
// (lblCaption) and close image (imgClose) are the borderless skin's.
#include "shell/ui/FrmWeb.h"

class QTextBrowser;

namespace shell {

struct FrmWeb::Controls {
    QTextBrowser* brwWebBrowser;
};

} // namespace shell
