/*
 * Small helpers the exchange windows share: a File > Exit menu, centring on the primary screen,
 * the service host from the program state, named labels and buttons, and a message box. Each
 * helper goes through the window's context.
 */
#include "exchange/ui/ExchangeWindow.h"

#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace exchange {

QMenuBar* addFileExitMenu(platform::Window* window)
{
    auto* menu = new QMenuBar(window);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fi"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("exit"));
    // With a window registry in the context, Exit goes through it; without one the window simply
    // closes.
    QObject::connect(exit, &QAction::triggered, window, [window] {
        if (platform::WindowRegistry* windows = window->context().windows)
            windows->unload(window);
        else
            window->close();
    });
    // A layout places the bar above its content; with no layout the bar is only a child widget.
    if (window->layout())
        window->layout()->setMenuBar(menu);
    return menu;
}

void centreOnScreen(platform::Window* window)
{
    // Example: an available area of 1920x1040 and a window of 400x300 put the window at (760,
    // 370); with no primary screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QString serviceHostOf(const platform::Window* window)
{
    return window->context().state.serviceHost();
}

QLabel* wrappedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new platform::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void tell(platform::Window* window, const QString& text)
{
    // Without dialogs in the context the message is dropped.
    if (platform::Dialogs* dialogs = window->context().dialogs)
        dialogs->message(window, QStringLiteral("ZIVEve"), text);
}

} // namespace exchange
