/*
 * A tool button that, after its usual press handling, reports each press with its own index and
 * the mouse button used.
 */
#include "controls/thumbnail/ThumbButton.h"

#include <QMouseEvent>

namespace controls::thumbnail {

ThumbButton::ThumbButton(int index, QWidget* parent) : QToolButton(parent), m_index(index)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);
}

void ThumbButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    emit pressed(m_index, event->button());
}

} // namespace controls::thumbnail
