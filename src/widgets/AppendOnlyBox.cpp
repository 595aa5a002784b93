#include "widgets/AppendOnlyBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace widgets {

void makeAppendOnly(QLineEdit* box)
{
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setDragEnabled(false);
    box->setAcceptDrops(false);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

AppendKey appendKeyOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return AppendKey::Enter;
    case Qt::Key_Backspace: return AppendKey::Backspace;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return AppendKey::Caret;
    default: break;
    }
    const QString typed = key.text();
    const bool control = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return typed.size() == 1 && typed[0].isPrint() && !control ? AppendKey::Typed : AppendKey::Other;
}

} // namespace widgets
