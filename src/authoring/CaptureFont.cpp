/*
 * Holds one program-wide font name in a function-local static, which the setter overwrites and the
 * getter returns.
 */
#include "authoring/CaptureFont.h"

namespace authoring {

namespace {

QString& fontName()
{
    static QString name;
    return name;
}

} // namespace

QString captureFontName()
{
    return fontName();
}

void setCaptureFontName(const QString& name)
{
    fontName() = name;
}

} // namespace authoring
