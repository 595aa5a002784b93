/*
 * Checks that KeyMap::virtualKey numbers keys by their place on the US layout, so a shifted symbol
 * gives its unshifted key. The keypad modifier selects separate keypad codes, unmapped keys give
 * 0, and modifierMask keeps only Shift and Alt.
 */
#include "platform/KeyMap.h"

#include <gtest/gtest.h>

using platform::KeyMap;

TEST(KeyMapTest, KeysAreNumberedAsOnTheUsLayoutAndTheKeypadHasItsOwn)
{
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int code;
    } keys[] = {
        {Qt::Key_7, {}, KeyMap::Digit0 + 7},
        {Qt::Key_7, Qt::KeypadModifier, KeyMap::Keypad0 + 7},
        {Qt::Key_Exclam, Qt::ShiftModifier, KeyMap::Digit0 + 1},
        {Qt::Key_Period, {}, KeyMap::Period},
        {Qt::Key_Greater, Qt::ShiftModifier, KeyMap::Period},
        {Qt::Key_Period, Qt::KeypadModifier, KeyMap::KeypadDecimal},
        {Qt::Key_Comma, Qt::KeypadModifier, KeyMap::KeypadSeparator},
        {Qt::Key_Slash, Qt::KeypadModifier, KeyMap::KeypadDivide},
        {Qt::Key_Asterisk, Qt::KeypadModifier, KeyMap::KeypadMultiply},
        {Qt::Key_Minus, Qt::KeypadModifier, KeyMap::KeypadSubtract},
        {Qt::Key_Plus, Qt::KeypadModifier, KeyMap::KeypadAdd},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyMap::Enter},
        {Qt::Key_Q, Qt::AltModifier, KeyMap::LetterA + 16},
        {Qt::Key_F1, {}, 0},
    };
    // Each row is checked alone. Alt+Q must give LetterA + 16, Q being the seventeenth letter, and
    // F1 must give 0.
    for (const auto& k : keys)
        EXPECT_EQ(KeyMap::virtualKey(k.qtKey, k.modifiers), k.code) << k.qtKey << " " << int(k.modifiers);
    // KeypadModifier is dropped from the mask.
    EXPECT_EQ(KeyMap::modifierMask(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier),
              KeyMap::Shift | KeyMap::Alt);
}
