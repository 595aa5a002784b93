#pragma once

// How one pinyin box differs from the main window's: which character counts
// as typed, what Enter and Backspace do, and whether chosen characters also
// go into a code buffer (set on the input method).
namespace input {

struct PinyinBoxPolicy {
    enum class TypedAt { Caret, End };
    enum class Enter {
        NewLine,            // on an empty box: a line break into the target
        SendOnEmpty,        // on an empty box, any modifiers: send
        SendOnShiftOnEmpty, // on an empty box, Shift alone: send
        SendAlways,         // every Enter sends, whatever the box holds
        Nothing,
    };
    enum class Backspace {
        Target,            // empty box: remove the target's last character
        LastItem,          // empty box: remove the last composed item (one character left: empty both)
        LastItemAtMostOne, // the same, but a target of at most one character empties both
        Nothing,           // empty box: nothing
    };

    TypedAt typedAt = TypedAt::Caret;
    Enter enter = Enter::NewLine;
    Backspace backspace = Backspace::Target;
    // The first Ctrl+Space also loads the code texts of the traditional set.
    bool loadsCodeTexts = false;

    static PinyinBoxPolicy mainEditor() { return {}; }
    static PinyinBoxPolicy clientTest() { return {TypedAt::Caret, Enter::SendOnEmpty, Backspace::Nothing, true}; }
    static PinyinBoxPolicy clientChat() { return {TypedAt::Caret, Enter::SendOnEmpty, Backspace::LastItem, true}; }
    static PinyinBoxPolicy clientMultiChat()
    {
        return {TypedAt::Caret, Enter::SendOnShiftOnEmpty, Backspace::LastItem, true};
    }
    // The message board's Chinese boxes, on both chat windows.
    static PinyinBoxPolicy board() { return {TypedAt::Caret, Enter::Nothing, Backspace::LastItem, true}; }
    static PinyinBoxPolicy serverChat()
    {
        return {TypedAt::End, Enter::SendAlways, Backspace::LastItemAtMostOne, true};
    }
    static PinyinBoxPolicy serverMultiChat() { return {TypedAt::Caret, Enter::Nothing, Backspace::LastItem, true}; }
    static PinyinBoxPolicy serverTestWord() { return {TypedAt::End, Enter::Nothing, Backspace::Nothing, true}; }
};

} // namespace input
