#pragma once

#include <QString>

namespace windows {

// The font the character capture draws in, program-wide: empty until the
// stroke editor's "Font" menu names one; the capture reads it each time it
// loads. Only the name: size and weight stay the capture's own.
inline QString& CaptureFontName()
{
    static QString name;
    return name;
}

} // namespace windows
