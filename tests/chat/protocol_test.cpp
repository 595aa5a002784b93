// Builders, argument helpers and the framer of the chat wire format.
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"

#include <gtest/gtest.h>

#include <random>

using namespace chat::protocol;

namespace {
QByteArray bytes(const char* s)
{
    // QByteArray(const char*) copies up to the first NUL, so these literals must not hold a zero
    // byte.
    return QByteArray(s);
}
} // namespace

TEST(ChatBuilders, EveryShapeOfTheCatalogueByteForByte)
{
    struct Case {
        QByteArray built;
        QByteArray expected;
    };
    // Each case pairs what a builder produced with the exact bytes it must be. Literals are split
    // right after a hex escape such as \x01 because a C++ hex escape keeps reading hex digits:
    // "\x01chat" would swallow the c. The expected bytes show that shapes differ in their lead
    // (SOH, DC1 for the user list, or none as in color, the client's nonick and the teacher's
    // nick) and in their terminator (CR alone or CR LF).
    const Case cases[] = {
        {nickMessage(u"Li"), bytes("\x01Nick;Li\r")},
        {ipMessage(u"10.0.0.5"), bytes("\x01Ip;10.0.0.5\r")},
        {build(MessageId::MsgBoardFyll), bytes("\x01MsgBoardFyll\r")},
        {chatMessage(u"Li", u"Has left the building"), bytes("\x01"
                                                             "chat;Li :Has left the building\r\n")},
        {build(MessageId::Closed), bytes("\x01"
                                         "closed;\r")},
        {build(MessageId::ChNick, u"Wang"), bytes("\x01"
                                                  "chnick;Wang\r")},
        {build(MessageId::Relist), bytes("\x01relist;\r")},
        {whoUserMessage(3), bytes("\x01whouser;3\r")},
        {chinaChatMessage(u"Li", u"-27073:"), bytes("\x01"
                                                    "chinachat;Li :-27073:\r\n")},
        {pinyinMessage(u"Li", u"\x03m:&H300:"), bytes("\x01pinyin;Li :\x03m:&H300:\r\n")},
        {multiChatMessage(u"Li", u" \x02ok:"), bytes("\x01multichat;Li : \x02ok:\r\n")},
        {drawMessage(MessageId::Draw, 100, 200, 300, 400), bytes("\x01"
                                                                 "draw;100:200:300:400\r")},
        {build(MessageId::Width, u"7"), bytes("\x01width;7\r")},
        {build(MessageId::Clear), bytes("\x01"
                                        "clear;\r")},
        {build(MessageId::Color, u"255"), bytes("color;255\r\n")},
        {build(MessageId::StudentId, u"17"), bytes("\x01studentid;17\r")},
        {newStudentIdMessage(u"", u"Ann", u"SE", u"3b"), bytes("\x01newstudentid;\x02"
                                                               "Ann\x02SE\x02"
                                                               "3b\r")},
        {build(MessageId::TestsvarChinese, u"-27073:"), bytes("\x01testsvarchinese;-27073:\r\n")},
        {build(MessageId::MsgBoardHeading, u"\x02Hi:"), bytes("\x01msgboardheading;\x02Hi:\r")},
        {valtSubjectMessage(u"12", u"\x02Re.:", u"-27073:"), bytes("\x01valtsubject;12\x05\x02Re.:\x05-27073:\r\n")},
        {build(MessageId::ClientNoNick), bytes("nonick;\r")},
        {build(MessageId::NoNick), bytes("\x01nonick;\r")},
        {build(MessageId::TeacherNickNotice, u"Teacher"), bytes("nick;Teacher\r")},
        {build(MessageId::ClearList), bytes("\x01"
                                            "clearlist;\r")},
        {userListMessage({"Teacher", "", "Li"}), bytes("\x11user;Teacher\x03\x03Li\x03\r")},
        {userEntryMessage(u""), bytes("\x11user;\x03\r")},
        {joinMessage(u"Li"), bytes("\x01"
                                   "chat;Li Has joined Brushtalk\r\n")},
        {chnickNoticeMessage(u"Li", u"Wang"), bytes("\x01"
                                                    "chnick;Li Is now known as Wang...\r\n")},
        {build(MessageId::NameIP, u"10.0.0.5"), bytes("\x01NameIP;10.0.0.5\r")},
        {build(MessageId::ChinaChatRelay, u"Li :-27073:"), bytes("\x01"
                                                                 "chinachat;Li :-27073:\r")},
        {build(MessageId::MultiChatRelay, u"Li :-27073:"), bytes("\x01multichat;Li :-27073:\r")},
        {build(MessageId::YourId, u"42"), bytes("\x01yourid;42\r")},
        {build(MessageId::MsgArray1, u"12\x0eh\x0fm\x10\x0e\x0f\x10"), bytes("\x01msgarray1"
                                                                             "12\x0eh\x0fm\x10\x0e\x0f\x10\r")},
        {build(MessageId::MsgArray2), bytes("\x01msgarray2\r")},
        {scoreMessage(u"Teacher", false, 3),
         bytes("\x01question;Teacher :That was NOT correct, you have: 3 points\r\n")},
        {teacherChinaChatMessage(u"Teacher", u"-27073:"), bytes("\x01"
                                                                "chinachat;Teacher:-27073:\r")},
        {build(MessageId::TeacherColor, u"255"), bytes("\x01"
                                                       "color;255\r\n")},
        {build(MessageId::TestNr, u"1"), bytes("\x01testnr;1\r")},
        {build(MessageId::TimerTime, u"20"), bytes("\x01TimerTime;20\r\n")},
        {build(MessageId::QuestionPinyinSound, u"Teacher :x"), bytes("\x01questionpinyinsound;Teacher :x\r")},
        {build(MessageId::Time2, u"Teacher :That was all, the test is over!"),
         bytes("\x01time2;Teacher :That was all, the test is over!\r\n")},
    };
    // The failure message prints the expected bytes in hex, so control bytes such as SOH, DC1 and
    // CR can be read.
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.expected.toHex().constData();
}

