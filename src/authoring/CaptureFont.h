#pragma once

#include <QString>

// CaptureFontName: the font the capture window draws a character in, empty
// for its own. Program-wide; the stroke editor's Font menu sets it and each
// capture reads it anew.
namespace authoring {

QString captureFontName();
void setCaptureFontName(const QString& name);

} // namespace authoring
