/*
 * Builds fonts whose family list holds the chart families in a fixed order, either alone at a
 * pixel size or appended after a given font's own families.
 */
#include "dictionary/ui/ChartFont.h"

#include <QStringList>

namespace dictionary {

namespace {

QStringList chartFamilies()
{
    return {QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("HanaMinA")};
}

} // namespace

QFont chartFont(int pixelSize)
{
    QFont font;
    font.setFamilies(chartFamilies());
    font.setPixelSize(pixelSize);
    return font;
}

QFont withChartFonts(QFont font)
{
    QStringList families = font.families();
    // A font given only one family may report an empty list; that family is kept first so the
    // chosen font still leads.
    if (families.isEmpty())
        families << font.family();
    for (const QString& family : chartFamilies())
        if (!families.contains(family, Qt::CaseInsensitive))
            families << family;
    font.setFamilies(families);
    return font;
}

} // namespace dictionary
