// The four CodeString decodings on any text: nothing breaks, and none gives
// more than the text carries, so a line cannot make its receivers build more
// than was sent.
#include "FuzzTarget.h"

#include "chat/protocol/CodeStringDecoders.h"

#include <QString>

VELMORA_FUZZ_DEFAULT_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace chat::protocol;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::check(tecken(text).size() <= text.size(), "tecken gave more than its text");
    // A line decoding adds CR LF.
    for (auto decode : {AppendChineseLine, AppendPinyinLine, AppendMixedLine})
        fuzz::check(decode(text).size() <= text.size() + 2, "a line decoding gave more than its line");
    return 0;
}
