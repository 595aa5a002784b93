#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace shell {

// A splash window: grows open from the top-left corner of its centred place,
// waits, then hands over to the window it introduces and closes.
class SplashWindow : public platform::Window {
    Q_OBJECT
public:
    struct Design {
        QString title;    // lblSup
        QString subtitle; // Label1 (empty: none)
        QString byline;   // lblBy
        double titleLeft, titleTop, titleWidth;
        double subtitleLeft, subtitleWidth;
        int waitMs; // tmrShow
    };

    SplashWindow(platform::AppContext& context, const Design& design);
    ~SplashWindow() override;

    void onLoad() override;
    bool isWaiting() const;

    // Places the window so that it is centred on the screen (CenterSplash).
    static void CenterSplash(QWidget* splash);

protected:
    virtual void handOver() = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
    bool m_handedOver = false;
};

// Introduces the main window.
class frmStart : public SplashWindow {
    Q_OBJECT
public:
    explicit frmStart(platform::AppContext& context);

protected:
    void handOver() override;
};

// Introduces the chat client.
class frmSup : public SplashWindow {
    Q_OBJECT
public:
    explicit frmSup(platform::AppContext& context);

protected:
    void handOver() override;
};

// Introduces the chat server.
class frmSupserver : public SplashWindow {
    Q_OBJECT
public:
    explicit frmSupserver(platform::AppContext& context);

protected:
    void handOver() override;
};

} // namespace shell
