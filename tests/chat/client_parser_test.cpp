// The chat client's command parser: every word a student knows, what it does
// to the window, and what a malformed or out-of-range argument does.
#include "ClientTestSupport.h"

#include "chat/client/ChatClient.h"
#include "chat/client/CommandParser.h"
#include "chat/client/ConnectionEvents.h"
#include "chat/protocol/Framer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace chat::client;
using chat::protocol::Framer;
using chat::protocol::Message;
using M = chat::protocol::MessageId;

namespace {

// Turns each connection event into a line in the same view log the parser writes to, so a case's
// expected list shows view calls and events in the order they happened. The value nickRefused
// returns decides whether parsing goes on, as ARefusalThatClosesDropsTheRestOfTheData shows.
struct RecordingEvents : ConnectionEvents {
    explicit RecordingEvents(chattest::RecordingClientView& v) : view(v) {}
    bool nickRefused() override
    {
        view.note("nonick");
        return closeOnRefusal;
    }
    void nickAnnounced(const QString& text) override { view.note("chnick " + text); }
    void userJoined(const QString& nick) override { view.note("joined " + nick); }
    void addressNamed(const QString& address) override { view.note("nameip " + address); }

    chattest::RecordingClientView& view;
    // With the default false, a refused nickname is only noted and the messages after it are still
    // handled.
    bool closeOnRefusal = false;
};

// Builds a fresh parser on a recording view, then feeds it raw bytes and reads back the calls
// those bytes caused.
class ParserTest : public ::testing::Test {
protected:
    ParserTest() { fresh(); }

    // A parser as the window starts with it.
    void fresh()
    {
        // The parser keeps state between messages, such as pen width, pen colour and the user
        // list; replacing it puts back the defaults the window starts with (w10 c0 in the drawing
        // cases).
        m_parser = std::make_unique<CommandParser>(m_view, m_events);
        // With both handlers set to the recording view, test words log as "test<id> <text>" and
        // board words log as "board<id> <text>".
        m_parser->setTestHandler(&m_view);
        m_parser->setBoardHandler(&m_view);
    }

    // The calls the bytes cause, cut into messages as a socket would.
    QStringList feed(const QByteArray& bytes, const Origin& origin = Origin::server())
    {
        // Clearing first makes the result hold only the calls made by this feed, even though the
        // parser object is reused across cases.
        m_view.log.clear();
        // Each call gets a new framer, so a message left unfinished by one case cannot join onto
        // the bytes of the next.
        Framer framer;
        QList<Message> messages;
        // The last message ends with the stream, as a terminator ends it.
        EXPECT_TRUE(framer.feed(bytes + '\r', messages));
        // Stops at the first message that dispatch refuses, so every later message in the same
        // bytes is dropped, as it would be once a connection closes.
        for (const Message& m : messages)
            if (!m_parser->dispatch(m, origin))
                break;
        return m_view.log;
    }

    // Declared before m_events because m_events keeps a reference to it, and members are built in
    // the order they are declared.
    chattest::RecordingClientView m_view;
    RecordingEvents m_events{m_view};
    std::unique_ptr<CommandParser> m_parser;
};

const QString kA = QStringLiteral("\u963F"); // -27073
const QString kB = QStringLiteral("\u99E0"); // -26144

// One row of a table-driven test: a label printed when the row fails, the raw bytes, and the
// expected log lines in order.
struct Case {
    const char* what;
    QByteArray bytes;
    QStringList calls;
};

} // namespace

