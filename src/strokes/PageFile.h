#pragma once

#include <QString>
#include <optional>

// "strokes.html" of the program folder: the animation page last written for
// a preview or a viewer, followed by CR LF.
namespace strokes {

QString pageFileName();

// Replaces the whole file with the page and CR LF, or with nothing at all
// when the page is empty; written whole or not at all.
bool writePageFile(const QString& folder, const QString& page, QString* error = nullptr);

// The file's text; nothing when it cannot be read.
std::optional<QString> readPageFile(const QString& folder, QString* error = nullptr);

} // namespace strokes