TEST(ChatBuilders, ArgumentsCannotBreakTheFraming)
{
    // A typed line with line breaks and leads loses them; the code items'
    // own marks stay; Latin text travels as UTF-8.
    EXPECT_EQ(chatMessage(u"Li", u"a\r\n\x01"
                                 "b\x11user;c\td"),
              bytes("\x01"
                    "chat;Li :abuser;cd\r\n"));
    // The \x03 mark at the start of a code item is kept, but the CR inside the argument is
    // removed; the builder then appends its own CR LF.
    EXPECT_EQ(chinaChatMessage(u"Li", u"\x03"
                                      "a:\r"),
              bytes("\x01"
                    "chinachat;Li :\x03"
                    "a:\r\n"));
    // Non-ASCII text becomes UTF-8: ë is C3 AB and é is C3 A9.
    EXPECT_EQ(chatMessage(u"Zoë", u"é"), QByteArray("\x01"
                                                    "chat;Zo\xc3\xab :\xc3\xa9\r\n"));
    // Inside a user list, 0x03 ends each entry, so a 0x03 inside a name is dropped: "a\x03b" goes
    // out as "ab" followed by the one separator.
    EXPECT_EQ(userListMessage({"a\x03"
                               "b"}),
              bytes("\x11user;ab\x03\r"));
}

TEST(ChatArguments, GetPieceAndNumbers)
{
    // Pieces are counted from 1: piece 3 of "10:20:30:40" is "30". An index past the end gives an
    // empty string, and so does index 0.
    EXPECT_EQ(GetPiece(u"10:20:30:40", u":", 3), "30");
    EXPECT_EQ(GetPiece(u"10:20", u":", 3), "");
    EXPECT_EQ(GetPiece(u"plain", u":", 1), "plain");
    EXPECT_EQ(GetPiece(u"10:20", u":", 0), "");
    // Adjacent separators enclose an empty piece that still counts, so in "a::b" piece 2 is empty
    // and piece 3 is "b".
    EXPECT_EQ(GetPiece(u"a::b", u":", 2), "");
    EXPECT_EQ(GetPiece(u"a::b", u":", 3), "b");

    // leadingNumber reads the number at the start of the text, skips leading blanks and keeps a
    // fraction. It gives 0 when the text does not begin with a number or is empty.
    EXPECT_EQ(leadingNumber(u"12abc"), 12);
    EXPECT_EQ(leadingNumber(u" -3.5"), -3.5);
    EXPECT_EQ(leadingNumber(u"x1"), 0);
    EXPECT_EQ(leadingNumber(u""), 0);
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 40000 is outside the 16-bit
    // range (at most 32767), so no value is returned.
    EXPECT_EQ(roundToInt16(2.5), 2);
    EXPECT_EQ(roundToInt16(3.5), 4);
    EXPECT_FALSE(roundToInt16(40000).has_value());
    EXPECT_EQ(roundToInt32(16777215), 16777215);
    // wholeNumber accepts only text that is a whole number from start to end: trailing characters
    // or empty text give no value.
    EXPECT_EQ(wholeNumber(u"3"), 3);
    EXPECT_FALSE(wholeNumber(u"3x").has_value());
    EXPECT_FALSE(wholeNumber(u"").has_value());
}

