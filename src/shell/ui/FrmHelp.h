#pragma once

#include "windows/HelpWindow.h"

#include <memory>

namespace shell {

// The separate help window: one rich text view and the menu "File" with
// "Return".
class FrmHelp : public windows::HelpWindow {
    Q_OBJECT
public:
    explicit FrmHelp(platform::AppContext& context);
    ~FrmHelp() override;

    void onLoad() override;
    void showFile(const QString& path) override;

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
};

} // namespace shell
