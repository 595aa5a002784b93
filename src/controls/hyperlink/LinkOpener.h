#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Opens a hyperlink label's target. Only web and mail addresses are handed to
// the desktop; anything else (a path, a program, another scheme) is never
// opened. Tests put a recorder in place of the desktop.
namespace controls::hyperlink {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // The address has passed openableAddress(); the result is not examined.
    virtual bool open(const QUrl& address) = 0;
};

// The desktop's default handler for the address (browser or mail program),
// through platform::openExternalLink.
class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& address) override;
};

// The target as an address the label may open: http, https or mailto, parsed
// from the Unicode text. Anything else gives no address.
std::optional<QUrl> openableAddress(const QString& target);

} // namespace controls::hyperlink
