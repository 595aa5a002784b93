#include "input/ui/PinyinBox.h"

#include "platform/KeyMap.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace input {

PinyinBox::PinyinBox(QLineEdit* box, QLabel* line, PinyinBoxPolicy policy, PinyinInputMethod::Io io,
                     CharacterIndex& index)
    : QObject(box)
    , m_box(box)
{
    io.setBox = [box](const QString& text) { box->setText(text); };
    io.setLine = [line](const QString& text) { line->setText(text); };
    // The candidates shown are what fits: a long line never widens the
    // window, which would move its buttons under the user's mouse.
    line->setSizePolicy(QSizePolicy::Ignored, line->sizePolicy().verticalPolicy());
    if (!io.focusBox)
        io.focusBox = [box] { box->setFocus(); };
    m_engine = std::make_unique<PinyinInputMethod>(policy, std::move(io), index);
    // Only the user's edits are reported: the engine's own writes are handled
    // by the engine itself.
    connect(box, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_engine->textChanged(text, m_box->cursorPosition()); });
    box->installEventFilter(this);
}

bool PinyinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_engine->keyDown(platform::KeyMap::virtualKey(key), platform::KeyMap::modifierMask(key), key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

PinyinInputMethod::Io PinyinBox::lineTarget(QLineEdit* target, QString* codeBuffer)
{
    PinyinInputMethod::Io io;
    io.target = [target] { return target->text(); };
    io.setTarget = [target](const QString& t) { target->setText(t); };
    io.codeBuffer = codeBuffer;
    return io;
}

} // namespace input
