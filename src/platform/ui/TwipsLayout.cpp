/*
 * Converts twip positions and sizes to pixels at the dpi that Twips::dpiOf finds for each widget.
 * Each coordinate is rounded on its own.
 */
#include "platform/ui/TwipsLayout.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

int twipsToPixels(const QWidget* widget, double twips)
{
    return Twips::toPixelsRounded(twips, Twips::dpiOf(widget));
}

double pixelsPerTwip(const QWidget* widget)
{
    // One twip converted without rounding, so drawings can scale many values without piling up
    // rounding steps.
    return Twips::toPixels(1.0, Twips::dpiOf(widget));
}

double screenDpi(const QWidget* widget)
{
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    // With no widget screen and no primary screen, the default dpi is used.
    return screen ? screen->logicalDotsPerInchX() : Twips::kDefaultDpi;
}

void place(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(twipsToPixels(widget, left), twipsToPixels(widget, top), twipsToPixels(widget, width),
                        twipsToPixels(widget, height));
}

void placeAt(QWidget* widget, double left, double top)
{
    widget->move(twipsToPixels(widget, left), twipsToPixels(widget, top));
}

} // namespace platform
