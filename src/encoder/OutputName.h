#pragma once

#include <string>
#include <string_view>

namespace encoder {

// The MP3 file's path for an input path: the extension of the file name is
// replaced by ".mp3", or ".mp3" is appended when the name has none. Dots in
// folder names and a leading dot of the name (hidden files) are not
// extensions. Empty when the path names no file (it ends with '/').
std::string mp3OutputName(std::string_view inputPath);

} // namespace encoder
