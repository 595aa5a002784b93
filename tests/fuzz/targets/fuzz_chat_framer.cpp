// The bytes of one connection, cut into reads of any size: the framer keeps
// to its limit and hands over only whole messages, and what a receiver does
// next with each (look up its word, take its argument apart, decode a chat
// line) holds up too.
#include "FuzzTarget.h"

#include "chat/protocol/Arguments.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Framer.h"

#include <fuzzer/FuzzedDataProvider.h>

VELMORA_FUZZ_DEFAULT_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace chat::protocol;
    FuzzedDataProvider in(data, size);
    const qsizetype limit = in.ConsumeBool() ? 64 : Framer::kDefaultLimit;
    Framer framer(limit);
    QList<Message> messages;
    bool open = true;
    while (open && in.remaining_bytes() > 0) {
        const std::vector<uint8_t> read = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(1, 512));
        open = framer.feed(QByteArrayView(read.data(), qsizetype(read.size())), messages);
        fuzz::check(framer.pending() <= limit, "the framer kept more than its limit");
    }
    Message tail;
    if (open && framer.takeTail(tail))
        messages.append(tail);

    for (const Message& m : messages) {
        fuzz::check(!m.text.isEmpty() && m.text.size() <= limit, "a message is empty or over the limit");
        fuzz::check(!m.text.contains('\r'), "a message holds its terminator");
        fuzz::check(m.text.lastIndexOf('\x01') <= 0, "a message holds the start of the next");
        fuzz::check(m.word == m.word.toLower(), "a word is not lowered");
        const MessageShape* shape = findIncoming(Direction::ToServer, m.word);
        if (!shape)
            shape = findIncoming(Direction::ToClient, m.word);
        const QString argument = QString::fromUtf8(m.argument);
        const QString clean = shape ? cleanArgument(*shape, argument) : cleanArgument(QStringView(), argument);
        fuzz::check(!clean.contains(u'\r') && !clean.contains(u'\n') && !clean.contains(u'\x01'),
                    "a cleaned argument keeps a line end or a lead");
        for (int n = 1; n <= 3; ++n)
            fuzz::check(GetPiece(clean, u";", n).size() <= clean.size(), "a piece is longer than its text");
        fuzz::check(AppendMixedLine(clean).size() <= clean.size() + 2, "a chat line decoded to more than it carries");
        roundToInt16(leadingNumber(clean));
        wholeNumber(clean);
    }
    return 0;
}
