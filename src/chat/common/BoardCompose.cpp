/*
 * Tracks which post one board window is writing and when each post button may be used, while the
 * two BoardDraft parts hold the text. startNew and startReply set the mode. The canPost checks
 * pair that mode with both parts showing text. posted empties the parts but keeps the mode and
 * subject id.
 */
#include "chat/common/BoardCompose.h"

#include "chat/protocol/Arguments.h"

namespace chat::common {

void BoardCompose::startNew()
{
    heading.clear();
    message.clear();
    m_mode = Mode::Subject;
}

BoardCompose::ReplyStart BoardCompose::startReply(const QString& listKey)
{
    if (listKey.isEmpty())
        return ReplyStart::NoRowChosen;
    // For "M12" the subject id is 12. An "S" key, or one whose rest is no whole number, returns
    // OnAReply before anything changes.
    const auto id = protocol::wholeNumber(listKey.mid(1));
    if (!listKey.startsWith(u'M') || !id)
        return ReplyStart::OnAReply;
    heading.startReply();
    message.clear();
    m_replySubjectId = *id;
    m_mode = Mode::Reply;
    return ReplyStart::Started;
}

QString BoardCompose::refusal(ReplyStart why)
{
    switch (why) {
    case ReplyStart::OnAReply: return QStringLiteral("You can't reply to a reply. Choose a top subject to reply to.");
    case ReplyStart::NoRowChosen: return QStringLiteral("Choose a subject in the list to reply to.");
    case ReplyStart::Started: break;
    }
    return {};
}

bool BoardCompose::bothWritten() const
{
    return !heading.display().isEmpty() && !message.display().isEmpty();
}

bool BoardCompose::canPostSubject() const
{
    return m_mode == Mode::Subject && bothWritten();
}

bool BoardCompose::canPostReply() const
{
    return m_mode == Mode::Reply && bothWritten();
}

void BoardCompose::posted()
{
    heading.clear();
    message.clear();
}

} // namespace chat::common
