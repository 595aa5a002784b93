#include "chat/protocol/CodeBuffer.h"

#include "chat/protocol/CodeItems.h"

namespace chat::protocol {

void CodeBuffer::appendCharacter(char16_t character)
{
    items_.append(code::codeItem(character));
}

QChar CodeBuffer::appendPinyinKey(QChar typed)
{
    if (const auto mark = code::toneMark(typed)) {
        items_.append(code::toneItem(typed));
        return QChar(*mark);
    }
    items_.append(code::letterItem(typed));
    return typed;
}

void CodeBuffer::appendWord(const QString& word, bool leadingBlank)
{
    items_.append(code::wordItem(word, leadingBlank));
}

void CodeBuffer::removeLastItem()
{
    if (!items_.isEmpty())
        items_.removeLast();
}

} // namespace chat::protocol
