#include "encoder/OutputName.h"

namespace encoder {

// Derives the ".mp3" path from the input path: "dir.v2/clip.wav" becomes "dir.v2/clip.mp3", while
// "dir.v2/.clip" becomes "dir.v2/.clip.mp3".
std::string mp3OutputName(std::string_view inputPath)
{
    const size_t slash = inputPath.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    if (nameStart >= inputPath.size())
        return {};
    size_t keep = inputPath.size();
    const size_t dot = inputPath.rfind('.');
    if (dot != std::string_view::npos && dot > nameStart)
        keep = dot;
    std::string out(inputPath.substr(0, keep));
    out += ".mp3";
    return out;
}

} // namespace encoder
