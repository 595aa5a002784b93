#pragma once

#include <QString>
#include <QStringView>

namespace chat::protocol {

// The four decodings of a CodeString. Each is a pure function: the window
// shows (or appends) the text it returns. Each reads its text once, so work
// and output grow with the text's length whatever a peer sends: a word
// item's text, up to its ":", is taken as it stands, marks inside it too.

// tecken: a whole CodeString (a board heading or message) as display text.
QString tecken(QStringView text);

// One received chat line, argument = sender's name, ":" and a CodeString,
// as the text to append to its pane: the name up to and including the first
// ":", the decoded items, then CR LF. An argument with no ":" is appended
// as it is, followed by CR LF.
QString AppendChineseLine(QStringView argument);
QString AppendPinyinLine(QStringView argument);
QString AppendMixedLine(QStringView argument);

} // namespace chat::protocol