// ---- framing ----

namespace {

// Each read is fed in turn, and each feed must succeed. A tail still open when the reads run out
// is taken as the last message, so a message left unterminated at the end of the stream is counted
// too.
QList<Message> frameAll(const QList<QByteArray>& reads)
{
    Framer f;
    QList<Message> out;
    for (const QByteArray& r : reads)
        EXPECT_TRUE(f.feed(r, out));
    Message tail;
    if (f.takeTail(tail))
        out.append(tail);
    return out;
}

// Each message as word|argument, control characters shown as <n>.
std::vector<std::string> words(const QList<Message>& ms)
{
    std::vector<std::string> w;
    for (const Message& m : ms) {
        std::string one;
        // The word keeps its lead byte and the argument follows a '|'. Bytes below 32 become <n>,
        // so SOH shows as <1> and DC1 as <17>.
        for (char c : m.word + '|' + m.argument) {
            if (static_cast<unsigned char>(c) < 32) {
                one += '<';
                one += std::to_string(int(c));
                one += '>';
            } else {
                one += c;
            }
        }
        w.push_back(one);
    }
    return w;
}

// A stream of every kind of ending: CR, CR LF, the next SOH, DC1 "user;",
// lead-less messages and a bare message at the very end.
const QByteArray kStream = QByteArray("\x01Nick;Li") + "\x01Ip;10.0.0.5" + "\x01MsgBoardFyll"
                           + "\x01"
                             "chat;Li :hi\r\n"
                           + "\x01relist;" + "color;255\r\n"
                           + "\x01"
                             "draw;1:2:3:4\r"
                           + "\x01"
                             "clearlist;"
                           + "\x11USER;T\x03Li\x03"
                           + "\x01msgarray2"
                             "12\x0eh\x0fm\x10"
                             "30\x11"
                           + "\x01"
                             "clear;\r"
                           + "nick;T\r\n"
                           + "\x01"
                             "chinachat;Li :-27073:"
                           + "\x01"
                             "closed;";

// The framer lowercases the word ("Nick" becomes "nick", "USER" becomes "user"), splits at the
// first ';' and drops the terminator. msgarray2 has no ';', so all its text stays in the word and
// the argument is empty. Its trailing DC1 stays inside it because no "user;" follows; only DC1
// "user;" starts a new message.
const std::vector<std::string> kExpected = {
    "<1>nick|Li",
    "<1>ip|10.0.0.5",
    "<1>msgboardfyll|",
    "<1>chat|Li :hi",
    "<1>relist|",
    "color|255",
    "<1>draw|1:2:3:4",
    "<1>clearlist|",
    "<17>user|T<3>Li<3>",
    "<1>msgarray212<14>h<15>m<16>30<17>|",
    "<1>clear|",
    "nick|T",
    "<1>chinachat|Li :-27073:",
    "<1>closed|",
};

} // namespace

