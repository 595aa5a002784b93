#pragma once

#include "chat/common/BoardListing.h"
#include "chat/common/BoardRows.h"

#include <vector>

namespace chat::common {

// A student's copy of the board, as the teacher last sent it: the subjects
// message replaces the subjects, the replies message the replies; the list
// is made again once the replies have arrived.
class ReceivedBoard {
public:
    // The rows of a board message, the text after its word.
    void takeSubjects(const QString& rows) { m_subjects = subjectRowsOf(rows); }
    void takeReplies(const QString& rows) { m_replies = replyRowsOf(rows); }

    std::vector<BoardEntry> entries() const { return boardEntries(m_subjects, m_replies); }
    const std::vector<BoardRow>& subjects() const { return m_subjects; }
    const std::vector<BoardRow>& replies() const { return m_replies; }

private:
    std::vector<BoardRow> m_subjects;
    std::vector<BoardRow> m_replies;
};

} // namespace chat::common
