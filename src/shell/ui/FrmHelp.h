#pragma once

#include "windows/HelpWindow.h"

class QTextEdit;

namespace shell {

// The separate help window: one rich text view and the menu "File" with
// "Return".
class FrmHelp : public windows::HelpWindow {
    Q_OBJECT
public:
    explicit FrmHelp(platform::AppContext& context);

    void onLoad() override;
    void showFile(const QString& path) override;

    QTextEdit* r1;
};

} // namespace shell
