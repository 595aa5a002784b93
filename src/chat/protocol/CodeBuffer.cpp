/*
 * Keeps a CodeString as a list of separate items built by the code-item helpers, so text() only
 * joins them and removing the last entry takes off one whole item.
 */
#include "chat/protocol/CodeBuffer.h"

#include "chat/protocol/CodeItems.h"

namespace chat::protocol {

void CodeBuffer::appendCharacter(char16_t character)
{
    m_items.append(code::codeItem(character));
}

QChar CodeBuffer::appendPinyinKey(QChar typed)
{
    // Only a digit 1 to 4 yields a mark: its tone item is stored, but the box shows the combining
    // mark.
    if (const auto mark = code::toneMark(typed)) {
        m_items.append(code::toneItem(typed));
        return QChar(*mark);
    }
    m_items.append(code::letterItem(typed));
    return typed;
}

void CodeBuffer::appendWord(const QString& word, bool leadingBlank)
{
    m_items.append(code::wordItem(word, leadingBlank));
}

void CodeBuffer::removeLastItem()
{
    // On an empty buffer Backspace does nothing.
    if (!m_items.isEmpty())
        m_items.removeLast();
}

} // namespace chat::protocol
