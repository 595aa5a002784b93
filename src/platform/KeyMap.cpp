/*
 * Turns Qt key events into the virtual-key numbers and modifier masks that key handlers compare.
 * The event overloads only unpack key and modifiers. virtualKey resolves digits and letters by
 * range, then keypad keys by the keypad modifier, then everything else through one switch.
 */
#include "platform/KeyMap.h"

#include <QKeyEvent>

namespace platform {

int KeyMap::modifierMask(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt enter the mask; Meta and the keypad flag are left out.
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= Shift;
    if (modifiers & Qt::ControlModifier)
        mask |= Ctrl;
    if (modifiers & Qt::AltModifier)
        mask |= Alt;
    return mask;
}

int KeyMap::virtualKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt::Key_5 with the keypad modifier gives Keypad0 + 5 = 101; without it, Digit0 + 5 = 53.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? Keypad0 + (key - Qt::Key_0) : Digit0 + (key - Qt::Key_0);
    // Qt reports letters by their uppercase code, so the offset from Key_A is the same whether
    // Shift is held or not.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return LetterA + (key - Qt::Key_A);
    // The keypad's own keys are not the main keyboard's keys of the same character.
    if (modifiers & Qt::KeypadModifier) {
        // Keypad keys not listed here fall through to the main switch, so a keypad Enter still
        // becomes Enter.
        switch (key) {
        case Qt::Key_Asterisk: return KeypadMultiply;
        case Qt::Key_Plus: return KeypadAdd;
        case Qt::Key_Comma: return KeypadSeparator;
        case Qt::Key_Minus: return KeypadSubtract;
        case Qt::Key_Period: return KeypadDecimal;
        case Qt::Key_Slash: return KeypadDivide;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Enter;
    case Qt::Key_Escape: return Escape;
    case Qt::Key_Space: return Space;
    case Qt::Key_Left: return Left;
    case Qt::Key_Up: return Up;
    case Qt::Key_Right: return Right;
    case Qt::Key_Down: return Down;
    case Qt::Key_Delete: return Delete;
    // Shifted characters report their own key in Qt; they live on these keys.
    case Qt::Key_ParenRight: return Digit0;
    case Qt::Key_Exclam: return Digit0 + 1;
    case Qt::Key_At: return Digit0 + 2;
    case Qt::Key_NumberSign: return Digit0 + 3;
    case Qt::Key_Dollar: return Digit0 + 4;
    case Qt::Key_Percent: return Digit0 + 5;
    case Qt::Key_AsciiCircum: return Digit0 + 6;
    case Qt::Key_Ampersand: return Digit0 + 7;
    case Qt::Key_Asterisk: return Digit0 + 8;
    case Qt::Key_ParenLeft: return Digit9;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return Semicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return Equals;
    case Qt::Key_Comma:
    case Qt::Key_Less: return Comma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return Minus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return Period;
    case Qt::Key_Slash:
    case Qt::Key_Question: return Slash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return Grave;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return BracketLeft;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return Backslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return BracketRight;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return Apostrophe;
    // Any other key gives 0, which matches no Key value.
    default: return 0;
    }
}

int KeyMap::virtualKey(const QKeyEvent* event)
{
    return virtualKey(event->key(), event->modifiers());
}

int KeyMap::modifierMask(const QKeyEvent* event)
{
    return modifierMask(event->modifiers());
}

} // namespace platform
