#include "widgets/AppendOnlyBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace widgets {

namespace {

// Refuses every way text reaches a line edit other than a typed key. The
// box's own key handling, installed beside it, still sees every key.
class TypedOnly : public QObject {
public:
    explicit TypedOnly(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: event->ignore(); return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // On X11 the middle button pastes the selection.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                event->accept(); // used up here, so no shortcut of the window takes it either
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void makeAppendOnly(QLineEdit* box)
{
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setDragEnabled(false);
    box->setAcceptDrops(false);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(new TypedOnly(box));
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
