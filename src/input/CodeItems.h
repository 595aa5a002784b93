#pragma once

#include <QString>

// Code buffers: a run of items, each ended by ":".
namespace input {

// The code item of a character: its code text and ":".
QString codeItemOf(QChar character);

// Drops the buffer's last item: cuts the buffer after its next-to-last ":".
// False, with the buffer unchanged, when it holds no more than one item.
bool dropLastCodeItem(QString& buffer);

} // namespace input
