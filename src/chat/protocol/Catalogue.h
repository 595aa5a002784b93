#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace chat::protocol {

// The one description of every chat message: how it is framed on the wire,
// which way it travels and which control characters its argument carries by
// format. Builders, the framer and the server's dispatcher all follow it.

enum class Lead : char { None = 0, Soh = 1, Dc1 = 17 };
enum class Terminator { None, Cr, CrLf };
enum class Direction { ToServer, ToClient };

enum class MessageId {
    // student to teacher
    Nick,
    Ip,
    MsgBoardFyll,
    Chat,
    Closed,
    ChNick,
    Relist,
    WhoUser,
    ChinaChat,
    Pinyin,
    MultiChat,
    Draw,
    Width,
    Clear,
    Color,
    StudentId,
    NewStudentId,
    TestsvarPinyin,
    TestsvarChinese,
    TestsvarTranslation,
    MsgBoardHeading,
    MsgBoardMessage,
    ValtSubject,
    ClientNoNick,
    // teacher to students, in answer to a student
    NoNick,
    TeacherNickNotice,
    ClearList,
    User,
    ChatToStudents,
    ChNickNotice,
    NameIP,
    PinyinToStudents,
    ChinaChatRelay,
    MultiChatRelay,
    Green,
    WrongId,
    YourId,
    WrongId2,
    MsgArray1,
    MsgArray2,
    Question,
    // teacher to students, from the teacher's own controls and the test engine
    TeacherChinaChat,
    TeacherMultiChat,
    TeacherChNick,
    TeacherDraw,
    TeacherWidth,
    TeacherClear,
    TeacherColor,
    TestNr,
    TimerTime,
    QuestionPinyin,
    QuestionTranslation,
    QuestionCharacterSound,
    QuestionPinyinSound,
    Time,
    Time2,
    Count_
};

struct MessageShape {
    MessageId id;
    Direction direction;
    Lead lead;
    const char* word; // as the sender writes it
    bool separator;   // ";" after the word
    bool hasArgument;
    Terminator terminator;
    bool relayed;         // the server passes it on to other students
    const char* controls; // control characters the argument's format places
};

const MessageShape& shapeOf(MessageId id);

// The message a receiver going the given way knows under this word (lowered,
// lead included, as the framer hands it over); nullptr when none.
const MessageShape* findIncoming(Direction direction, QByteArrayView loweredWord);

// A student's drawing ("draw", "width", "clear", "color"), which the server
// counts in pieces of the drawing budget rather than in bytes it sends.
bool isDrawing(MessageId id);

// The lead and word of a message shape as a receiver compares them: lowered, lead
// included ("\x01nick").
QByteArray matchWord(const MessageShape& s);

// True for a word (lowered, lead included) that older peers sent without a
// terminator. Every message this program sends ends with one, so a peer that
// ends such a message with CR ends all of them.
bool olderPeersLeftUnterminated(QByteArrayView loweredWord);

// The length of the argument-less message ("\x01closed;") that text begins
// with, without its terminator and without regard to letter case; 0 when it
// begins with none. Such a message is complete as soon as it has arrived
// (older peers send it without terminator).
qsizetype bareMessageLength(QByteArrayView text);

} // namespace chat::protocol
