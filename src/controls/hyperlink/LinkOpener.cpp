#include "controls/hyperlink/LinkOpener.h"

#include <QDesktopServices>

namespace controls::hyperlink {

bool DesktopLinkOpener::open(const QUrl& address) { return QDesktopServices::openUrl(address); }

std::optional<QUrl> openableAddress(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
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
