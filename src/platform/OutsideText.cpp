#include "platform/OutsideText.h"

#include <QTextDocument>

namespace platform {

QString shownOutsideText(const QString& text)
{
    if (text.size() <= kShownOutsideChars)
        return text;
    qsizetype cut = kShownOutsideChars;
    // Never split a surrogate pair: half a character shows as a box.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString plainTip(const QString& text)
{
    QString shown = shownOutsideText(text);
    // A line break is one, however it was written.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    if (!Qt::mightBeRichText(shown))
        return shown;
    QString escaped = shown.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    // pre-wrap keeps runs of blanks and still lets a long tip wrap.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p>");
}

QString plainTitle(const QString& text)
{
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace platform
