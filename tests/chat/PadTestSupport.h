#pragma once

// Mouse and key helpers for the chat windows' pads and Chinese boxes.
#include "widgets/DrawingPad.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace chattest {

inline QString utf16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// One mouse event on a widget: a press or release of the left button, or a
// move with the given buttons held.
inline void mouseOn(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A whole stroke through the points.
inline void stroke(widgets::DrawingPad* pad, const QList<QPoint>& points)
{
    mouseOn(pad, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (const QPoint& p : points.mid(1))
        mouseOn(pad, QEvent::MouseMove, p, Qt::LeftButton);
    mouseOn(pad, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// Pixels of a pad that differ from its background.
inline int inkOf(const widgets::DrawingPad* pad)
{
    const QImage& image = pad->image();
    const QRgb back = image.pixel(image.width() - 1, image.height() - 1);
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += image.pixel(x, y) != back;
    return ink;
}

// Whether any pixel of a pad has exactly this colour (a stroke's middle).
inline bool hasInkOf(const widgets::DrawingPad* pad, const QColor& color)
{
    const QImage& image = pad->image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).rgb() == color.rgb())
                return true;
    return false;
}

// Types a syllable and picks its first candidate.
inline void chooseFirst(QLineEdit* box, const char* syllable)
{
    QTest::keyClicks(box, syllable);
    QTest::keyClick(box, Qt::Key_1);
}

} // namespace chattest
