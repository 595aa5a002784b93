/*
 * Shows the pad in layers painted in order: white ground, the background picture, the ink image,
 * and a cross-hair on top. Mouse positions are turned into pad units and passed to PadRecorder.
 * The recorder returns the point text a press records, the read-out a move shows, and the segment,
 * if any, to ink. The pad draws that segment back in widget pixels onto its ink image.
 */
#include "authoring/ui/StrokePad.h"

#include "platform/Twips.h"
#include "platform/ui/TwipsLayout.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

namespace authoring {

StrokePad::StrokePad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicMe"));
    // 7000 twips are converted with this widget's screen, so the pixel side depends on that
    // screen.
    const int side = platform::twipsToPixels(this, 7000);
    resize(side, side);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setEnabled(false);
    // The ink is transparent premultiplied ARGB, so the picture below shows wherever nothing has
    // been drawn.
    m_ink = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_ink.fill(Qt::transparent);
}

void StrokePad::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void StrokePad::clearInk()
{
    m_ink.fill(Qt::transparent);
    update();
}

double StrokePad::padScale() const
{
    // One pixel of this screen in twips, and those twips in pad pixels.
    using platform::Twips;
    // Pad units per widget pixel. On a screen whose dpi matches the Twips default this is 1.0; on
    // a screen with twice that dpi it is 0.5.
    return Twips::toPixels(Twips::fromPixels(1.0, Twips::dpiOf(this)));
}

QPointF StrokePad::toPad(QPointF widgetPosition) const
{
    return widgetPosition * padScale();
}

void StrokePad::drawInk(const QLineF& padSegment)
{
    // Segments arrive in pad units and are divided back by the scale to land on the widget's own
    // pixels.
    const double scale = 1.0 / padScale();
    const QLineF segment(padSegment.p1() * scale, padSegment.p2() * scale);
    QPainter painter(&m_ink);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(inkColour(), kInkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(segment);
    update();
}

void StrokePad::mousePressEvent(QMouseEvent* event)
{
    const PadRecorder::Press press = m_recorder.press(toPad(event->position()));
    // m_list is a QPointer, so a point list that has been deleted is skipped and the point is
    // still emitted.
    if (m_list)
        m_list->addItem(press.point);
    emit pointRecorded(press.point);
    drawInk(press.ink);
    // Queued moves and a release are handled now, as the pad always did.
    QCoreApplication::processEvents();
    event->accept();
}

void StrokePad::mouseMoveEvent(QMouseEvent* event)
{
    const PadRecorder::Move move = m_recorder.move(toPad(event->position()));
    emit readoutChanged(move.readout);
    // The cross-hair stays in widget pixels, not pad units.
    m_hair = event->position();
    // A move that inks nothing still repaints so the cross-hair follows the mouse.
    if (move.ink)
        drawInk(*move.ink);
    else
        update();
}

void StrokePad::mouseReleaseEvent(QMouseEvent*)
{
    m_recorder.release();
}

void StrokePad::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An unchanged size keeps the ink as it is. Otherwise the old ink is copied to the top left of
    // a new transparent image, which crops it when the pad shrinks.
    if (m_ink.size() == size())
        return;
    QImage grown(size(), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter(&grown).drawImage(0, 0, m_ink);
    m_ink = grown;
}

void StrokePad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
    painter.drawImage(0, 0, m_ink);
    // The cross-hair lies over the ink and is not part of it.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(QPointF(0, m_hair.y()), QPointF(width(), m_hair.y()));
    painter.drawLine(QPointF(m_hair.x(), 0), QPointF(m_hair.x(), height()));
}

} // namespace authoring
