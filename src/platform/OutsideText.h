#pragma once

#include <QString>

// Text that came from outside the program (an answer, a fault, a host name
// typed into a setting, a copied text, a name or a word of someone else's) is
// shown as the characters it holds.
namespace platform {

// It is quoted in messages, titles and tool tips only up to a length a
// message box or a tool tip can show; the rest is cut and marked with "…".
inline constexpr qsizetype kShownOutsideChars = 300;

QString shownOutsideText(const QString& text);

// The tool tip or What's-This that shows `text` as typed. Qt reads a tip as
// markup whenever it looks like markup (Qt::mightBeRichText), whatever the
// widget's own format, and a picture in markup is read from disk as it is
// drawn; so a text that would be read so is written as markup that spells
// it: "&", "<" and quotes escaped, line breaks kept, spaces as typed. Any
// other text is given back as it is, and Qt shows it plainly. Cut as
// shownOutsideText cuts (a tip is drawn whole, however tall); empty for
// empty, which is no tip.
QString plainTip(const QString& text);

// The window title that shows `text` as typed: Qt takes each "[*]" of a title
// for the place of the window's modified mark and shows it as nothing, and a
// doubled one as one.
QString plainTitle(const QString& text);

} // namespace platform
