/*
 * Adjusts line-edit input: Return and Enter are consumed and emitted as enterPressed, a typed
 * apostrophe is dropped, and each focus-in reason is stored until takeFocusReason hands it out
 * once and clears it.
 */
#include "dictionary/ui/SearchBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <utility>

namespace dictionary {

void SearchBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    // No apostrophe can be typed (a pasted one is searched for as it is).
    if (event->text() == QLatin1String("'")) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchBox::mousePressEvent(QMouseEvent* event)
{
    // The base press runs first, so its caret placement cannot undo the selection made after it.
    QLineEdit::mousePressEvent(event);
    if (selectsAllOnPress)
        selectAll();
}

void SearchBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_reason = event->reason();
}

std::optional<Qt::FocusReason> SearchBox::takeFocusReason()
{
    return std::exchange(m_reason, std::nullopt);
}

} // namespace dictionary
