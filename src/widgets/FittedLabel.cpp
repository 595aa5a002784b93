/*
 * Keeps the full text in three parts and recomputes the visible text from the label's width
 * whenever it is shown, resized or restyled. The middle part is shortened first with an ellipsis
 * while the outer parts stay whole; if that cannot fit, the whole text is cut at its end. While
 * hidden the full text is shown with no tool tip.
 */
#include "widgets/FittedLabel.h"

#include "platform/OutsideText.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace widgets {

FittedLabel::FittedLabel(QWidget* parent) : PlainLabel(parent)
{
    // The Ignored horizontal policy lets the layout give any width, even less than the text needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
}

void FittedLabel::setFullText(const QString& text)
{
    setFullText({}, text, {});
}

void FittedLabel::setName(const QString& name)
{
    setFullText(platform::shownName(name));
}

void FittedLabel::setFullText(const QString& before, const QString& cut, const QString& after)
{
    m_before = before;
    m_cut = cut;
    m_after = after;
    m_full = before + cut + after;
    fit();
}

QSize FittedLabel::minimumSizeHint() const
{
    // As high as one line; no width of its own, whatever the text.
    return {0, PlainLabel::minimumSizeHint().height()};
}

QSize FittedLabel::sizeHint() const
{
    return {0, PlainLabel::sizeHint().height()};
}

void FittedLabel::showEvent(QShowEvent* event)
{
    PlainLabel::showEvent(event);
    fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    PlainLabel::resizeEvent(event);
    fit();
}

void FittedLabel::changeEvent(QEvent* event)
{
    PlainLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void FittedLabel::fit()
{
    // Until it is shown, the label has no place of its own to fit into.
    if (!isVisible()) {
        setToolTip(QString());
        setText(m_full);
        return;
    }
    // Contents width less both margins and any positive indent on both sides; never below 0.
    const int room = std::max(contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0), 0);
    const QFontMetrics metrics = fontMetrics();
    QString shown = m_full;
    if (metrics.horizontalAdvance(shown) > room) {
        // The middle part gives way first, measured with the rest as drawn.
        const int ellipsis = metrics.horizontalAdvance(QChar(0x2026));
        int cutRoom = room - metrics.horizontalAdvance(m_before + m_after);
        // Each pass shrinks the cut's room by how far the joined line still overflows, as it can
        // measure wider than its parts: room 100 with the line at 108 retries with 8 fewer pixels.
        while (!m_cut.isEmpty() && cutRoom >= ellipsis) {
            shown = m_before + metrics.elidedText(m_cut, Qt::ElideRight, cutRoom) + m_after;
            const int over = metrics.horizontalAdvance(shown) - room;
            if (over <= 0)
                break;
            cutRoom -= over;
        }
        // Fallback when the outer parts alone do not fit or there is no middle part.
        if (metrics.horizontalAdvance(shown) > room)
            shown = metrics.elidedText(m_full, Qt::ElideRight, room);
    }
    setToolTip(shown == m_full ? QString() : platform::plainTip(m_full));
    // Setting only a changed text avoids a relayout on every resize.
    if (text() != shown)
        setText(shown);
}

} // namespace widgets
