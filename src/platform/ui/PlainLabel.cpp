/*
 * Fixes the label's format to plain text at construction, before any text can be set.
 */
#include "platform/ui/PlainLabel.h"

namespace platform {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent)
{
    QLabel::setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : PlainLabel(parent)
{
    setText(text);
}

} // namespace platform
