#pragma once

#include "chat/classroom/BoardRows.h"
#include "chat/classroom/BoardStore.h"

#include <QString>

#include <vector>

namespace chat::classroom {

// One line of a board list: the decoded heading as listed, the key that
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

// The store's rows in the form they travel in.
std::vector<BoardRow> subjectRows(const std::vector<Subject>& subjects);
std::vector<BoardRow> replyRows(const std::vector<Reply>& replies);

} // namespace chat::classroom
