#pragma once

#include <QString>
#include <optional>

// The work folder "inkorg" of the program folder: the capture picture "0.bmp"
// and the generated list pages live there.
namespace authoring {

QString workFolderName();
QString captureFileName();

// The work folder's path, made when it is missing; nothing (with the reason)
// when it cannot be made.
std::optional<QString> ensureWorkFolder(const QString& programFolder, QString* error = nullptr);

// "inkorg/0.bmp" below the program folder.
QString captureFilePath(const QString& programFolder);

} // namespace authoring
