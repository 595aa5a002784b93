#pragma once

class QKeyEvent;
class QLineEdit;

// Input boxes that only ever add at their end (the pinyin boxes with tone
// keys), so a code kept beside them can follow every change.
namespace widgets {

// No pasting, dragging or composing text in, which the code could not follow.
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
