#include "controls/hyperlink/LinkOpener.h"

#include <QDesktopServices>

namespace controls::hyperlink {

bool DesktopLinkOpener::open(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}

std::optional<QUrl> openableAddress(const QString& target)
{
    // Tolerant, as a typed address is: a space or a stray character is
    // encoded, but the scheme still decides.
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        if (url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    if (scheme == u"mailto" && !url.path().isEmpty())
        return url;
    return std::nullopt;
}

} // namespace controls::hyperlink
