/*
 * Makes a window frameless and draws its own frame. One filter object, parented to the window,
 * watches both the window and its close label. Paint events shade the background, resizes move the
 * parts back into place, left-button drags move the window, and a left press on the close image
 * unloads the window through the registry.
 */
#include "widgets/BorderlessSkin.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/DragForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace widgets {

namespace {

// Draws a white cross on a transparent picture the size of the close label, inset 3 pixels at the
// sides and 2 at top and bottom; a 16×12 label gets lines from (3,2) to (13,10).
QPixmap closePicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawLine(QPointF(3, 2), QPointF(size.width() - 3, size.height() - 2));
    p.drawLine(QPointF(size.width() - 3, 2), QPointF(3, size.height() - 2));
    return picture;
}

} // namespace

BorderlessSkin::BorderlessSkin(platform::Window* window, const QString& caption) : QObject(window), m_window(window)
{
    // With no frame the system draws no title bar, so the caption, the close image and the drag
    // below stand in for it.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    m_caption = new platform::PlainLabel(caption, window);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    m_caption->setFont(bold);
    m_caption->setStyleSheet(QStringLiteral("color: #ffff00; background: transparent;"));
    m_caption->adjustSize();

    m_close = new platform::PlainLabel(window);
    m_close->setObjectName(QStringLiteral("imgClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->resize(platform::twipsToPixels(window, 240), platform::twipsToPixels(window, 180));
    m_close->setPixmap(closePicture(m_close->size()));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->installEventFilter(this);

    window->installEventFilter(this);
    place();
}

void BorderlessSkin::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the primary screen's whole geometry: a 400-pixel-wide window on a 1920-wide
        // screen at x 0 goes to x 760. With no screen, the window stays where it is.
        m_window->move(area.x() + (area.width() - m_window->width()) / 2,
                       area.y() + (area.height() - m_window->height()) / 2);
    }
}

void BorderlessSkin::place()
{
    // The close image keeps 70 twips from the right edge and from the top, so it follows the right
    // edge on every resize.
    m_close->move(m_window->width() - m_close->width() - platform::twipsToPixels(m_window, 70),
                  platform::twipsToPixels(m_window, 70));
    m_caption->move(platform::twipsToPixels(m_window, 140), platform::twipsToPixels(m_window, 100));
}

bool BorderlessSkin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_close) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_window->context().windows->unload(m_window);
            // Returning true keeps the press from reaching the label itself.
            return true;
        }
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // This shading is painted before the window's own paint handling, because the event is
        // still passed on below.
        QPainter painter(m_window);
        QLinearGradient shade(0, 0, 0, m_window->height());
        shade.setColorAt(0, QColor(20, 60, 110));
        shade.setColorAt(1, QColor(90, 20, 30));
        painter.fillRect(m_window->rect(), shade);
        break;
    }
    case QEvent::Resize: place(); break;
    case QEvent::MouseMove:
        // Exactly the left button: the background drags the window.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::LeftButton)
            DragForm(m_window, static_cast<QMouseEvent*>(event)->globalPosition());
        break;
    default: break;
    }
    return false;
}

} // namespace widgets
