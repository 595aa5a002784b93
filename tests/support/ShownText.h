#pragma once

// What a user reads where the program shows a text, as Qt reads it: a label
// in its text format (automatic: as markup when Qt::mightBeRichText says so),
// a tool tip or What's-This always in the automatic format. Markup is read
// into a document and its characters taken, never laid out, so a picture it
// names is not read from disk.

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace testsupport {

inline QString readAs(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::AutoText)
        format = Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
    if (format == Qt::PlainText)
        return text;
    QTextDocument document;
    if (format == Qt::MarkdownText)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    return document.toPlainText();
}

// The characters a label shows.
inline QString shownBy(const QLabel& label)
{
    return readAs(label.text(), label.textFormat());
}

// The characters a tool tip (or What's-This) of this text shows.
inline QString shownAsTip(const QString& tip)
{
    return readAs(tip, Qt::AutoText);
}

// Names and words as others typed them, markup among them. No picture named
// is on disk.
inline QStringList typedByOthers()
{
    return {
        QStringLiteral("<img src=\"/nonexistent/velmora-test.png\" width=900 height=900>"),
        QStringLiteral("<b>Bo</b>"),
        QStringLiteral("<i>Li Wei</i><!--"),
        QStringLiteral("Tom & Jerry"),
        QStringLiteral("<s>Meimei</s> (ill)"),
        QStringLiteral("Li Wei"),
        QStringLiteral("&lt;b&gt; &amp; &#60;"),
        QStringLiteral("\"quoted\" 'single' <br>"),
        QStringLiteral("  two  blanks  <b>  "),
        QStringLiteral("<u>\U00020000</u> \U0001F600"), // past the BMP
        QStringLiteral("<!-- a comment that never ends"),
        QString(40, QChar(0x5A1C)),
    };
}

} // namespace testsupport
