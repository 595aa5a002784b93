/*
 * Builds and takes apart the page that wraps a stroke list between fixed opening and closing text;
 * read() strips the wrapper with strokeDataText() and hands the rest to StrokeData::parse().
 */
#include "strokes/AnimationPage.h"

namespace strokes {

QString AnimationPage::opening()
{
    return QStringLiteral("<applet CODEBASE = '.' CODE= 'Inkreel.Tavorin.class' NAME= 'Inkreel' WIDTH=320 HEIGHT=355 "
                          "HSPACE=0 VSPACE=0 ALIGN=middle><param NAME ='StrokeData' VALUE ='");
}

QString AnimationPage::closing()
{
    return QStringLiteral("'</applet>");
}

QString AnimationPage::wrap(const QString& strokeDataText)
{
    return opening() + strokeDataText + closing();
}

std::optional<QString> AnimationPage::strokeDataText(QStringView page, QString* error)
{
    const QStringView trimmed = page.trimmed();
    if (trimmed.isEmpty()) {
        if (error)
            *error = QStringLiteral("The page is empty.");
        return std::nullopt;
    }
    // Oversized pages are refused before any comparison, so a page whose stroke list would pass
    // StrokeData's length limit is never sliced or copied.
    if (trimmed.size() > opening().size() + StrokeData::kMaxTextLength + closing().size()) {
        if (error)
            *error = QStringLiteral("The page is too long to hold one character's strokes.");
        return std::nullopt;
    }
    if (!trimmed.startsWith(opening())) {
        if (error)
            *error = QStringLiteral("The page does not start with the stroke player's tag.");
        return std::nullopt;
    }
    // The size test refuses a page where the opening and closing would overlap, so the slice below
    // never gets a negative length.
    if (!trimmed.endsWith(closing()) || trimmed.size() < opening().size() + closing().size()) {
        if (error)
            *error = QStringLiteral("The page does not end with the stroke data's closing quote and \"</applet>\".");
        return std::nullopt;
    }
    // Keeps only what lies between the two fixed parts; a page that is exactly the opening plus
    // the closing gives an empty stroke list.
    return trimmed.mid(opening().size(), trimmed.size() - opening().size() - closing().size()).toString();
}

std::optional<StrokeData> AnimationPage::read(QStringView page, QString* error)
{
    const auto text = strokeDataText(page, error);
    if (!text)
        return std::nullopt;
    return StrokeData::parse(*text, error);
}

} // namespace strokes
