#pragma once

#include "windows/ListViewerWindow.h"

// Stand-ins for the tool windows of the "Other" frame whose own work has not
// landed yet: each shows its caption and says what it will be.
namespace shell {

class PendingListViewer : public windows::ListViewerWindow {
    Q_OBJECT
public:
    explicit PendingListViewer(platform::AppContext& context);
};

} // namespace shell
