#pragma once

#include <QString>
#include <QStringView>

namespace chat::protocol {

// How a pane shows a line of the conversation, so that every line shows who
// wrote it: nothing a peer sends starts a line of its own (each break in it
// is shown as platform::kBreakMark), and the line reads in the order written,
// its name first, set apart from the rest where letters of a right-to-left
// script could carry one into the other (platform::shownName, shownSaid).
// The panes lay every line out left to right.

// A line someone said, from its parts: the name, what stands between it and
// the text (" :", ":", " - ", ": "), the text, and the line's end.
QString paneLine(QStringView name, QStringView between, QStringView text, QStringView end = u"\r\n");

// A line as it came or as a decoding gives it: the name up to the first
// ":" (the blanks before that ":" stay outside the name), the rest as said;
// one line end at its close (CR LF, CR or LF) is kept as the line's end, and
// a line with no ":" is all said. A line given without its end gets CR LF.
QString paneLine(QStringView received);

// A student's arrival as the server tells the class, the name and then
// `joined` (" Has joined Brushtalk"); a rename notice, "<old> Is now known
// as <new>...", or, from the teacher's window, her new name alone. Each with
// CR LF.
QString joinLine(QStringView name, QStringView joined);
QString renameLine(QStringView notice);
// A rename from its parts: the old name, the words between, the new name
// and what ends it ("..."), with CR LF.
QString renameLine(QStringView old, QStringView words, QStringView nick, QStringView dots);

} // namespace chat::protocol
