// Writing a board post (the heading and message drafts, "New" and "Reply")
// and listing the board from its rows, as both chat windows do; the pace
// of a student's own posts.
#include "chat/common/BoardCompose.h"
#include "chat/common/BoardDraft.h"
#include "chat/common/BoardListing.h"
#include "chat/common/PostPace.h"
#include "chat/common/ReceivedBoard.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"
#include "support/QStringPrinter.h"

#include <QListWidget>
#include <QStringList>

#include <gtest/gtest.h>

using namespace chat::common;
namespace code = chat::protocol::code;

namespace chat::common {
// A failed comparison of entries prints their texts.
void PrintTo(const BoardEntry& e, std::ostream* out)
{
    *out << '{' << e.text.toStdString() << ", " << e.key.toStdString() << ", " << e.message.toStdString() << '}';
}
} // namespace chat::common

namespace {

const QString kNi = code::codeItem(u'\u4F60');
const QString kHao = code::codeItem(u'\u597D');
const QString kBlank = code::letterItem(u' ');

// Keys of a draft: "C<char>" a chosen character, "P<text>" typed into the
// pinyin box, "p" Enter there, "E<word>" an English word, "b" Backspace in
// the pinyin box, "B" Backspace in the empty Chinese box.
void type(BoardDraft& d, const QStringList& keys)
{
    for (const QString& k : keys) {
        const QString rest = k.mid(1);
        switch (k[0].unicode()) {
        case 'C': d.add(rest, code::codeItem(rest[0].unicode())); break;
        case 'P':
            for (QChar c : rest)
                d.typePinyin(c);
            break;
        case 'p': d.showPinyin(); break;
        case 'E': d.addWord(rest); break;
        case 'b': d.erasePinyin(); break;
        case 'B': d.eraseLast(); break;
        }
    }
}

TEST(BoardDraft, DisplayAndCodeStayInStep)
{
    const QString ma3 = code::letterItem(u'm') + code::letterItem(u'a') + code::toneItem(u'3');
    struct Case {
        const char* name;
        QStringList keys;
        QString display, pinyin, code;
    } cases[] = {
        {"a chosen character", {"C你", "C好"}, "你好", "", kNi + kHao},
        {"pinyin waits in its box", {"Pma3"}, "", "ma\u0306", ma3},
        {"Enter shows it after a blank", {"C你", "Pma3", "p"}, "你 ma\u0306", "", kNi + kBlank + ma3},
        {"a character chosen while pinyin waits",
         {"Pma", "C你", "p"},
         "你 ma",
         "",
         kNi + kBlank + code::letterItem(u'm') + code::letterItem(u'a')},
        {"an English word has no blank before its mark",
         {"EHello; World"},
         " Hello; World",
         "",
         code::wordItem(u"Hello; World", false)},
        {"Backspace in the pinyin box takes its last item",
         {"Pma3", "b"},
         "",
         "ma",
         code::letterItem(u'm') + code::letterItem(u'a')},
        {"Backspace in an empty pinyin box does nothing", {"C你", "b"}, "你", "", kNi},
        {"Backspace in the Chinese box takes a whole word", {"C你", "EHello", "B"}, "你", "", kNi},
        {"... and waiting pinyin first", {"C你", "Pm", "B"}, "你", "", kNi},
        {"... and on an empty draft nothing", {"B", "B"}, "", "", ""},
        {"... and a shown pinyin syllable item by item",
         {"Pma3", "p", "B"},
         " ma",
         "",
         kBlank + code::letterItem(u'm') + code::letterItem(u'a')},
        {"... and its first letter with the blank before it", {"Pma", "p", "B", "B"}, "", "", ""},
        {"Enter on an empty pinyin box gives a blank", {"p"}, " ", "", kBlank},
    };
    for (const Case& c : cases) {
        BoardDraft d;
        type(d, c.keys);
        EXPECT_EQ(d.display(), c.display) << c.name;
        EXPECT_EQ(d.pinyin(), c.pinyin) << c.name;
        EXPECT_EQ(d.code(), c.code) << c.name;
    }
}

// Every reader decodes a stored part with tecken: it reads what the
// writer's display box showed, words that start with ":" and the blank
// before them too. Rows stored before keep their own decoding.
TEST(BoardDraft, EveryReaderReadsWhatTheWriterSaw)
{
    const QStringList cases[] = {
        {"EHello", "E:)"},           {"E::"},       {"E: note"},
        {"Pni3", "p", "E:)"},        {"C你", "E:"}, {"E:", "C你", "E:a:b", "Pma", "p", "E:"},
        {"Plv4", "p", "E:ok"},       {"E", "E:"},   {"EHomework: page 12", "Eat 10:30"},
        {"E\x02\x03:&H304:-27073:"},
    };
    for (const QStringList& keys : cases) {
        BoardDraft d;
        type(d, keys);
        EXPECT_EQ(chat::protocol::tecken(d.code()), d.display()) << keys.join(u'|').toStdString();
    }
    // " Hello :)": the word, then ":)" as a word of its own.
    BoardDraft d;
    type(d, {"EHello", "E:)"});
    EXPECT_EQ(d.display(), " Hello :)");
    // A row an older writer stored, without the blank's item, reads as before.
    EXPECT_EQ(chat::protocol::tecken(code::wordItem(u"Hello", false) + "58:" + code::letterItem(u')')), " Hello:)");
}

// A tone digit after "v" marks the "ü" it stands for, in the box and in the code.
TEST(BoardDraft, ATonedVGoesOutAsUe)
{
    BoardDraft d;
    type(d, {"Plv4"});
    EXPECT_EQ(d.pinyin(), QString::fromUtf8("lü") + QChar(0x300));
    EXPECT_EQ(d.code(), code::letterItem(u'l') + code::letterItem(u'ü') + code::toneItem(u'4'));
    type(d, {"b", "b", "Pv", "PV2"});
    EXPECT_EQ(d.pinyin(), QString::fromUtf8("lvÜ") + QChar(0x301));
}

TEST(BoardDraft, AFullPartTakesNoMore)
{
    BoardDraft d;
    for (int i = 0; i < BoardDraft::kMaxCharacters - 3; ++i)
        ASSERT_TRUE(d.add("你", kNi));
    EXPECT_TRUE(d.typePinyin(u'a')); // a blank and "a"
    EXPECT_FALSE(d.typePinyin(u'b') && d.typePinyin(u'c'));
    EXPECT_FALSE(d.addWord("xy"));
    EXPECT_FALSE(d.add("你", kNi));
    d.showPinyin();
    EXPECT_EQ(d.display().size(), BoardDraft::kMaxCharacters);
    EXPECT_TRUE(d.code().endsWith(code::letterItem(u'a') + code::letterItem(u'b')));
}

TEST(BoardCompose, APostButtonWorksOnlyInItsOwnMode)
{
    BoardCompose c;
    c.heading.addWord("h");
    c.message.addWord("m");
    EXPECT_FALSE(c.canPostSubject());
    EXPECT_FALSE(c.canPostReply());

    c.startNew(); // both parts emptied
    EXPECT_EQ(c.heading.code(), "");
    c.heading.addWord("h");
    EXPECT_FALSE(c.canPostSubject());
    c.message.add("你", kNi);
    EXPECT_TRUE(c.canPostSubject());
    EXPECT_FALSE(c.canPostReply());

    EXPECT_EQ(c.startReply("M12"), BoardCompose::ReplyStart::Started);
    EXPECT_EQ(c.replySubjectId(), 12);
    EXPECT_EQ(c.heading.display(), "Re: ");
    EXPECT_EQ(c.heading.code(), "\x02Re.:");
    EXPECT_EQ(c.message.code(), "");
    c.message.addWord("ok");
    EXPECT_TRUE(c.canPostReply());
    EXPECT_FALSE(c.canPostSubject());

    c.posted();
    EXPECT_FALSE(c.canPostReply());
    EXPECT_EQ(c.heading.code() + c.message.code(), "");
    EXPECT_EQ(c.mode(), BoardCompose::Mode::Reply);
}

TEST(BoardCompose, AReplyNeedsAChosenSubjectAndKeepsTheDraftWhenRefused)
{
    for (const QString& key : {QString(), QStringLiteral("S30"), QStringLiteral("Mx")}) {
        BoardCompose c;
        c.startNew();
        c.message.addWord("kept");
        const auto why = c.startReply(key);
        EXPECT_NE(why, BoardCompose::ReplyStart::Started) << key.toStdString();
        EXPECT_FALSE(BoardCompose::refusal(why).isEmpty());
        EXPECT_EQ(c.message.display(), " kept");
        EXPECT_EQ(c.mode(), BoardCompose::Mode::Subject);
    }
    EXPECT_EQ(BoardCompose::refusal(BoardCompose::ReplyStart::OnAReply),
              "You can't reply to a reply. Choose a top subject to reply to.");
}

// A student sends as many posts in a minute as the server takes, the next
// is refused until the first is more than the span old (a minute and the
// slack for a late arrival), and the student learns when to try again.
TEST(PostPace, TheStudentsOwnPostsKeepToTheServersRate)
{
    qint64 now = 1000000;
    PostPace pace([&now] { return now; });
    for (int i = 0; i < chat::protocol::kMaxBoardPostsPerMinute; ++i) {
        EXPECT_EQ(pace.refusal("New Subject"), "") << i;
        pace.posted();
        now += 1000;
    }
    const QString refused = pace.refusal("Reply");
    EXPECT_TRUE(refused.startsWith("At most 6 board posts a minute; wait a little.")) << refused.toStdString();
    // The first went out 6 s ago: it counts for 56 s more.
    EXPECT_TRUE(refused.endsWith("press \"Reply\" again in 56 seconds.")) << refused.toStdString();

    now += PostPace::kSpanMs - 6000 - 1;
    EXPECT_TRUE(pace.refusal("Reply").endsWith("again in 1 second.")) << pace.refusal("Reply").toStdString();
    now += 1;
    EXPECT_EQ(pace.refusal("Reply"), "");
    pace.posted();
    EXPECT_NE(pace.refusal("Reply"), "");
    EXPECT_GT(PostPace::kSpanMs, 60 * 1000);
}

// A heading that decodes to a line feed, a line separator and a paragraph
// separator, the first before what reads as a reply row of the teacher's.
const QString kBrokenHeading = code::wordItem(u"Hi", false) + code::codeItem(u'\n')
                               + code::wordItem(u"  -Re: Teacher: no homework today") + code::codeItem(u'\u2028')
                               + code::wordItem(u"b") + code::codeItem(u'\u2029') + code::wordItem(u"c");

TEST(BoardListing, NewestSubjectFirstWithItsRepliesInOrder)
{
    const QString hello = code::wordItem(u"Hello", false);
    const std::vector<BoardRow> subjects = {
        {"12", kNi + kHao, "m12", {}}, {"14", hello, "m14", {}}, {"15", kBrokenHeading, "m15", {}}};
    const std::vector<BoardRow> replies = {
        {"12", "\x02Re.:" + hello, "r30", "30"},
        {"99", "\x02Re.:orphan", "r31", "31"}, // its subject is not on the board
        {"14", "\x02Re.:" + kNi, "r32", "32"},
        {"12", "\x02Re.:", "r33", "33"},
        {"12", code::wordItem(u"Hi", false), "r34", "34"}, // no "Re." of its own
        {"14", "\x02Re.:" + kBrokenHeading, "r35", "35"},
    };
    // Each break is shown as a mark, on the entry's one line.
    const QString shown = QStringLiteral(u" Hi\u00B6   -Re: Teacher: no homework today\u00B6 b\u00B6 c");
    const std::vector<BoardEntry> expected = {
        {shown, "M15", "m15"},
        {" Hello", "M14", "m14"},
        {"   -Re: \u4F60", "S32", "r32"},
        {"   -Re: " + shown, "S35", "r35"},
        {"\u4F60\u597D", "M12", "m12"},
        {"   -Re:  Hello", "S30", "r30"},
        {"   -Re: ", "S33", "r33"},
        {"   -Re:  Hi", "S34", "r34"},
    };
    const std::vector<BoardEntry> listed = boardEntries(subjects, replies);
    EXPECT_EQ(listed, expected);

    // Every entry draws one line high in a list, as both windows list them:
    // no higher than one line of the same scripts and the mark.
    QListWidget list;
    list.addItem(QStringLiteral(u"One line \u4F60\u597D\u00B6"));
    const int oneLine = list.visualItemRect(list.item(0)).height();
    for (const BoardEntry& e : listed) {
        EXPECT_FALSE(e.text.contains(u'\n') || e.text.contains(u'\r') || e.text.contains(QChar::LineSeparator)
                     || e.text.contains(QChar::ParagraphSeparator))
            << e.key.toStdString();
        list.addItem(e.text);
        EXPECT_LE(list.visualItemRect(list.item(list.count() - 1)).height(), oneLine) << e.key.toStdString();
    }
}

TEST(ReceivedBoard, RowsArriveWholeWithSemicolonsAndLetterCase)
{
    ReceivedBoard board;
    const QString heading = code::wordItem(u"Hello; World", false) + kNi;
    board.takeSubjects("12\x0e" + heading + "\x0f" + code::wordItem(u"A;b", false) + "\x10\x0e\x0f\x10");
    board.takeReplies("12\x0e\x02Re.:\x0fr;R\x10"
                      "30\x11\x0e\x0f\x10\x11");
    const std::vector<BoardEntry> expected = {{" Hello; World\u4F60", "M12", code::wordItem(u"A;b", false)},
                                              {"   -Re: ", "S30", "r;R"}};
    EXPECT_EQ(board.entries(), expected);

    // An empty board, then a board cut short: only whole rows count.
    board.takeSubjects("");
    board.takeReplies("");
    EXPECT_TRUE(board.entries().empty());
    board.takeSubjects("1\x0eh\x0fm\x10"
                       "2\x0eh2");
    EXPECT_EQ(board.subjects().size(), 1u);
}

} // namespace