TEST_F(ParserTest, EveryWordOfTheServerHasItsEffect)
{
    // These are the log prefixes of the four text panes: chat, Chinese, pinyin and multi.
    const QString chat = "pane0 ", chinese = "pane1 ", pinyin = "pane2 ", multi = "pane3 ";
    // A string is split after "\x01" wherever the next letter is a hex digit, because a C++ hex
    // escape would otherwise swallow it ("\x01chat" would read as \x01c followed by "hat"). All
    // cases share one parser, so the user list and pen persist from one row to the next.
    const Case cases[] = {
        {"chat line",
         "\x01"
         "chat;Li :hi\r\n",
         {chat + "Li :hi\r\n"}},
        {"word in capitals",
         "\x01"
         "CHAT;Li :hi\r",
         {chat + "Li :hi\r\n"}},
        {"word without its lead", "chat;Li :hi\r\n", {}},
        {"join line names the joiner",
         "\x01"
         "chat;Li Has joined Brushtalk\r\n",
         {chat + "Li Has joined Brushtalk\r\n", "joined Li"}},
        {"control characters inside a line",
         "\x01"
         "chat;Li :a\x05"
         "b\x02"
         "c\r\n",
         {chat + "Li :abc\r\n"}},
        {"relayed Chinese line",
         "\x01"
         "chinachat;Li :-27073:-26144:",
         {chinese + "Li :" + kA + kB + "\r\n"}},
        {"teacher's Chinese line",
         "\x01"
         "chinachat;Teacher:-27073:\r",
         {chinese + "Teacher:" + kA + "\r\n"}},
        {"pinyin line",
         "\x01pinyin;Li :\x03m:\x03"
         "a:&H300:\r\n",
         {pinyin + QString::fromUtf16(u"Li :ma\u0300\r\n")}},
        {"multi line", "\x01multichat;Li :-27073: \x02ok:", {multi + "Li :" + kA + " ok\r\n"}},
        {"user list",
         "\x11user;Ann\x03"
         "Bo\x03"
         "Cy",
         {"user Ann", "user Bo"}},
        {"empty user entries", "\x11user;\x03\x03", {"user ", "user "}},
        {"clearlist then a list",
         "\x01"
         "clearlist;\x11user;T\x03",
         {"clearlist", "user T"}},
        {"address", "\x01NameIP;10.0.0.5", {"nameip 10.0.0.5"}},
        {"refused nickname", "\x01nonick;\r", {"nonick"}},
        {"rename",
         "\x01"
         "chnick;Bo Is now known as Bob...\r\n",
         {"chnick Bo Is now known as Bob..."}},
        {"teacher draws",
         "\x01"
         "draw;100:200:300:400\r",
         {"line 100,200-300,400 w10 c0"}},
        {"missing coordinates count as 0",
         "\x01"
         "draw;5:6\r",
         {"line 5,6-0,0 w10 c0"}},
        {"coordinates that are no number count as 0",
         "\x01"
         "draw;a:b:c:d\r",
         {"line 0,0-0,0 w10 c0"}},
        {"clear",
         "\x01"
         "clear;\r",
         {"clearother"}},
        {"lead-less teacher name", "nick;Teacher\r", {}},
        {"unknown word",
         "\x01"
         "bogus;1\r",
         {}},
        {"two messages ended by CR",
         "\x01"
         "chat;a\r\x01"
         "chat;b\r",
         {chat + "a\r\n", chat + "b\r\n"}},
    };
    // feed clears the log, so each row is compared only with its own calls.
    for (const Case& c : cases)
        EXPECT_EQ(feed(c.bytes), c.calls) << c.what;
}

