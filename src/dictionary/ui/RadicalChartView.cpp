/*
 * Draws the radical chart and turns mouse positions into hot-spot indices. RadicalChart holds the
 * geometry in twips, measured in the tab's space. pixelsOf and hotSpotAt convert between that
 * space and this widget's pixels by shifting by the chart area's origin and scaling by pixels per
 * twip. Each paint redraws every cell with traditional or simplified glyphs according to
 * m_simplified. The mouse handlers emit hovered, pressed and clicked, and m_pressed remembers the
 * left-button press that a matching release turns into a click.
 */
#include "dictionary/ui/RadicalChartView.h"

#include "dictionary/RadicalChart.h"
#include "dictionary/ui/ChartFont.h"
#include "platform/ui/TwipsLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace dictionary {

RadicalChartView::RadicalChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("radikal"));
    // Mouse tracking lets hovered fire on moves with no button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void RadicalChartView::setSimplified(bool simplified)
{
    // Skips the repaint when the form shown does not change.
    if (m_simplified == simplified)
        return;
    m_simplified = simplified;
    update();
}

QRect RadicalChartView::pixelsOf(const QRect& twips) const
{
    const QRect area = RadicalChart::chartArea();
    const double k = platform::pixelsPerTwip(this);
    // Each edge is rounded on its own and the rect is built from corners, so neighbouring cells
    // meet without gaps. For example, a cell spanning 0 to 240 twips at 1/15 pixel per twip gives
    // left 0 and right 16, which becomes the rect x 0 to 15.
    const int left = qRound((twips.left() - area.left()) * k);
    const int top = qRound((twips.top() - area.top()) * k);
    const int right = qRound((twips.left() + twips.width() - area.left()) * k);
    const int bottom = qRound((twips.top() + twips.height() - area.top()) * k);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int RadicalChartView::hotSpotAt(QPoint pixel) const
{
    const QRect area = RadicalChart::chartArea();
    const double k = platform::pixelsPerTwip(this);
    // Adds half a pixel to take the pixel's centre, scales to twips and truncates, then shifts by
    // the chart origin: the reverse of pixelsOf.
    const QPoint twips(area.left() + int((pixel.x() + 0.5) / k), area.top() + int((pixel.y() + 0.5) / k));
    // -1 stands for no hot spot.
    return RadicalChart::hotSpotAt(twips).value_or(-1);
}

QPoint RadicalChartView::centreOf(int index) const
{
    return pixelsOf(RadicalChart::cellBox(index)).center();
}

void RadicalChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), Qt::white);
    // Font sizes follow the height of hot spot 0's cell. For example, a 40-pixel cell gives a
    // radical font of 22 and 10-pixel numbers, with floors of 8 and 6.
    const int cellHeight = pixelsOf(RadicalChart::hotSpot(0)).height();
    const QFont radicalFont = chartFont(qMax(8, cellHeight * 11 / 20));
    QFont numberFont = font();
    numberFont.setPixelSize(qMax(6, cellHeight / 4));
    for (int i = 0; i < RadicalChart::kCellCount; ++i) {
        const QRect cell = pixelsOf(RadicalChart::cellBox(i));
        painter.setPen(QColor(0xB0, 0xB0, 0xB0));
        painter.drawRect(cell);
        const int number = i + 1;
        // Cell i shows radical number i + 1, since radicals are numbered from 1.
        const QChar shape = m_simplified ? RadicalChart::simplifiedForm(number) : RadicalChart::traditionalForm(number);
        const int numberHeight = QFontMetrics(numberFont).height();
        // The glyph box ends one number line above the cell's bottom, so the radical and its
        // number do not overlap.
        QRect glyph = cell.adjusted(0, 1, 0, -numberHeight);
        painter.setPen(Qt::black);
        painter.setFont(radicalFont);
        painter.drawText(glyph, Qt::AlignCenter, QString(shape));
        painter.setFont(numberFont);
        painter.drawText(cell.adjusted(0, 0, 0, -1), Qt::AlignHCenter | Qt::AlignBottom, QString::number(number));
    }
}

void RadicalChartView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = hotSpotAt(event->position().toPoint());
    if (index >= 0)
        emit hovered(index);
}

void RadicalChartView::mousePressEvent(QMouseEvent* event)
{
    const int index = hotSpotAt(event->position().toPoint());
    // Only a left press is remembered. Any other button clears it, so a later left release cannot
    // click.
    m_pressed = event->button() == Qt::LeftButton ? index : -1;
    if (index >= 0)
        emit pressed(index, event->button());
}

void RadicalChartView::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = hotSpotAt(event->position().toPoint());
    // Every release clears the press, so one press yields at most one click.
    const int wasPressed = std::exchange(m_pressed, -1);
    if (event->button() == Qt::LeftButton && index >= 0 && index == wasPressed)
        emit clicked(index);
}

} // namespace dictionary