TEST(ChatFramer, SameMessagesWhateverTheReads)
{
    // The whole stream arrives as one read first, then one byte per read.
    EXPECT_EQ(words(frameAll({kStream})), kExpected);

    QList<QByteArray> single;
    for (char c : kStream)
        single.append(QByteArray(1, c));
    EXPECT_EQ(words(frameAll(single)), kExpected);

    // Every cut into two reads, including inside CR LF and inside "user;".
    for (qsizetype cut = 1; cut < kStream.size(); ++cut)
        ASSERT_EQ(words(frameAll({kStream.left(cut), kStream.mid(cut)})), kExpected) << cut;

    // A fixed seed keeps the random cuts the same on every run. Reads are 1 to 9 bytes long, and
    // the last one may be shorter because mid stops at the end.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        QList<QByteArray> reads;
        for (qsizetype at = 0; at < kStream.size();) {
            const qsizetype n = std::uniform_int_distribution<qsizetype>(1, 9)(rng);
            reads.append(kStream.mid(at, n));
            at += n;
        }
        ASSERT_EQ(words(frameAll(reads)), kExpected) << round;
    }
}

namespace {
// One message of every shape as this program sends it.
QList<QByteArray> everyShape()
{
    QList<QByteArray> all;
    // Count_ marks the end of the ids, so this visits each MessageId. Shapes that take an argument
    // get one that mixes code-item marks (0x02, 0x03) with ':' and ' :'.
    for (int i = 0; i < int(MessageId::Count_); ++i) {
        const auto id = MessageId(i);
        all << build(id, shapeOf(id).hasArgument ? u"Li :\x02Homework:58:\x03 :-27073:" : u"");
    }
    return all;
}

QByteArray withoutTerminator(QByteArray m)
{
    // Any run of trailing CR and LF bytes is stripped, so "x\r\n" and "x\r" both give "x". This is
    // the form in which the framer reports a message's text.
    while (m.endsWith('\r') || m.endsWith('\n'))
        m.chop(1);
    return m;
}
} // namespace

TEST(ChatFramer, EveryMessageCutAtEveryByteWithAQuietTimeInTheCutIsHandedOverWhole)
{
    // Every message of today ends with a terminator, so a stall inside one
    // (a lost segment) never cuts it, however long the quiet time it makes:
    // neither as the connection's first message nor after others.
    for (const bool first : {true, false}) {
        for (const QByteArray& m : everyShape()) {
            ASSERT_TRUE(m.endsWith('\r') || m.endsWith("\r\n")) << m.toHex().constData();
            for (qsizetype cut = 1; cut < m.size(); ++cut) {
                Framer f;
                QList<Message> out;
                // When the case is not the first, a terminated Nick is fed first so that the
                // framer has already judged its peer to terminate its messages.
                if (!first) {
                    ASSERT_TRUE(f.feed(nickMessage(u"Li"), out));
                    ASSERT_EQ(f.peer(), Framer::Peer::Terminates);
                    out.clear();
                }
                // The first part of a cut message must be held back. It is not waiting for a quiet
                // time, and takeTail offers nothing, so a stall never hands over half a message.
                ASSERT_TRUE(f.feed(m.left(cut), out));
                EXPECT_FALSE(f.tailWaitsForQuiet());
                Message piece;
                ASSERT_FALSE(f.takeTail(piece)) << m.toHex().constData() << " at " << cut;
                // The rest completes the message, and exactly one message comes out, equal to the
                // built bytes without their terminator. No tail is left behind.
                ASSERT_TRUE(f.feed(m.mid(cut), out));
                ASSERT_EQ(out.size(), 1) << m.toHex().constData() << " at " << cut;
                EXPECT_EQ(out[0].text, withoutTerminator(m)) << cut;
                EXPECT_FALSE(f.hasTail());
            }
        }
    }
}

