#include "chat/protocol/ChatLine.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/Limits.h"

#include <QString>

#include <algorithm>

namespace chat::protocol {

qsizetype chatTextBytes(QStringView text)
{
    // Counted without making the bytes; a lone surrogate counts as the
    // three bytes of the replacement character, the most it can become.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qsizetype chatTextRoom()
{
    // Every way a line travels, with the longest name there is in front: a
    // nickname of kMaxNickLength characters of three bytes each.
    static const qsizetype room = [] {
        const QString longestNick(kMaxNickLength, QChar(0x4E00));
        qsizetype around = 0;
        for (MessageId id : {MessageId::Chat, MessageId::ChinaChat, MessageId::Pinyin, MessageId::MultiChat,
                             MessageId::ChatToStudents, MessageId::ChinaChatRelay, MessageId::PinyinToStudents,
                             MessageId::MultiChatRelay, MessageId::TeacherMultiChat})
            around = std::max(around, build(id, spokenBy(longestNick, {})).size());
        around = std::max(around, teacherChinaChatMessage(longestNick, {}).size());
        return kMaxLineBytes - around;
    }();
    return room;
}

} // namespace chat::protocol
