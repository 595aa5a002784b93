/*
 * Keeps a line edit and a caller-owned code buffer in step: every key press on the box passes
 * through eventFilter, which changes the shown text and the buffer together. A printable character
 * that toneMark maps is shown as its mark and stored as a tone item; any other printable character
 * is shown as typed and stored as a letter item. Backspace takes one character and one item. Being
 * the box's child, the filter is destroyed with it.
 */
#include "chat/client/ui/ToneBox.h"

#include "chat/protocol/CodeItems.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace chat::client {

namespace code = protocol::code;

ToneBox::ToneBox(QLineEdit* box, QString* buffer, std::function<void(bool)> onEnter)
    : QObject(box)
    , m_box(box)
    , m_buffer(buffer)
    , m_onEnter(std::move(onEnter))
{
    // Pasting, dragging or composing text in would leave items the buffer
    // never had.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setDragEnabled(false);
    box->setAcceptDrops(false);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(this);
}

bool ToneBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the watched box are handled; all other events pass on unchanged.
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The callback gets true only for Shift alone; Shift with Ctrl or any other modifier gives
        // false.
        if (m_onEnter)
            m_onEnter(key->modifiers() == Qt::ShiftModifier);
        return true;
    case Qt::Key_Backspace: {
        QString text = m_box->text();
        if (!text.isEmpty()) {
            // An empty box consumes Backspace with no change, so the buffer never loses an item
            // without a character.
            text.chop(1);
            m_box->setText(text);
            code::dropLastItem(*m_buffer);
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    // Caret and focus keys reach the line edit; additions still go to the end, since they are
    // built with setText.
    case Qt::Key_Backtab: return false;
    default: break;
    }
    const QString typed = key->text();
    const bool control = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Only a single printable character without Ctrl, Alt or Meta is added; Delete, shortcuts and
    // multi-character text are swallowed.
    if (typed.size() == 1 && typed[0].isPrint() && !control) {
        const QChar c = typed[0];
        if (const auto mark = code::toneMark(c)) {
            *m_buffer += code::toneItem(c);
            m_box->setText(m_box->text() + QChar(*mark));
        } else {
            *m_buffer += code::letterItem(c);
            m_box->setText(m_box->text() + c);
        }
    }
    // Consuming every key keeps the line edit from ever changing its text by itself.
    return true;
}

} // namespace chat::client
