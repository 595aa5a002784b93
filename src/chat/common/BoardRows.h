#pragma once

#include "chat/common/BoardPost.h"
#include "chat/protocol/Limits.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace chat::common {

// One row of the board as it travels: the subjects message carries id,
// heading and message; the replies message also the reply's own id, with
// `subjectId` in its first column.
struct BoardRow {
    QString first; // subject: its id; reply: the id of its subject
    QString heading;
    QString message;
    QString replyId; // replies only

    bool operator==(const BoardRow&) const = default;
};

// The two board messages a student gets on request ("msgarray1",
// "msgarray2"): the newest rows that keep the whole message within maxBytes,
// in stored order, and then the empty row that ends the board; without rows
// the word alone. kept, when given, says how many rows went in.
QByteArray subjectsMessage(const std::vector<BoardPost>& subjects, qsizetype maxBytes = protocol::kMaxBoardMessageBytes,
                           std::size_t* kept = nullptr);
QByteArray repliesMessage(const std::vector<BoardPost>& replies, qsizetype maxBytes = protocol::kMaxBoardMessageBytes,
                          std::size_t* kept = nullptr);

// A received board message, taken whole as it arrived (lead and word
// included, so a ";" in a post is only text). Returns every complete row
// with text, in order, letter case as written; the empty closing row and an
// unfinished tail are left out.
std::vector<BoardRow> parseSubjects(const QString& wholeMessage);
std::vector<BoardRow> parseReplies(const QString& wholeMessage);
// The same from the rows alone, the text after the ten-character word.
std::vector<BoardRow> subjectRowsOf(const QString& rows);
std::vector<BoardRow> replyRowsOf(const QString& rows);

} // namespace chat::common
