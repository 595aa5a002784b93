/*
 * A boxed frame filled with its stored colour, resolved against its palette; every set repaints
 * and signals.
 */
#include "widgets/ColorSwatch.h"

#include <QPainter>

namespace widgets {

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
}

void ColorSwatch::setFillColor(platform::OleColor color)
{
    m_color = color;
    update();
    emit fillColorChanged(color);
}

void ColorSwatch::paintEvent(QPaintEvent* event)
{
    {
        // The painter is closed before the frame draws its box over the fill.
        QPainter painter(this);
        painter.fillRect(contentsRect(), m_color.toQColor(palette()));
    }
    QFrame::paintEvent(event);
}

} // namespace widgets
