#pragma once

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace testsupport {

// The address of the link whose text is `text` on the page the browser shows.
inline QUrl linkTo(const QTextBrowser* browser, const QString& text)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.text() == text)
                return browser->source().resolved(QUrl(fragment.charFormat().anchorHref()));
        }
    return {};
}

} // namespace testsupport
