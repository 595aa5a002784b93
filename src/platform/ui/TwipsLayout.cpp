#include "platform/ui/TwipsLayout.h"

#include "platform/Twips.h"

#include <QWidget>

namespace platform {

int twipsToPixels(const QWidget* widget, double twips)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return Twips::toPixelsRounded(twips, dpi > 0 ? dpi : 96.0);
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
