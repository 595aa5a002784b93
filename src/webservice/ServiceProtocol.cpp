/*
 * Checks the host text a user set and builds the service's http URL from it, with the fixed
 * service path. Each failure returns nothing and, where error is given, a reason that shows the
 * host text through platform::shownOutsideText.
 */
#include "webservice/ServiceProtocol.h"

#include "platform/OutsideText.h"

namespace webservice::protocol {

std::optional<QUrl> serviceUrl(const QString& host, QString* error)
{
    const QString authority = host.trimmed();
    auto fail = [error](const QString& text) -> std::optional<QUrl> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (authority.isEmpty())
        return fail(QStringLiteral("No web service host is set."));
    // Only letters, digits and . - _ : [ ] pass, so '@', '/', '?' and '#', which would add a user,
    // a path, a query or a fragment, are refused before any parsing.
    for (const QChar c : authority) {
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                             || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('[')
                             || c == QLatin1Char(']');
        if (!allowed)
            return fail(QStringLiteral("The web service host \"%1\" is not a host name or address.")
                            .arg(platform::shownOutsideText(authority)));
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(authority, QUrl::StrictMode);
    url.setPath(QString::fromLatin1(kServicePath));
    // Characters that pass the loop may still form no valid authority, or one with an empty host;
    // either fails with the same reason, as does any user part.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return fail(QStringLiteral("The web service host \"%1\" is not a host name or address.")
                        .arg(platform::shownOutsideText(authority)));
    return url;
}

} // namespace webservice::protocol
