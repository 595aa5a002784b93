/*
 * Turns radical-and-strokes text such as "9.10" into a pair of numbers and back; parsing splits at
 * the first point and reads each side with a strict digit reader.
 */
#include "dictionary/RadicalStrokes.h"

namespace dictionary {

namespace {

// Only one to three ASCII digits pass, so signs, blanks and "" fail; "012" gives 12.
std::optional<int> digits(QStringView text)
{
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<RadicalStrokes> parseRadicalStrokes(QStringView text)
{
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return std::nullopt;
    const auto radical = digits(text.left(point));
    const auto strokes = digits(text.mid(point + 1));
    // Strokes may be anything from 0 to 999; only the radical is range-checked, so "215.3" fails.
    if (!radical || !strokes || *radical < 1 || *radical > 214)
        return std::nullopt;
    return RadicalStrokes{*radical, *strokes};
}

QString radicalStrokesText(RadicalStrokes value)
{
    return QString::number(value.radical) + QLatin1Char('.') + QString::number(value.strokes);
}

} // namespace dictionary
