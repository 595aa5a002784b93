/*
 * Filters the key presses of one line edit so that its text and an outside compose buffer change
 * together. Typed characters and tone digits are appended to both, Backspace removes one character
 * and one buffer item, and any other key is either swallowed or handed back to the edit.
 */
#include "chat/common/ui/ToneBox.h"

#include "chat/protocol/CodeItems.h"
#include "widgets/AppendOnlyBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace chat::common {

namespace code = protocol::code;

// The filter is parented to the box, so it is destroyed with the line edit; the buffer is held
// only by pointer and must outlive both.
ToneBox::ToneBox(QLineEdit* box, QString* buffer, std::function<void(bool)> onEnter,
                 std::function<bool(const QString&)> admits)
    : QObject(box)
    , m_box(box)
    , m_buffer(buffer)
    , m_onEnter(std::move(onEnter))
    , m_admits(std::move(admits))
{
    widgets::makeAppendOnly(box);
    box->installEventFilter(this);
}

bool ToneBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (widgets::appendKeyOf(*key)) {
    case widgets::AppendKey::Enter:
        if (m_onEnter)
            m_onEnter(key->modifiers() == Qt::ShiftModifier);
        return true;
    case widgets::AppendKey::Backspace: {
        QString text = m_box->text();
        if (!text.isEmpty()) {
            text.chop(1);
            m_box->setText(text);
            code::dropLastItem(*m_buffer);
        }
        return true;
    }
    case widgets::AppendKey::Caret: return false;
    case widgets::AppendKey::Other: return true;
    case widgets::AppendKey::Typed: break;
    }
    // Box and buffer are edited as copies, so a key that m_admits refuses leaves both untouched.
    const QChar c = key->text()[0];
    QString text = m_box->text();
    QString buffer = *m_buffer;
    if (const auto mark = code::toneMark(c)) {
        code::makeToneBearer(text, buffer);
        buffer += code::toneItem(c);
        text += QChar(*mark);
    } else {
        buffer += code::letterItem(c);
        text += c;
    }
    if (m_admits && !m_admits(buffer))
        return true;
    *m_buffer = buffer;
    m_box->setText(text);
    return true;
}

} // namespace chat::common
