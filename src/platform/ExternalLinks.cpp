/*
 * Gates outgoing addresses: only valid http or https ones with a host, and mailto ones with a
 * path, reach the replaceable opener that externalLinkOpener holds.
 */
#include "platform/ExternalLinks.h"

#include <QDesktopServices>

namespace platform {

bool isExternalLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool openExternalLink(const QUrl& url)
{
    if (!isExternalLink(url))
        return false;
    const LinkOpener& opener = externalLinkOpener();
    // An emptied opener refuses instead of calling an empty function.
    return opener && opener(url);
}

LinkOpener& externalLinkOpener()
{
    static LinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace platform
