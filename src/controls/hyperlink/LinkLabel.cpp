#include "controls/hyperlink/LinkLabel.h"

#include "platform/Twips.h"

#include <QMouseEvent>

namespace controls::hyperlink {

namespace {

int buttonBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
           | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    // The caption is shown as typed, never read as markup. (A control library
    // links none of the program's ui libraries, so this label is plain here.)
    setTextFormat(Qt::PlainText);
    // Moves must arrive without a button held, or no hover could start.
    setMouseTracking(true);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    const double dpi = platform::Twips::dpiOf(this);
    emit mouseDown(buttonBits(event->button()), shiftBits(event->modifiers()),
                   float(platform::Twips::fromPixels(event->position().x(), dpi)),
                   float(platform::Twips::fromPixels(event->position().y(), dpi)));
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    const double dpi = platform::Twips::dpiOf(this);
    emit mouseMove(buttonBits(event->buttons()), shiftBits(event->modifiers()),
                   float(platform::Twips::fromPixels(event->position().x(), dpi)),
                   float(platform::Twips::fromPixels(event->position().y(), dpi)));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const double dpi = platform::Twips::dpiOf(this);
    emit mouseUp(buttonBits(event->button()), shiftBits(event->modifiers()),
                 float(platform::Twips::fromPixels(event->position().x(), dpi)),
                 float(platform::Twips::fromPixels(event->position().y(), dpi)));
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
}

} // namespace controls::hyperlink
