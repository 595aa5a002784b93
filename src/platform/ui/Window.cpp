/*
 * Closing always accepts the event and, when the context holds a registry, hands the window to it
 * to unload.
 */
#include "platform/ui/Window.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"

#include <QCloseEvent>

namespace platform {

Window::Window(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {}

void Window::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_context.windows)
        m_context.windows->unload(this);
}

} // namespace platform
