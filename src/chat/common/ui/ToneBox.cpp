#include "chat/common/ui/ToneBox.h"

#include "chat/protocol/CodeItems.h"
#include "widgets/AppendOnlyBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace chat::common {

namespace code = protocol::code;

ToneBox::ToneBox(QLineEdit* box, QString* buffer, std::function<void(bool)> onEnter)
    : QObject(box)
    , m_box(box)
    , m_buffer(buffer)
    , m_onEnter(std::move(onEnter))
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
    const QChar c = key->text()[0];
    if (const auto mark = code::toneMark(c)) {
        QString text = m_box->text();
        code::makeToneBearer(text, *m_buffer);
        *m_buffer += code::toneItem(c);
        m_box->setText(text + QChar(*mark));
    } else {
        *m_buffer += code::letterItem(c);
        m_box->setText(m_box->text() + c);
    }
    return true;
}

} // namespace chat::common
