#pragma once

#include <Qt>

class QKeyEvent;

// Keys as the key handlers compare them: a virtual-key number per physical
// key (the US layout's numbering) and a modifier mask of 1 Shift, 2 Ctrl and
// 4 Alt, always compared as a whole.
namespace platform {

struct KeyMap {
    enum Modifier { Shift = 1, Ctrl = 2, Alt = 4 };
    enum Key {
        Backspace = 8,
        Tab = 9,
        Enter = 13,
        Escape = 27,
        Space = 32,
        Left = 37,
        Up = 38,
        Right = 39,
        Down = 40,
        Delete = 46,
        Digit0 = 48,
        Digit9 = 57,
        LetterA = 65,
        LetterZ = 90,
        Keypad0 = 96,
        Keypad9 = 105,
        KeypadMultiply = 106,
        KeypadAdd = 107,
        KeypadSeparator = 108,
        KeypadSubtract = 109,
        KeypadDecimal = 110,
        KeypadDivide = 111,
        Semicolon = 186,
        Equals = 187,
        Comma = 188,
        Minus = 189,
        Period = 190,
        Slash = 191,
        Grave = 192,
        BracketLeft = 219,
        Backslash = 220,
        BracketRight = 221,
        Apostrophe = 222
    };

    // 0 for keys the program never tests.
    static int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
    static int modifierMask(Qt::KeyboardModifiers modifiers);
    static int virtualKey(const QKeyEvent* event);
    static int modifierMask(const QKeyEvent* event);
};

} // namespace platform
