#include "controls/hyperlink/LinkOpener.h"

#include "platform/ExternalLinks.h"

namespace controls::hyperlink {

bool DesktopLinkOpener::open(const QUrl& address)
{
    // The program's one way out to the desktop, so every link obeys one rule.
    return platform::openExternalLink(address);
}

std::optional<QUrl> openableAddress(const QString& target)
{
    // Tolerant, as a typed address is: a space or a stray character is
    // encoded, but the scheme still decides, by the program's one rule.
    const QUrl url(target, QUrl::TolerantMode);
    if (!platform::isExternalLink(url))
        return std::nullopt;
    return url;
}

} // namespace controls::hyperlink
