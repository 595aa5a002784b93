/*
 * Frames outgoing messages from the catalogue. build writes the lead byte, the word, an optional
 * ';', the cleaned UTF-8 argument and the terminator; each helper only composes the argument text
 * for one message id.
 */
#include "chat/protocol/Builders.h"

#include "chat/protocol/Arguments.h"

namespace chat::protocol {

namespace {
QString withoutControls(QStringView text)
{
    // The allowed set is empty, so every control character goes. Helpers apply it to fields before
    // adding their own separators, so no field can contain one.
    return cleanArgument(QStringView{}, text);
}
} // namespace

QByteArray build(MessageId id, QStringView argument)
{
    const MessageShape& s = shapeOf(id);
    QByteArray out;
    if (s.lead != Lead::None)
        out.append(static_cast<char>(s.lead));
    out.append(s.word);
    if (s.separator)
        out.append(';');
    // The argument is cleaned against the row's controls, so only separators listed there survive.
    out.append(cleanArgument(s, argument).toUtf8());
    switch (s.terminator) {
    case Terminator::None: break;
    case Terminator::Cr: out.append('\r'); break;
    case Terminator::CrLf: out.append("\r\n"); break;
    }
    return out;
}

QString spokenBy(QStringView nick, QStringView text)
{
    return nick.toString() + QStringLiteral(" :") + text.toString();
}

QByteArray nickMessage(QStringView nick)
{
    return build(MessageId::Nick, nick);
}
QByteArray ipMessage(QStringView address)
{
    return build(MessageId::Ip, address);
}

QByteArray chatMessage(QStringView nick, QStringView text)
{
    return build(MessageId::Chat, spokenBy(nick, text));
}

QByteArray chinaChatMessage(QStringView nick, QStringView code)
{
    return build(MessageId::ChinaChat, spokenBy(nick, code));
}

QByteArray pinyinMessage(QStringView nick, QStringView code)
{
    return build(MessageId::Pinyin, spokenBy(nick, code));
}

QByteArray multiChatMessage(QStringView nick, QStringView code)
{
    return build(MessageId::MultiChat, spokenBy(nick, code));
}

QByteArray whoUserMessage(int position)
{
    return build(MessageId::WhoUser, QString::number(position));
}

QByteArray drawMessage(MessageId id, int x1, int y1, int x2, int y2)
{
    // Example: 10, 20, 30, 40 give the argument "10:20:30:40", the form strokeLine reads back.
    return build(id, QStringLiteral("%1:%2:%3:%4").arg(x1).arg(y1).arg(x2).arg(y2));
}

QByteArray newStudentIdMessage(QStringView id, QStringView name, QStringView country, QStringView className)
{
    const QChar stx(2);
    // The separator survives build only because the NewStudentId row's controls allow it. The
    // fields are cleaned first, so none of them can add a separator of its own.
    return build(MessageId::NewStudentId, withoutControls(id) + stx + withoutControls(name) + stx
                                              + withoutControls(country) + stx + withoutControls(className));
}

QByteArray valtSubjectMessage(QStringView subjectId, QStringView heading, QStringView message)
{
    const QChar enq(5);
    const QString code(QStringLiteral("\x02\x03"));
    // Heading and message keep the code controls their text is written in, while the subject id
    // keeps none; the row's controls also allow the enq separator.
    return build(MessageId::ValtSubject,
                 withoutControls(subjectId) + enq + cleanArgument(code, heading) + enq + cleanArgument(code, message));
}

QByteArray userListMessage(const QStringList& entries)
{
    QString text;
    for (const QString& e : entries)
        text += withoutControls(e) + QChar(3);
    return build(MessageId::User, text);
}

QByteArray userEntryMessage(QStringView entry)
{
    return build(MessageId::User, withoutControls(entry) + QChar(3));
}

QByteArray joinMessage(QStringView nick)
{
    return build(MessageId::ChatToStudents, nick.toString() + QStringLiteral(" Has joined Brushtalk"));
}

QByteArray chnickNoticeMessage(QStringView oldNick, QStringView newNick)
{
    return build(MessageId::ChNickNotice,
                 oldNick.toString() + QStringLiteral(" Is now known as ") + newNick.toString() + QStringLiteral("..."));
}

QByteArray teacherChinaChatMessage(QStringView teacherNick, QStringView code)
{
    // Joined with a bare ':' rather than spokenBy's " :".
    return build(MessageId::TeacherChinaChat, teacherNick.toString() + u':' + code.toString());
}

QByteArray scoreMessage(QStringView teacherNick, bool correct, int points)
{
    const QString verdict = correct ? QStringLiteral("That was correct, you now have: ")
                                    : QStringLiteral("That was NOT correct, you have: ");
    return build(MessageId::Question,
                 spokenBy(teacherNick, verdict + QString::number(points) + QStringLiteral(" points")));
}

} // namespace chat::protocol
