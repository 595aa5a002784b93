#pragma once

#include "chat/common/BoardDraft.h"

#include <QString>

namespace chat::common {

// What one board window is writing: the heading and the message, which
// post was started ("New" or "Reply" on a subject) and the subject a reply
// goes to. Each post button is usable only in its own mode and once both
// parts show text.
class BoardCompose {
public:
    enum class Mode { None, Subject, Reply };
    enum class ReplyStart { Started, OnAReply, NoRowChosen };

    BoardDraft heading;
    BoardDraft message;

    // "New": both parts emptied, a subject is written.
    void startNew();
    // "Reply" on the list entry with this key ("M<id>" a subject, "S<id>" a
    // reply, empty for none chosen). Refused starts change nothing.
    ReplyStart startReply(const QString& listKey);
    static QString refusal(ReplyStart why);

    bool canPostSubject() const;
    bool canPostReply() const;
    // A post went out or was stored: both parts are emptied; the mode and
    // the reply's subject stay.
    void posted();

    Mode mode() const { return m_mode; }
    qint64 replySubjectId() const { return m_replySubjectId; }

private:
    bool bothWritten() const;

    Mode m_mode = Mode::None;
    qint64 m_replySubjectId = 0;
};

} // namespace chat::common
