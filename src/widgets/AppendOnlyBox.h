#pragma once

class QKeyEvent;
class QLineEdit;

// Input boxes that only ever add at their end (the pinyin boxes with tone
// keys, the Chinese boxes of the chat windows), so a code kept beside them
// can follow every change.
namespace widgets {

// Text enters the box only as keys its key handling sees: pasting (by key,
// or the middle button's selection on X11), dropping and input-method
// commits are refused, so what the box shows is what its code holds.
void makeAppendOnly(QLineEdit* box);

// What a key pressed in such a box is.
enum class AppendKey {
    Enter,
    Backspace,
    Caret, // moves the caret or the focus: left to the box
    Typed, // one printable character, without Ctrl, Alt or Meta
    Other, // swallowed
};
AppendKey appendKeyOf(const QKeyEvent& key);

} // namespace widgets
