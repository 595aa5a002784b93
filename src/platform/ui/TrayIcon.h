#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>

class QSystemTrayIcon;

// The main window's icon in the desktop's notification area. Windows that
// hide into the tray ask `isShown()` first: on a desktop without a tray
// there is no icon to bring them back, so they must not hide.
namespace platform {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    // Puts the icon into the tray; false when the desktop has no tray.
    virtual bool add(const QIcon& icon) = 0;
    virtual void remove() = 0;
    // True while the icon is really in a tray the user can reach.
    virtual bool isShown() const = 0;

signals:
    // The left mouse button was released on the icon (a click).
    void leftButtonReleased();
    // The right button was released on it (no menu is offered).
    void rightButtonReleased();
};

using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>()>;

// On QSystemTrayIcon.
class SystemTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    bool add(const QIcon& icon) override;
    void remove() override;
    bool isShown() const override;

private:
    QSystemTrayIcon* m_icon = nullptr;
};

// The factory the program uses unless a test sets another.
TrayIconFactory& trayIconFactory();

} // namespace platform