// Test words reach the test handler and board words reach the board handler, each tagged with its
// MessageId number. A testnr of 1 passes through, while 3 and a non-number are dropped.
TEST_F(ParserTest, TestAndBoardWordsGoToTheirHandlers)
{
    const Case cases[] = {
        {"green", "\x01green;", {QString("test%1 ").arg(int(M::Green))}},
        {"wrongid", "\x01wrongid;", {QString("test%1 ").arg(int(M::WrongId))}},
        {"wrongid2", "\x01wrongid2;", {QString("test%1 ").arg(int(M::WrongId2))}},
        {"yourid", "\x01yourid;42", {QString("test%1 42").arg(int(M::YourId))}},
        {"timertime", "\x01TimerTime;20\r\n", {QString("test%1 20").arg(int(M::TimerTime))}},
        {"time", "\x01time;T :The time is up!\r\n", {QString("test%1 T :The time is up!").arg(int(M::Time))}},
        {"time2", "\x01time2;T :over\r\n", {QString("test%1 T :over").arg(int(M::Time2))}},
        {"question", "\x01question;T :q\r\n", {QString("test%1 T :q").arg(int(M::Question))}},
        {"testnr", "\x01testnr;1", {QString("test%1 1").arg(int(M::TestNr))}},
        {"testnr out of range", "\x01testnr;3", {}},
        {"testnr no number", "\x01testnr;x", {}},
        {"questionpinyin",
         "\x01questionpinyin;T :\x03m:\r\n",
         {QString("test%1 T :\x03m:").arg(int(M::QuestionPinyin))}},
        {"questiontranslation",
         "\x01questiontranslation;T :-27073:\r\n",
         {QString("test%1 T :-27073:").arg(int(M::QuestionTranslation))}},
        {"questioncharactersound",
         "\x01questioncharactersound;T :x",
         {QString("test%1 T :x").arg(int(M::QuestionCharacterSound))}},
        {"questionpinyinsound",
         "\x01questionpinyinsound;T :x",
         {QString("test%1 T :x").arg(int(M::QuestionPinyinSound))}},
        // The rows keep their letter case, and a ";" inside them.
        {"board subjects",
         "\x01MsgArray1"
         "12\x0eHello\x0fWorld\x10",
         {QString("board%1 12\x0eHello\x0fWorld\x10").arg(int(M::MsgArray1))}},
        {"board replies",
         "\x01msgarray2"
         "3;Re\x0e"
         "A\x11",
         {QString("board%1 3;Re\x0e"
                  "A\x11")
              .arg(int(M::MsgArray2))}},
    };
    // A row whose word is refused logs nothing at all, so its expected list is empty.
    for (const Case& c : cases)
        EXPECT_EQ(feed(c.bytes), c.calls) << c.what;
}

// Each row sets the pen and then draws one line to read the pen back. Width 2.5 becomes 2 because
// halves round to even, 0.4 rounds to 0 and is refused, 25 is capped at 20, and 40000 is refused.
// Colours above 16777215 and negative colours are refused, except the system colour row. Lines
// must stay within x -3510..7020 and y -3035..6070.
TEST_F(ParserTest, PenWidthAndColourOnlyTakeValuesThatFit)
{
    const QByteArray line = "\x01"
                            "draw;1:1:2:2\r";
    const Case cases[] = {
        {"width", "\x01width;7\r" + line, {"line 1,1-2,2 w7 c0"}},
        {"width rounds halves to even", "\x01width;2.5\r" + line, {"line 1,1-2,2 w2 c0"}},
        {"width 0 changes nothing", "\x01width;0\r" + line, {"line 1,1-2,2 w10 c0"}},
        {"width below 1 after rounding", "\x01width;0.4\r" + line, {"line 1,1-2,2 w10 c0"}},
        {"width beyond 16 bits", "\x01width;40000\r" + line, {"line 1,1-2,2 w10 c0"}},
        {"widest pen", "\x01width;25\r" + line, {"line 1,1-2,2 w20 c0"}},
        {"colour",
         "\x01"
         "color;255\r\n"
             + line,
         {"line 1,1-2,2 w10 c255"}},
        {"system colour",
         "\x01"
         "color;-2147483643\r\n"
             + line,
         {"line 1,1-2,2 w10 c-2147483643"}},
        {"colour beyond RGB",
         "\x01"
         "color;16777216\r\n"
             + line,
         {"line 1,1-2,2 w10 c0"}},
        {"negative colour",
         "\x01"
         "color;-5\r\n"
             + line,
         {"line 1,1-2,2 w10 c0"}},
        {"colour beyond 32 bits",
         "\x01"
         "color;99999999999\r\n"
             + line,
         {"line 1,1-2,2 w10 c0"}},
        {"coordinate beyond 16 bits skips the line",
         "\x01"
         "draw;99999:1:2:3\r",
         {}},
        {"negative coordinates draw",
         "\x01"
         "draw;-5:-6:4000:4000\r",
         {"line -5,-6-4000,4000 w10 c0"}},
        {"a stroke within a pad beyond the edges draws",
         "\x01"
         "draw;-3510:-3035:7020:6070\r",
         {"line -3510,-3035-7020,6070 w10 c0"}},
        {"a point farther off skips the line",
         "\x01"
         "draw;-3511:0:0:0\r\x01"
         "draw;0:6071:0:0\r\x01"
         "draw;0:0:7021:0\r\x01"
         "draw;0:0:0:-32768\r",
         {}},
    };
    // fresh() after every row puts the pen back to w10 c0, so one row's width or colour cannot
    // change the next row's line.
    for (const Case& c : cases) {
        EXPECT_EQ(feed(c.bytes), c.calls) << c.what;
        fresh();
    }
}

