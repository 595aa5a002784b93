#pragma once

#include <QString>

namespace input {

// The code text of a character: its UTF-16 code taken as a signed 16-bit
// number, in decimal ("-27073" for U+963F, "21834" for U+554A). Chat
// messages carry characters in this form and the character database keys
// them by it (column nummer).
QString codeTextOf(char16_t code);

} // namespace input
