#pragma once

#include "platform/ui/TrayIcon.h"

// A tray icon for tests: records what was done and lets a test click it.
namespace testsupport {

class FakeTrayIcon : public platform::TrayIcon {
public:
    explicit FakeTrayIcon(bool trayAvailable = true) : available(trayAvailable) {}

    bool add(const QIcon& shownIcon) override
    {
        ++adds;
        icon = shownIcon;
        shown = available;
        return shown;
    }
    void remove() override
    {
        ++removes;
        shown = false;
    }
    bool isShown() const override { return shown; }

    void clickLeft() { emit leftButtonReleased(); }
    void clickRight() { emit rightButtonReleased(); }

    bool available = true;
    bool shown = false;
    int adds = 0;
    int removes = 0;
    QIcon icon;
};

} // namespace testsupport