TEST_F(ParserTest, ARefusalThatClosesDropsTheRestOfTheData)
{
    // Here nickRefused returns true, dispatch reports that the connection closes, and feed stops,
    // so the chat line never shows.
    m_events.closeOnRefusal = true;
    EXPECT_EQ(feed("\x01nonick;\r\x01"
                   "chat;Li :later\r\n"),
              QStringList{"nonick"});
    // Here the same bytes go on after the refusal, and the chat line is shown.
    m_events.closeOnRefusal = false;
    EXPECT_EQ(feed("\x01nonick;\r\x01"
                   "chat;Li :later\r\n"),
              QStringList({"nonick", "pane0 Li :later\r\n"}));
}

// For a peer, chat-type lines are rewritten under the peer's own name ("Teacher :hi" becomes "Bo
// :hi"). Drawing and clear still work, and every other word is ignored.
TEST_F(ParserTest, APeerOnlyShowsChatAndDrawingUnderItsOwnName)
{
    const Origin peer = Origin::fromPeer("Bo");
    const Case cases[] = {
        {"chat line under the peer's name",
         "\x01"
         "chat;Teacher :hi\r\n",
         {"pane0 Bo :hi\r\n"}},
        {"a join line is only a line",
         "\x01"
         "chat;Teacher Has joined Brushtalk\r\n",
         {"pane0 Bo :Teacher Has joined Brushtalk\r\n"}},
        {"Chinese line",
         "\x01"
         "chinachat;Teacher:-27073:\r",
         {"pane1 Bo :" + kA + "\r\n"}},
        {"pinyin line", "\x01pinyin;x :\x03m:\r\n", {"pane2 Bo :m\r\n"}},
        {"multi line", "\x01multichat;x :-27073:", {"pane3 Bo :" + kA + "\r\n"}},
        {"drawing",
         "\x01width;3\r\x01"
         "color;255\r\n\x01"
         "draw;1:2:3:4\r\x01"
         "clear;\r",
         {"line 1,2-3,4 w3 c255", "clearother"}},
        {"nonick", "\x01nonick;\r", {}},
        {"clearlist and a list",
         "\x01"
         "clearlist;\x11user;X\x03",
         {}},
        {"rename",
         "\x01"
         "chnick;A Is now known as B...\r\n",
         {}},
        {"address", "\x01NameIP;10.0.0.9", {}},
        {"test words", "\x01time;T :x\r\n\x01TimerTime;20\r\n\x01question;T :q\r\n\x01green;", {}},
        {"board words",
         "\x01msgarray1"
         "1\x0eh\x0fm\x10",
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feed(c.bytes, peer), c.calls) << c.what;
    // This confirms the clearlist and user row added no entry from the peer.
    EXPECT_TRUE(m_parser->users().isEmpty());
}

// penWidthOf rounds halves to even (7.5 gives 8, 6.5 gives 6) and reads the leading number of
// "13px". Zero, negative, non-numeric, 0.4 (which rounds to 0) and 40000 give no width.
TEST(ClientPenWidth, TheWidthBoxGivesAWidthOnlyForAPositiveNumberThatFits)
{
    struct WidthCase {
        const char* text;
        std::optional<int> width;
    };
    for (const WidthCase& c :
         {WidthCase{"10", 10}, WidthCase{"7.5", 8}, WidthCase{"6.5", 6}, WidthCase{"13px", 13},
          WidthCase{"0", std::nullopt}, WidthCase{"-3", std::nullopt}, WidthCase{"abc", std::nullopt},
          WidthCase{"0.4", std::nullopt}, WidthCase{"40000", std::nullopt}})
        EXPECT_EQ(ChatClient::penWidthOf(c.text), c.width) << c.text;
}
