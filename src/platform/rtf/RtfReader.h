#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Our reader of rich text files (the help texts, pasted pages): groups,
// paragraphs, bold, italic, underline, font sizes and names, the colour table,
// \uN with its fallback, \'hh in the document's or the font's code page, and
// alignment and indents. Destinations it does not show (font and colour
// tables, style sheets, pictures, document info, anything marked \*) are
// skipped. It never throws and caps nesting, so bad input gives an error or
// a partial text, never a crash.
namespace platform::rtf {

class RtfReader {
public:
    // Replaces the document's content with the rich text. False, with a
    // reason, when the data is not rich text (it then leaves the document as
    // it was); malformed parts of a rich text are passed over.
    static bool read(const QByteArray& data, QTextDocument* document, QString* error = nullptr);

    // The same for a file; a missing or unreadable file is an error.
    static bool readFile(const QString& path, QTextDocument* document, QString* error = nullptr);

    // Deepest group nesting that is followed; deeper groups are skipped.
    static constexpr int kMaxDepth = 200;
};

} // namespace platform::rtf
