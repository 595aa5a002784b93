/*
 * Maps a loaded page's address to the picked key, skipping the list page and the start page.
 */
#include "authoring/PagePick.h"

namespace authoring {

std::optional<QString> pickedKey(const QUrl& address, const QString& listTable)
{
    const QString path = address.isLocalFile() ? address.toLocalFile() : address.path();
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole path is
    // the element.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString element = path.mid(cut + 1);
    if (element == listTable + QStringLiteral(".html") || element == QStringLiteral("start.html"))
        return std::nullopt;
    // Everything before the first "." is kept: "20013.html" gives "20013".
    return element.section(QLatin1Char('.'), 0, 0);
}

} // namespace authoring
