/*
 * Wraps a QSystemTrayIcon owned as a child of this object and turns its activation reasons into
 * the two button signals. add shows the icon only where a tray exists and reports whether it
 * became visible. isShown checks the tray again on each call, so it turns false if the tray goes
 * away.
 */
#include "platform/ui/TrayIcon.h"

#include <QSystemTrayIcon>

namespace platform {

SystemTrayIcon::SystemTrayIcon(QObject* parent) : TrayIcon(parent)
{
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click ends with the left button's release; a double click's
        // second release counts as one more.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit leftButtonReleased();
        else if (reason == QSystemTrayIcon::Context)
            emit rightButtonReleased();
    });
}

SystemTrayIcon::~SystemTrayIcon() = default;

bool SystemTrayIcon::add(const QIcon& icon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon->setIcon(icon);
    m_icon->show();
    return m_icon->isVisible();
}

void SystemTrayIcon::remove()
{
    m_icon->hide();
}

bool SystemTrayIcon::isShown() const
{
    return m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIconFactory& trayIconFactory()
{
    // Made on the first call; a test may assign another function through the returned reference.
    static TrayIconFactory factory = [] { return std::unique_ptr<TrayIcon>(new SystemTrayIcon); };
    return factory;
}

} // namespace platform
