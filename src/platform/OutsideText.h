#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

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

// What stands in for a line break in text from outside that is shown on one
// line: a chat line, a board heading, a name. So no one's text starts a line
// that could pass for another's, and the reader still sees where its writer
// broke it.
inline constexpr QChar kBreakMark{u'\u00B6'}; // "¶"

// Whether a character breaks a line or starts a block where Qt lays text out
// (a text box, a label, a list or a tool tip): carriage return, line feed,
// vertical tab, form feed, next line (U+0085), the line and paragraph
// separators (U+2028, U+2029) and the two characters Qt's documents take for
// a frame's start and end (U+FDD0, U+FDD1).
bool isLineBreak(QChar c);

// Whether a character that Unicode gives a shape of its own draws nothing
// where a name or a line is shown: no ink and no room (U+FFFC, the object
// replacement character, which Qt's layout takes for an object it has not
// got), or the room of a blank and no ink (U+1D9FF, an empty glyph of the
// fallback font Unifont Upper). Found by laying out each assigned graphic
// code point after a letter ("a", "中", "Teacher") with QTextLayout, offscreen,
// in the chat panes' fonts (DejaVu Sans 10; DejaVu Sans before WenQuanYi
// Micro Hei 20, as widgets::withToneVowels sets it) and the labels' with Qt's
// fallback fonts, and keeping those that left the letter's picture as it
// was. Spaces, controls, format and other default-ignorable characters draw
// nothing too, but Unicode says so of them already; combining marks draw on
// their letter.
bool drawsNothing(char32_t c);

// `text` on one line: each break, CR LF counted as one, shown as kBreakMark.
QString onOneLine(QStringView text);

// Text made of lines that end in CR LF, CR or LF, as a box shows it: those
// end its lines (as LF), and every other break is shown as kBreakMark. The
// program's own texts of several lines keep them so.
QString withLineEndsOnly(QStringView text);

// What a pane lays out for text it shows, so that no line costs it time
// growing faster than its length: Qt lays a row out by reading on to the end
// of the word the row would end in, and shapes a character with all its
// marks at once. Lines end at LF (withLineEndsOnly); every character keeps
// its place, and:
// - a character bearing more than kShownMarks combining marks is shown with
//   its first kShownMarks and then kMarksCut, its other marks not drawn;
// - a character of more than kShownClusterChars code points besides those
//   (a chain of emoji joined by joiners, a run of jamo) takes a kBreakChance
//   after every kShownClusterChars of them, which parts it where no font
//   joins anything;
// - a stretch of more than kUnbrokenChars characters where the line offers
//   no break (one long word, letters of two scripts in turn) takes a
//   kBreakChance after every kUnbrokenChars characters, so it wraps there.
// Text that needs none of this, as people write, is given back as it is.
inline constexpr int kShownMarks = 30;
inline constexpr int kShownClusterChars = 32;
inline constexpr int kUnbrokenChars = 40;
inline constexpr QChar kMarksCut{u'\u2026'};    // "…"
inline constexpr QChar kBreakChance{u'\u200B'}; // zero-width space
QString boundedForLayout(QStringView text);

// A name from outside as a line or a label shows it: on one line, and set
// apart from what stands around it, laid out left to right in the order it
// was written (right-to-left letters in it still read right to left), when
// it holds a letter of a right-to-left script or a direction control; the
// controls inside it, which no name the server takes holds, are left out, so
// nothing in it reaches past it. A name of left-to-right letters alone reads
// in order anyway and is given back as it is.
QString shownName(QStringView name);

// What follows a name on a line (what someone said): on one line, and, when
// it holds such a letter or control, set apart with the direction of its
// first strong letter, so it never reaches back over the name before it.
QString shownSaid(QStringView text);

} // namespace platform
