#pragma once

#include <QStringView>

namespace chat::protocol {

// How much a chat line may hold. A line travels as one message, which must
// stay within kMaxLineBytes however it goes: as its writer sends it, under
// the name in the writer's nickname box, and as the server relays it to the
// class, under the writer's nickname; both hold at most kMaxNickLength
// characters. The room is the same for the four kinds of line (chat,
// chinachat, pinyin, multichat) and both senders, so a box need not know
// which message it feeds.

// The bytes a line's text (the typed text, or its CodeString) takes on the
// wire: its UTF-8 form.
qsizetype chatTextBytes(QStringView text);
// The most chatTextBytes may be.
qsizetype chatTextRoom();
inline bool chatTextFits(QStringView text)
{
    return chatTextBytes(text) <= chatTextRoom();
}

} // namespace chat::protocol
