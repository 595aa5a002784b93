/*
 * Moves a form's top-level window with the mouse. The desktop's own move is tried first; only when
 * it refuses does a ManualDrag follow mouse events through an application-wide event filter. A
 * window property marks the drag in progress, so a second call during it does nothing, and the
 * flag is cleared when the ManualDrag is destroyed.
 */
#include "widgets/DragForm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace widgets {

namespace {

// Follows the mouse with the window until the left button is released.
class ManualDrag : public QObject {
public:
    ManualDrag(QWidget* window, QPointF start) : m_window(window), m_start(start), m_origin(window->pos())
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_window) {
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Each move places the window at its start position plus the mouse's travel since the
            // press: a press at (100, 100) and a move to (130, 90) shifts it by (30, -10).
            if (mouse->buttons() & Qt::LeftButton)
                m_window->move(m_origin + (mouse->globalPosition() - m_start).toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                qApp->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointF m_start;
    QPoint m_origin;
};

} // namespace

void DragForm(QWidget* form, QPointF globalPosition)
{
    if (!form)
        return;
    QWidget* window = form->window();
    // A drag already running for this window ignores further calls.
    if (window->property("velmoraDragging").toBool())
        return;
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    window->setProperty("velmoraDragging", true);
    auto* drag = new ManualDrag(window, globalPosition);
    QObject::connect(drag, &QObject::destroyed, window, [window] { window->setProperty("velmoraDragging", false); });
}

} // namespace widgets
