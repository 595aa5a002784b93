#pragma once

#include <QUrl>
#include <functional>

// Addresses handed to the desktop (its web browser or mail program). Only
// http, https and mailto addresses ever leave the program; anything else
// (files, other schemes) is refused.
namespace platform {

using LinkOpener = std::function<bool(const QUrl&)>;

bool isExternalLink(const QUrl& url);

// Opens the address through the current opener; false when refused or failed.
bool openExternalLink(const QUrl& url);

// The opener in use: the desktop's by default; tests put a recorder here so
// that nothing is launched.
LinkOpener& externalLinkOpener();

} // namespace platform
