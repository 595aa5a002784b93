#pragma once

#include "platform/ui/Window.h"

class QTextEdit;

namespace platform { struct AppContext; }

namespace shell {

// The separate help window: one rich text view and the menu "File" with
// "Return".
class FrmHelp : public platform::Window {
    Q_OBJECT
public:
    explicit FrmHelp(platform::AppContext& context);

    void onLoad() override;
    void showFile(const QString& path);

    QTextEdit* r1;
};

// Shows the help window with one help file of the program folder (given
// with or without a leading backslash, as "\server.rtf").
void ShowHelpWindow(platform::AppContext& context, const QString& file);

} // namespace shell
