/*
 * Builds and trims code buffers of ":"-ended items, using each character's code text.
 */
#include "input/CodeItems.h"

#include "input/CodeText.h"

namespace input {

QString codeItemOf(QChar character)
{
    return codeTextOf(character.unicode()) + QLatin1Char(':');
}

bool dropLastCodeItem(QString& buffer)
{
    if (buffer.size() < 2)
        return false;
    // Starting the search at size-2 skips the buffer's final colon. For "12:34:" the cut is at 2,
    // which leaves "12:".
    const qsizetype cut = buffer.lastIndexOf(QLatin1Char(':'), buffer.size() - 2);
    if (cut < 0)
        return false;
    buffer.truncate(cut + 1);
    return true;
}

} // namespace input
