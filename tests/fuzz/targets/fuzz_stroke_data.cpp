// Stroke data as a page or a contributor may hold it: read strictly, and
// what reads gives back the same characters.
#include "FuzzTarget.h"

#include "strokes/AnimationPage.h"
#include "strokes/StrokeData.h"

using namespace strokes;

VELMORA_FUZZ_DEFAULT_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<StrokeData> parsed = StrokeData::parse(text, &error);
    if (parsed) {
        fuzz::check(parsed->text() == text, "the stroke list's text changed");
        fuzz::check(StrokeData::parse(parsed->text()) == parsed, "the stroke list read differently");
        fuzz::check(AnimationPage::read(AnimationPage::wrap(text)) == parsed, "its page read differently");
    } else {
        fuzz::check(!error.isEmpty(), "stroke data was refused without a reason");
    }
    // The same text taken as a whole page.
    error.clear();
    if (!AnimationPage::read(text, &error))
        fuzz::check(!error.isEmpty(), "a page was refused without a reason");
    return 0;
}
