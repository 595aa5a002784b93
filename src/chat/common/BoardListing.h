#pragma once

#include "chat/common/BoardPost.h"
#include "chat/common/BoardRows.h"

#include <QString>

#include <vector>

namespace chat::common {

// One line of a board list: the decoded heading as listed (on one line, each
// break in it shown as platform::kBreakMark), the key that
// names its row ("M" and a subject's id, "S" and a reply's id) and the
// message (a CodeString) that choosing it shows.
struct BoardEntry {
    QString text;
    QString key;
    QString message;

    bool operator==(const BoardEntry&) const = default;
};

// The board as both chat windows list it: the newest subject first, each
// followed by its replies, oldest first, indented as "   -Re: ...". A
// reply whose subject is not on the board is not listed.
std::vector<BoardEntry> boardEntries(const std::vector<BoardRow>& subjects, const std::vector<BoardRow>& replies);

// Posts in the form they travel in.
std::vector<BoardRow> subjectRows(const std::vector<BoardPost>& subjects);
std::vector<BoardRow> replyRows(const std::vector<BoardPost>& replies);

} // namespace chat::common
