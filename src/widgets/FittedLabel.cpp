#include "widgets/FittedLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace widgets {

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
}

void FittedLabel::setFullText(const QString& text)
{
    m_full = text;
    fit();
}

QSize FittedLabel::minimumSizeHint() const
{
    // As high as one line; no width of its own, whatever the text.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize FittedLabel::sizeHint() const
{
    return {0, QLabel::sizeHint().height()};
}

void FittedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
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
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(room, 0));
    setToolTip(shown == m_full ? QString() : m_full);
    if (text() != shown)
        setText(shown);
}

} // namespace widgets
