#include "dictionary/ui/ChartFont.h"

#include <QStringList>

namespace dictionary {

QFont chartFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("HanaMinA")});
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace dictionary
