#pragma once

#include "chat/protocol/Catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace chat::protocol {

// Every message as the catalogue frames it: lead, word, ";" where it has one,
// the argument as UTF-8, and its terminator. Control characters that the
// message's format does not place are left out of the argument, so no
// argument can end or start a message.
QByteArray build(MessageId id, QStringView argument = {});

// A chat line's argument: the sender's name, " :" and the text.
QString spokenBy(QStringView nick, QStringView text);

// Student to teacher.
QByteArray nickMessage(QStringView nick);
QByteArray ipMessage(QStringView address);
QByteArray chatMessage(QStringView nick, QStringView text);
QByteArray chinaChatMessage(QStringView nick, QStringView code);
QByteArray pinyinMessage(QStringView nick, QStringView code);
QByteArray multiChatMessage(QStringView nick, QStringView code);
QByteArray whoUserMessage(int position);
QByteArray drawMessage(MessageId id, int x1, int y1, int x2, int y2); // Draw or TeacherDraw
QByteArray newStudentIdMessage(QStringView id, QStringView name, QStringView country, QStringView className);
QByteArray valtSubjectMessage(QStringView subjectId, QStringView heading, QStringView message);

// Teacher to students.
QByteArray userListMessage(const QStringList& entries); // the whole list
QByteArray userEntryMessage(QStringView entry);         // one entry
QByteArray joinMessage(QStringView nick);
QByteArray chnickNoticeMessage(QStringView oldNick, QStringView newNick);
QByteArray teacherChinaChatMessage(QStringView teacherNick, QStringView code);
QByteArray scoreMessage(QStringView teacherNick, bool correct, int points);

} // namespace chat::protocol
