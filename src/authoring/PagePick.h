#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// A list window's browser finished loading a page: the pick is the page's
// file name up to its first ".", unless the page is the list page itself or
// the start page.
namespace authoring {

// The key the address picks, or nothing when the page is no pick. The last
// element is taken after the last "/" or "\", whichever the address uses.
std::optional<QString> pickedKey(const QUrl& address, const QString& listTable);

} // namespace authoring
