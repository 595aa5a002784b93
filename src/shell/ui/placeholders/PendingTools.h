#pragma once

#include "windows/ListViewerWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

// Stand-ins for the tool windows of the "Other" frame whose own work has not
// landed yet: each shows its caption and says what it will be.
namespace shell {

class PendingListViewer : public windows::ListViewerWindow {
    Q_OBJECT
public:
    explicit PendingListViewer(platform::AppContext& context);
};

class PendingStrokeOrderViewer : public windows::StrokeOrderViewerWindow {
    Q_OBJECT
public:
    explicit PendingStrokeOrderViewer(platform::AppContext& context);
    void Writehtml(const QString&) override {}
};

} // namespace shell
