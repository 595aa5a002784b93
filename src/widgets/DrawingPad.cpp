/*
 * Keeps everything drawn in an off-screen image that paintEvent copies onto the widget, taking
 * line positions in twips and scaling them by the pad's pixels-per-twip ratio. A press reports its
 * rounded pen point as a zero-length piece; each move while pressed reports the piece from the
 * last pen point to the new one, then draws it. Palette changes are watched: a new background
 * wipes the image and a new text colour becomes the pen.
 */
#include "widgets/DrawingPad.h"

#include "platform/ui/TwipsLayout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>

#include <cmath>
#include <optional>

namespace widgets {

namespace {

// The part of line inside rect (Liang-Barsky); nothing when none is. An end
// inside stays exactly as it was.
std::optional<QLineF> clipped(const QLineF& line, const QRectF& rect)
{
    const double dx = line.dx();
    const double dy = line.dy();
    double enter = 0;
    double leave = 1;
    // Per edge (left, right, top, bottom): the line's run towards it, and
    // how far inside it the line starts.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {line.x1() - rect.left(), rect.right() - line.x1(), line.y1() - rect.top(),
                        rect.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: starting outside it means no part is inside; otherwise this edge
        // cannot cut the line.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // Running towards the edge from outside, t is where the line enters; running away, where
        // it leaves.
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    // Entering after leaving means the line misses the rect.
    if (enter > leave)
        return std::nullopt;
    // Ends that were not cut are returned as given rather than recomputed through pointAt.
    return QLineF(enter > 0 ? line.pointAt(enter) : line.p1(), leave < 1 ? line.pointAt(leave) : line.p2());
}

// Halves go to the even number, as the pen point is kept.
int roundEven(double v)
{
    // nearbyint uses the current rounding mode, ties to even by default: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

DrawingPad::DrawingPad(QWidget* parent) : QWidget(parent)
{
    setProperty("velmoraPictureBox", true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Remembered so changeEvent can tell a real colour change from the same colour set again.
    m_lastBack = background();
    m_lastText = palette().color(QPalette::Text);
    // The image starts at the size hint; resizeEvent only ever grows it.
    m_image = QImage(sizeHint(), QImage::Format_RGB32);
    m_image.fill(m_lastBack);
}

QSize DrawingPad::sizeHint() const
{
    return {platform::twipsToPixels(this, kWidthTwips), platform::twipsToPixels(this, kHeightTwips)};
}

void DrawingPad::setPenWidth(int pixels)
{
    // Widths below 1 are ignored and the old width kept.
    if (pixels >= 1)
        m_width = pixels;
}

QColor DrawingPad::background() const
{
    return palette().color(QPalette::Base);
}

QPointF DrawingPad::toPixels(const QPointF& twips) const
{
    return twips * platform::pixelsPerTwip(this);
}

QPointF DrawingPad::toTwips(const QPointF& pixels) const
{
    return pixels / platform::pixelsPerTwip(this);
}

void DrawingPad::drawLine(const QLineF& twips, int widthPixels, const QColor& color)
{
    if (widthPixels < 1)
        return;
    // Only what can show is painted, so a line reaching far beyond the pad
    // costs no more than one across it; its ends stay out of sight.
    const double margin = widthPixels / 2.0 + 2;
    const auto shown = clipped(QLineF(toPixels(twips.p1()), toPixels(twips.p2())),
                               QRectF(m_image.rect()).adjusted(-margin, -margin, margin, margin));
    if (!shown)
        return;
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, widthPixels, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(*shown);
    update();
}

void DrawingPad::clear()
{
    m_image.fill(background());
    update();
}

void DrawingPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background covers any part of the widget the image does not reach.
    painter.fillRect(rect(), background());
    painter.drawImage(0, 0, m_image);
}

void DrawingPad::resizeEvent(QResizeEvent*)
{
    if (m_image.size() == size())
        return;
    // expandedTo keeps the larger size in each direction, so shrinking never loses drawn pixels:
    // 300x200 then a resize to 250x260 gives 300x260.
    QImage grown(size().expandedTo(m_image.size()), QImage::Format_RGB32);
    grown.fill(background());
    // The temporary painter ends with this statement, before the image replaces m_image.
    QPainter(&grown).drawImage(0, 0, m_image);
    m_image = grown;
}

void DrawingPad::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        // Only a new Base colour wipes the drawing; the same colour set again keeps it.
        if (background() != m_lastBack) {
            m_lastBack = background();
            clear();
        }
        const QColor text = palette().color(QPalette::Text);
        if (text != m_lastText) {
            m_lastText = text;
            // A new Text colour replaces any pen colour set with setPenColor.
            m_pen = text;
        }
    }
    QWidget::changeEvent(event);
}

void DrawingPad::mousePressEvent(QMouseEvent* event)
{
    if (!m_strokes)
        return;
    m_down = true;
    const QPointF at = toTwips(event->position());
    // The pen point is kept in whole twips, as reported; the drawn dot runs from it to the exact
    // pressed point.
    m_old = QPoint(roundEven(at.x()), roundEven(at.y()));
    emit strokePiece(m_old.x(), m_old.y(), m_old.x(), m_old.y());
    drawLine(QLineF(m_old, at), m_width, m_pen);
}

void DrawingPad::mouseMoveEvent(QMouseEvent* event)
{
    // Moves after a release, or without a press on the pad, draw nothing.
    if (m_strokes && m_down)
        piece(toTwips(event->position()));
}

void DrawingPad::piece(const QPointF& to)
{
    const QPoint end(roundEven(to.x()), roundEven(to.y()));
    // Each piece starts at the previous reported end: ends (100,200) then (110,205) report
    // 100,200,110,205.
    emit strokePiece(m_old.x(), m_old.y(), end.x(), end.y());
    drawLine(QLineF(m_old, to), m_width, m_pen);
    // Kept rounded, so the next piece starts at exactly the point reported as this one's end.
    m_old = end;
}

void DrawingPad::mouseReleaseEvent(QMouseEvent*)
{
    m_down = false;
}

} // namespace widgets
