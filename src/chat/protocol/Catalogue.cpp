/*
 * Holds the fixed table of message shapes, one row per MessageId in enum order, and answers
 * lookups on it: by id when sending, by direction and lowered word for incoming text, and by
 * prefix for messages without an argument. Incoming words are matched as the lead byte followed by
 * the lowercased word. Each lookup list is built once, on first use, from the same table, so a row
 * added in enum order reaches all of them.
 */
#include "chat/protocol/Catalogue.h"

#include <QList>

#include <array>

namespace chat::protocol {

namespace {

using D = Direction;
using L = Lead;
using T = Terminator;
using M = MessageId;

constexpr const char* kCode = "\x02\x03";         // CodeString items
constexpr const char* kCodeWord = "\x02\x03\x05"; // ENQ, then the asked word's CodeString
// An empty allowed set: every control character is dropped from these rows' arguments.
constexpr const char* kNone = "";

// Sized by Count_ and checked below, so a reordered row fails to compile instead of shifting every
// lookup. Words repeat across directions and leads ("chat", "nonick", "chinachat"); reading tells
// them apart by direction and lead.
constexpr std::array<MessageShape, static_cast<int>(M::Count_)> kCatalogue{{
    // id, direction, lead, word, separator, argument, terminator, relayed, controls
    {M::Nick, D::ToServer, L::Soh, "Nick", true, true, T::Cr, false, kNone},
    {M::Ip, D::ToServer, L::Soh, "Ip", true, true, T::Cr, false, kNone},
    {M::MsgBoardFyll, D::ToServer, L::Soh, "MsgBoardFyll", false, false, T::Cr, false, kNone},
    {M::Chat, D::ToServer, L::Soh, "chat", true, true, T::CrLf, true, kNone},
    {M::Closed, D::ToServer, L::Soh, "closed", true, false, T::Cr, false, kNone},
    {M::ChNick, D::ToServer, L::Soh, "chnick", true, true, T::Cr, false, kNone},
    {M::Relist, D::ToServer, L::Soh, "relist", true, false, T::Cr, false, kNone},
    {M::WhoUser, D::ToServer, L::Soh, "whouser", true, true, T::Cr, false, kNone},
    {M::ChinaChat, D::ToServer, L::Soh, "chinachat", true, true, T::CrLf, true, kCode},
    {M::Pinyin, D::ToServer, L::Soh, "pinyin", true, true, T::CrLf, true, kCode},
    {M::MultiChat, D::ToServer, L::Soh, "multichat", true, true, T::CrLf, true, kCode},
    {M::Draw, D::ToServer, L::Soh, "draw", true, true, T::Cr, false, kNone},
    {M::Width, D::ToServer, L::Soh, "width", true, true, T::Cr, false, kNone},
    {M::Clear, D::ToServer, L::Soh, "clear", true, false, T::Cr, false, kNone},
    {M::Color, D::ToServer, L::None, "color", true, true, T::CrLf, false, kNone},
    {M::StudentId, D::ToServer, L::Soh, "studentid", true, true, T::Cr, false, kNone},
    {M::NewStudentId, D::ToServer, L::Soh, "newstudentid", true, true, T::Cr, false, "\x02"},
    {M::TestsvarPinyin, D::ToServer, L::Soh, "testsvarpinyin", true, true, T::CrLf, false, kNone},
    {M::TestsvarChinese, D::ToServer, L::Soh, "testsvarchinese", true, true, T::CrLf, false, kCode},
    {M::TestsvarTranslation, D::ToServer, L::Soh, "testsvartranslation", true, true, T::CrLf, false, kNone},
    {M::MsgBoardHeading, D::ToServer, L::Soh, "msgboardheading", true, true, T::Cr, false, kCode},
    {M::MsgBoardMessage, D::ToServer, L::Soh, "msgboardmessage", true, true, T::Cr, false, kCode},
    {M::ValtSubject, D::ToServer, L::Soh, "valtsubject", true, true, T::CrLf, false, "\x02\x03\x05"},
    {M::ClientNoNick, D::ToServer, L::None, "nonick", true, false, T::Cr, false, kNone},

    {M::NoNick, D::ToClient, L::Soh, "nonick", true, false, T::Cr, false, kNone},
    {M::TeacherNickNotice, D::ToClient, L::None, "nick", true, true, T::Cr, false, kNone},
    {M::ClearList, D::ToClient, L::Soh, "clearlist", true, false, T::Cr, false, kNone},
    {M::User, D::ToClient, L::Dc1, "user", true, true, T::Cr, false, "\x03"},
    {M::ChatToStudents, D::ToClient, L::Soh, "chat", true, true, T::CrLf, false, kNone},
    {M::ChNickNotice, D::ToClient, L::Soh, "chnick", true, true, T::CrLf, false, kNone},
    {M::NameIP, D::ToClient, L::Soh, "NameIP", true, true, T::Cr, false, kNone},
    {M::PinyinToStudents, D::ToClient, L::Soh, "pinyin", true, true, T::CrLf, false, kCode},
    {M::ChinaChatRelay, D::ToClient, L::Soh, "chinachat", true, true, T::Cr, false, kCode},
    {M::MultiChatRelay, D::ToClient, L::Soh, "multichat", true, true, T::Cr, false, kCode},
    {M::Green, D::ToClient, L::Soh, "green", true, false, T::Cr, false, kNone},
    {M::WrongId, D::ToClient, L::Soh, "wrongid", true, false, T::Cr, false, kNone},
    {M::YourId, D::ToClient, L::Soh, "yourid", true, true, T::Cr, false, kNone},
    {M::WrongId2, D::ToClient, L::Soh, "wrongid2", true, false, T::Cr, false, kNone},
    {M::MsgArray1, D::ToClient, L::Soh, "msgarray1", false, true, T::Cr, false, "\x02\x03\x0e\x0f\x10"},
    {M::MsgArray2, D::ToClient, L::Soh, "msgarray2", false, true, T::Cr, false, "\x02\x03\x0e\x0f\x10\x11"},
    {M::Question, D::ToClient, L::Soh, "question", true, true, T::CrLf, false, kCode},

    {M::TeacherChinaChat, D::ToClient, L::Soh, "chinachat", true, true, T::Cr, false, kCode},
    {M::TeacherMultiChat, D::ToClient, L::Soh, "multichat", true, true, T::CrLf, false, kCode},
    {M::TeacherChNick, D::ToClient, L::Soh, "chnick", true, true, T::Cr, false, kNone},
    {M::TeacherDraw, D::ToClient, L::Soh, "draw", true, true, T::Cr, false, kNone},
    {M::TeacherWidth, D::ToClient, L::Soh, "width", true, true, T::Cr, false, kNone},
    {M::TeacherClear, D::ToClient, L::Soh, "clear", true, false, T::Cr, false, kNone},
    {M::TeacherColor, D::ToClient, L::Soh, "color", true, true, T::CrLf, false, kNone},
    {M::TestNr, D::ToClient, L::Soh, "testnr", true, true, T::Cr, false, kNone},
    {M::TimerTime, D::ToClient, L::Soh, "TimerTime", true, true, T::CrLf, false, kNone},
    {M::QuestionPinyin, D::ToClient, L::Soh, "questionpinyin", true, true, T::CrLf, false, kCodeWord},
    {M::QuestionTranslation, D::ToClient, L::Soh, "questiontranslation", true, true, T::CrLf, false, kCodeWord},
    {M::QuestionCharacterSound, D::ToClient, L::Soh, "questioncharactersound", true, true, T::Cr, false, kCode},
    {M::QuestionPinyinSound, D::ToClient, L::Soh, "questionpinyinsound", true, true, T::Cr, false, kCode},
    {M::Time, D::ToClient, L::Soh, "time", true, true, T::CrLf, false, kNone},
    {M::Time2, D::ToClient, L::Soh, "time2", true, true, T::CrLf, false, kNone},
}};

// Evaluated at compile time by the static_assert, which is what lets shapeOf index the table by id
// without searching.
constexpr bool catalogueInOrder()
{
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (static_cast<std::size_t>(kCatalogue[i].id) != i)
            return false;
    return true;
}
static_assert(catalogueInOrder(), "catalogue rows follow MessageId");

} // namespace

const MessageShape& shapeOf(MessageId id)
{
    return kCatalogue[static_cast<std::size_t>(id)];
}

QByteArray matchWord(const MessageShape& s)
{
    QByteArray w;
    if (s.lead != Lead::None)
        w.append(static_cast<char>(s.lead));
    // Lowercased so that it compares equal to incoming words that callers have lowered. The lead
    // byte is part of the word, so a lead-less row such as the student's "color" matches only text
    // that starts at the word itself.
    w.append(QByteArray(s.word).toLower());
    return w;
}

const MessageShape* findIncoming(Direction direction, QByteArrayView loweredWord)
{
    // Built once, on the first call, as a function-local static and kept parallel to kCatalogue,
    // so words[i] is row i's match word.
    static const QList<QByteArray> words = [] {
        QList<QByteArray> all;
        for (const MessageShape& s : kCatalogue)
            all.append(matchWord(s));
        return all;
    }();
    // Where one word has several shapes going the same way (the teacher's
    // and the relayed "chinachat"), the first row stands for all of them.
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (kCatalogue[i].direction == direction && words[qsizetype(i)] == loweredWord)
            return &kCatalogue[i];
    return nullptr;
}

bool isDrawing(MessageId id)
{
    // Only the student's four drawing ids; the teacher's drawing ids are not counted.
    return id == M::Draw || id == M::Width || id == M::Clear || id == M::Color;
}

bool olderPeersLeftUnterminated(QByteArrayView loweredWord)
{
    // Words older peers sent without terminator; no row of the same word
    // had one then, so a CR after one of them marks a peer of today.
    static const QList<QByteArray> words = [] {
        QList<QByteArray> all;
        // Each id goes through matchWord, so these words carry the lead byte of today's row.
        for (const MessageId id : {M::Nick, M::Ip, M::WhoUser, M::StudentId, M::NewStudentId, M::MsgBoardHeading,
                                   M::MsgBoardMessage, M::User, M::NameIP, M::YourId, M::MsgArray1, M::MsgArray2,
                                   M::TestNr, M::QuestionCharacterSound, M::QuestionPinyinSound})
            all.append(matchWord(shapeOf(id)));
        return all;
    }();
    // Compared as whole match words, lead byte included, as in findIncoming.
    return words.contains(loweredWord);
}

qsizetype bareMessageLength(QByteArrayView text)
{
    // Only rows without an argument are listed, from both directions, each with its ';' where the
    // row has one.
    static const QList<QByteArray> bare = [] {
        QList<QByteArray> all;
        for (const MessageShape& s : kCatalogue) {
            if (s.hasArgument)
                continue;
            QByteArray whole = matchWord(s);
            if (s.separator)
                whole.append(';');
            all.append(whole);
        }
        return all;
    }();
    // The ';' keeps prefixes apart: "clear;" does not match the start of "clearlist;", because ';'
    // differs from the 'l' that follows "clear".
    for (const QByteArray& whole : bare) {
        if (text.size() < whole.size())
            continue;
        // Case-insensitive over the entry's length only, so the text may go on past it; the length
        // of the first matching entry is returned, or 0 when none matches.
        if (qstrnicmp(text.data(), whole.constData(), whole.size()) == 0)
            return whole.size();
    }
    return 0;
}

} // namespace chat::protocol
