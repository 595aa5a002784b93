#include "chat/common/ui/PenSettings.h"

#include "platform/OleColor.h"
#include "platform/Twips.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"

#include <QLineEdit>
#include <QSlider>

namespace chat::common {

void connectPenSettings(QWidget* window, const PenSettings& pen, std::function<void(qint32 color)> sendColor)
{
    QObject::connect(pen.palette, &widgets::ColorPalette::picked, window,
                     [pen, send = std::move(sendColor)](const QColor& c) {
                         pen.pad->setPenColor(c);
                         const platform::OleColor color = platform::OleColor::fromQColor(c);
                         pen.swatch->setFillColor(color);
                         send(color.stored());
                     });
    QObject::connect(pen.slider, &QSlider::valueChanged, window, [window, pen](int value) {
        pen.width->setText(QString::number(value));
        const int side = platform::twipsToPixels(window, platform::Twips::fromPixels(value));
        pen.swatch->setFixedSize(side, side);
    });
}

} // namespace chat::common
