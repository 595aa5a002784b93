/*
 * Shows its picture at its own fixed size and turns a mouse press into the colour of the pixel
 * under it, sent through picked.
 */
#include "widgets/ColorPalette.h"

#include <QMouseEvent>

namespace widgets {

ColorPalette::ColorPalette(const QImage& picture, QWidget* parent) : PlainLabel(parent), m_picture(picture)
{
    setPixmap(QPixmap::fromImage(m_picture));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFixedSize(m_picture.size());
    setCursor(Qt::CrossCursor);
    setProperty("velmoraPictureBox", true);
}

std::optional<QColor> ColorPalette::colorAt(const QPoint& pixel) const
{
    // A point off the image, such as x equal to the image's width, gives no colour.
    if (!m_picture.valid(pixel))
        return std::nullopt;
    return m_picture.pixelColor(pixel);
}

void ColorPalette::mousePressEvent(QMouseEvent* event)
{
    if (const auto color = colorAt(event->position().toPoint()))
        emit picked(*color);
}

} // namespace widgets
