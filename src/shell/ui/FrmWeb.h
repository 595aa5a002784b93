#pragma once

#include "platform/ui/Window.h"

#include <QUrl>
#include <memory>

namespace shell {

// The address the web window opens when it loads (FrmWebUrl).
QString& FrmWebUrl();

// Sets the address and shows the web window. A window already open keeps
// the page it shows.
void showWebWindow(platform::AppContext& context, const QString& address);

// The borderless web window "Info": local pages are shown in a text browser;
// web and mail addresses go to the desktop's browser; nothing else is opened.
class FrmWeb : public platform::Window {
    Q_OBJECT
public:
    explicit FrmWeb(platform::AppContext& context);
    ~FrmWeb() override;

    void onLoad() override;
    // Shows a local page, or hands a web or mail address to the desktop.
    void navigate(const QString& address);

private:
    struct Controls;

    void followLink(const QUrl& url);

    std::unique_ptr<Controls> m_ui;
};

} // namespace shell
