/*
 * Emits clicked only for a left press followed by a left release inside the widget; pressing any
 * other button cancels a pending click.
 */
#include "controls/thumbnail/ClickArea.h"

#include <QMouseEvent>

namespace controls::thumbnail {

void ClickArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

} // namespace controls::thumbnail