TEST(ChatFramer, AnOlderPeersUnterminatedTailIsHandedOverWholeAfterTheQuietTime)
{
    Framer f;
    QList<Message> out;
    // Nothing tells yet whether the name is complete: it waits.
    ASSERT_TRUE(f.feed("\x01Nick;Bea", out));
    EXPECT_FALSE(f.tailWaitsForQuiet());
    // The next SOH ends the name, so "Beatrice" comes out whole. The Ip message that follows stays
    // open as the tail.
    ASSERT_TRUE(f.feed("trice\x01Ip;10.0.0", out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].argument, "Beatrice");
    // A name ended by the next lead comes from a peer that leaves messages
    // open: its last one is taken whole after the quiet time.
    EXPECT_EQ(f.peer(), Framer::Peer::LeavesOpen);
    // Once the peer is known to leave messages open, the open tail waits for a quiet time, and
    // takeTail then gives it whole.
    ASSERT_TRUE(f.feed(".5", out));
    EXPECT_TRUE(f.tailWaitsForQuiet());
    Message tail;
    ASSERT_TRUE(f.takeTail(tail));
    EXPECT_EQ(tail.argument, "10.0.0.5");

    // Terminated chat lines and bare words tell nothing of the peer; a
    // message older peers left open, terminated, does.
    Framer g;
    ASSERT_TRUE(g.feed("\x01"
                       "chat;Bea :x\r\n\x01relist;\x01"
                       "chinachat;Bea :1\r\n",
                       out));
    EXPECT_EQ(g.peer(), Framer::Peer::Unknown);
    // whouser ends with CR, which marks the peer as terminating. Its open chinachat tail is then
    // not offered after a quiet time, because only its terminator can end it.
    ASSERT_TRUE(g.feed("\x01whouser;2\r\x01"
                       "chinachat;Bea :1",
                       out));
    EXPECT_EQ(g.peer(), Framer::Peer::Terminates);
    EXPECT_FALSE(g.tailWaitsForQuiet());
    EXPECT_FALSE(g.takeTail(tail));
}

TEST(ChatFramer, BareMessagesAreCompleteAtOnceOthersWaitForTheirEnd)
{
    Framer f;
    QList<Message> out;
    // relist; takes no argument, so the message is complete as soon as it is read.
    ASSERT_TRUE(f.feed("\x01relist;", out));
    ASSERT_EQ(out.size(), 1); // nothing more can belong to it
    out.clear();
    ASSERT_TRUE(f.feed("\x01Nick;Li", out));
    EXPECT_TRUE(out.isEmpty()); // the name may go on
    EXPECT_TRUE(f.hasTail());
    // The CR completes the open name, giving "Liu".
    ASSERT_TRUE(f.feed("u\r", out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].argument, "Liu");
    // The LF that follows a CR in the next read is skipped.
    out.clear();
    // The CR that ended the last message came in an earlier read. The framer still skips the LF at
    // the start of this one, so it does not become an empty message.
    ASSERT_TRUE(f.feed("\n\x01"
                       "chat;x\r",
                       out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].word, "\x01"
                           "chat");
}

TEST(ChatFramer, OversizedInputIsRefused)
{
    // The limit is 16 bytes. A message that grows past it makes feed fail, whether or not its end
    // has arrived, and the refused bytes are not kept as a tail.
    Framer f(16);
    QList<Message> out;
    EXPECT_FALSE(f.feed(QByteArray("\x01"
                                   "chat;")
                            + QByteArray(20, 'a'),
                        out));
    EXPECT_FALSE(f.hasTail());
    Framer g(16);
    EXPECT_FALSE(g.feed(QByteArray("\x01"
                                   "chat;")
                            + QByteArray(20, 'a') + "\r",
                        out));
    // The refused message is not handed out.
    EXPECT_TRUE(out.isEmpty());
}

TEST(ChatFramer, OversizedMessagesCanBePassedOverWhileTheStreamGoesOn)
{
    // At 40 bytes, big exceeds the framer's limit of 16. It fits the board limit of 60 only once:
    // "\x01msgarray1" plus 40 is 50 bytes, while msgarray2 with 80 more bytes goes past 60.
    const QByteArray big(40, 'x');
    struct Case {
        const char* what;
        QByteArray stream;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ended by CR LF",
         "\x01"
         "chat;"
             + big
             + "\r\n\x01"
               "chat;ok\r",
         {"<1>chat|ok"}},
        {"ended by the next lead",
         "\x01"
         "chinachat;"
             + big
             + "\x01"
               "chat;ok\r",
         {"<1>chat|ok"}},
        {"ended by a user list",
         "\x01"
         "chat;"
             + big + "\x11user;T\x03\r",
         {"<17>user|T<3>"}},
        {"the board may be larger",
         "\x01msgarray1" + big
             + "\x01"
               "chat;ok\r",
         {"<1>msgarray1" + big.toStdString() + "|", "<1>chat|ok"}},
        {"but not without end",
         "\x01msgarray2" + big + big
             + "\x01"
               "chat;ok\r",
         {"<1>chat|ok"}},
    };
    for (const Case& c : cases) {
        // Whole, and a byte at a time, so the tail overflows before its end.
        for (const bool bytewise : {false, true}) {
            // In Skip mode an oversized message is dropped up to its end (CR LF, the next lead or
            // a DC1 user list), feed still succeeds, and the messages after it come out.
            Framer f(16, Framer::Oversize::Skip);
            f.setBoardLimit(60);
            QList<Message> out;
            if (bytewise) {
                for (char ch : c.stream)
                    ASSERT_TRUE(f.feed(QByteArray(1, ch), out)) << c.what;
            } else {
                ASSERT_TRUE(f.feed(c.stream, out)) << c.what;
            }
            Message tail;
            if (f.takeTail(tail))
                out.append(tail);
            EXPECT_EQ(words(out), c.expected) << c.what << (bytewise ? " bytewise" : "");
        }
    }
}

