/*
 * Builds stroke data as plain text. openStroke appends a header and starts the current stroke,
 * closeStroke appends the points to both texts, and removeCurrentStroke cuts the current stroke's
 * length off the end of the data. The header edits act on the last matching character anywhere in
 * the data. They reach the last header only when nothing after it holds those characters.
 */
#include "authoring/StrokeDraft.h"

#include "strokes/AnimationPage.h"
#include "strokes/StrokeData.h"

namespace authoring {

namespace {

void switchLast(QString& text, QChar a, QChar b)
{
    // Scans from the end and swaps the first a or b it meets; text with neither stays unchanged.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == a) {
            text[i] = b;
            return;
        }
        if (text[i] == b) {
            text[i] = a;
            return;
        }
    }
}

} // namespace

void StrokeDraft::clear()
{
    m_strokeData.clear();
    m_currentStroke.clear();
}

void StrokeDraft::openStroke(char direction, char flow, char part)
{
    const QString header = strokes::StrokeHeader{direction, flow, part}.text();
    m_strokeData += header;
    m_currentStroke = header;
}

void StrokeDraft::closeStroke(const QStringList& points)
{
    for (const QString& point : points) {
        m_strokeData += point + QLatin1Char(';');
        m_currentStroke += point + QLatin1Char(';');
    }
}

void StrokeDraft::removeCurrentStroke()
{
    // Only the length is used: the last currentStroke.size() characters are cut, whatever they
    // are.
    if (m_currentStroke.size() <= m_strokeData.size())
        m_strokeData.truncate(m_strokeData.size() - m_currentStroke.size());
    m_currentStroke.clear();
}

void StrokeDraft::setLastDirection(char direction)
{
    const qsizetype hash = m_strokeData.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || hash + 1 >= m_strokeData.size())
        return;
    // The character right after the last '#' is taken as the direction code.
    m_strokeData[hash + 1] = QLatin1Char(direction);
}

void StrokeDraft::switchLastFlow()
{
    switchLast(m_strokeData, QLatin1Char(strokes::kPauseFlow), QLatin1Char(strokes::kCombinedFlow));
}

void StrokeDraft::switchLastPart()
{
    switchLast(m_strokeData, QLatin1Char(strokes::kRadicalPart), QLatin1Char(strokes::kNonRadicalPart));
}

QString StrokeDraft::page() const
{
    return strokes::AnimationPage::wrap(m_strokeData);
}

} // namespace authoring
