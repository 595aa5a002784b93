#pragma once

#include "platform/ui/Window.h"

#include <QUrl>

class QLabel;
class QTextBrowser;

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

    void onLoad() override;
    // Shows a local page, or hands a web or mail address to the desktop.
    void navigate(const QString& address);

    QTextBrowser* brwWebBrowser;
    QLabel* lblCaption;
    QLabel* imgClose;

private:
    void followLink(const QUrl& url);
};

} // namespace shell