// A chat line counts by the bytes it takes on the wire, whatever its
// characters, and a lone surrogate at its most.
TEST(ChatLine, TextCountsItsBytesOnTheWire)
{
    const struct {
        const char16_t* text;
        qsizetype bytes;
    } cases[] = {
        {u"", 0},
        {u"hello", 5},
        {u"\u00fc", 2},
        {u"\u4f60\u597d", 6},
        {u"20320:", 6},
        {u"\U0001F600", 4},
        {u"\xd83d", 3},
        {u"a\xde00"
         u"b",
         5},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // A lone surrogate counts 3 bytes. Examples: "a\xde00b" is 1 + 3 + 1 = 5, and "20320:" is
        // six ASCII bytes. The count must never be below what toUtf8 produces.
        EXPECT_EQ(chatTextBytes(text), c.bytes) << text.toStdString();
        EXPECT_GE(chatTextBytes(text), text.toUtf8().size()) << text.toStdString();
    }
}

// A line at the room fits one message every way it travels, under the
// longest nickname there is (40 characters of three bytes), and the framer
// of either end takes it whole; the room is all there is, up to the
// terminator that every message counts it with.
TEST(ChatLine, ALineAtItsRoomTravelsWholeEveryWay)
{
    // Each U+4E00 takes 3 UTF-8 bytes, so the nickname is as long in bytes as a nickname can be.
    // The text fills the room with 3-byte characters: room / 3 of them.
    const QString nick(kMaxNickLength, QChar(0x4E00));
    const QString text(chatTextRoom() / 3, QChar(0x4F60)); // a typed Chinese line
    ASSERT_TRUE(chatTextFits(text));
    // Three more ASCII bytes always go past the room, since room / 3 rounds down by at most 2
    // bytes.
    ASSERT_FALSE(chatTextFits(text + QStringLiteral("abc")));
    const QByteArray messages[] = {
        chatMessage(nick, text),
        chinaChatMessage(nick, text),
        pinyinMessage(nick, text),
        multiChatMessage(nick, text),
        build(MessageId::ChatToStudents, spokenBy(nick, text)),
        build(MessageId::ChinaChatRelay, spokenBy(nick, text)),
        build(MessageId::MultiChatRelay, spokenBy(nick, text)),
        build(MessageId::PinyinToStudents, spokenBy(nick, text)),
        build(MessageId::TeacherMultiChat, spokenBy(nick, text)),
        teacherChinaChatMessage(nick, text),
    };
    qsizetype longest = 0;
    for (const QByteArray& m : messages) {
        // The server's framer uses its default limit. The client's framer has the line bound and
        // skips oversize. Each must pass the message whole, so the two feeds give exactly two
        // messages.
        Framer server;
        Framer client(kMaxLineBytes, Framer::Oversize::Skip);
        QList<Message> out;
        ASSERT_TRUE(server.feed(m, out));
        ASSERT_TRUE(client.feed(m, out));
        ASSERT_EQ(out.size(), 2) << m.left(12).toStdString();
        longest = std::max(longest, m.size());
    }
    // The longest message comes within 2 bytes of the line bound on either side. So the room is
    // used up to the terminator, with nothing to spare.
    EXPECT_GE(longest, kMaxLineBytes - 2); // a CR LF is all the room left
    EXPECT_LE(longest, kMaxLineBytes + 2);
}
