// The message board on the teacher's window and on the students' windows
// over loopback: posting and replying from all three at once, the compose
// keys of both windows, a post that cannot go out, a full board
// and posts that outlive the server window.
#include "BoardTestSupport.h"
#include "ClientWindowSupport.h"
#include "ServerWindowSupport.h"

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/common/ui/BoardTab.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Limits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <array>

using namespace chattest;
using chat::classroom::BoardService;
using chat::classroom::BoardStore;
using chat::common::BoardTab;
using testsupport::control;
namespace code = chat::protocol::code;

namespace {

constexpr qint64 kQuickRefreshMs = 50;

// The teacher's window, woken up whenever a post is stored.
struct BoardTeacher : TeacherMachine {
    explicit BoardTeacher(const QString& folder = {}) : TeacherMachine(0, folder)
    {
        if (BoardService* service = window->room().boardService()) {
            QObject::connect(service, &BoardService::boardChanged, &Probe::instance(), &Probe::poke);
            // These students refresh within a second of joining, sooner than
            // a person writes a post; the pace of board requests is tried
            // on its own.
            service->setBoardInterval(kQuickRefreshMs);
        }
    }
    QWidget& board() { return *window; }
    const BoardStore& store() { return window->room().boardService()->store(); }
};

// The board of each window, with the window's dialogs.
struct Side {
    const char* name;
    QWidget* window;
    BoardTab* board;
    testsupport::RecordingDialogs* dialogs;
    bool enterMovesFocus; // Enter in the heading's English box moves on
};
// The teacher's board and a student's that has not connected, side by side.
struct BothBoards {
    BothBoards()
    {
        ann.window->onLoad(); // the student's board is made as its window loads
        sides = {Side{"teacher", teacher.window.get(), teacher.window->board(), &teacher.dialogs, false},
                 Side{"student", ann.window.get(), ann.window->board(), &ann.dialogs, true}};
    }
    BoardTeacher teacher;
    StudentMachine ann{teacher.port()};
    std::array<Side, 2> sides{};
};

TEST(BoardWindows, TwoStudentsAndTheTeacherPostAndReplyAtTheSameTime)
{
    BoardTeacher teacher;
    QWidget& t = teacher.board();
    control<QPushButton>(t, "NewMsg")->click();
    writeAndPost(t, "Welcome", "ni");
    ASSERT_EQ(boardLines(t).size(), 1);
    EXPECT_TRUE(boardLines(t)[0].startsWith(" Welcome"));

    StudentMachine ann{teacher.port()}, bo{teacher.port()};
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    QWidget& a = *ann.window;
    QWidget& b = *bo.window;
    // Joining asks for the board.
    ASSERT_TRUE(waitUntil([&] { return boardLines(a).size() == 1 && boardLines(b).size() == 1; }));

    // Everyone writes a subject and a reply to "Welcome" before any of it
    // has reached the server; "New" and "Reply" bring the writing page
    // forward from the list on every window.
    const auto fromTheList = [](QWidget& board, const char* button) {
        auto* pages = control<QTabWidget>(board, "MsgTab");
        pages->setCurrentIndex(0);
        control<QPushButton>(board, button)->click();
        return pages->currentWidget()->isAncestorOf(control<QPushButton>(board, "CmdSubject"));
    };
    for (QWidget* board : {&a, &b, &t}) {
        const QString who = board == &a ? "Ann" : board == &b ? "Bo" : "Teacher";
        SCOPED_TRACE(who.toStdString());
        EXPECT_TRUE(fromTheList(*board, "NewMsg"));
        writeAndPost(*board, who + "Subject", "hao");
        ASSERT_TRUE(choose(*board, "Welcome"));
        EXPECT_TRUE(fromTheList(*board, "Replymsg"));
        writeAndPost(*board, who + "Reply", "xie");
    }
    ASSERT_TRUE(
        waitUntil([&] { return teacher.store().subjects().size() == 4 && teacher.store().replies().size() == 3; }));

    for (QWidget* board : {&a, &b})
        control<QPushButton>(board, "Command7")->click(); // "Refresh Message Board"
    ASSERT_TRUE(waitUntil([&] { return boardLines(a).size() == 7 && boardLines(b).size() == 7; }));
    const QStringList onTeacher = boardLines(t);
    EXPECT_EQ(boardLines(a), onTeacher);
    EXPECT_EQ(boardLines(b), onTeacher);
    for (const QString who : {"Ann", "Bo", "Teacher"}) {
        EXPECT_EQ(onTeacher.filter(who + "Subject").size(), 1) << who.toStdString();
        EXPECT_EQ(onTeacher.filter("   -Re:  " + who + "Reply").size(), 1) << who.toStdString();
    }
    // The replies follow "Welcome", the oldest subject, at the end of the list.
    EXPECT_TRUE(onTeacher[3].startsWith(" Welcome"));

    // Choosing a reply shows its own message, not its subject's.
    ASSERT_TRUE(choose(a, "AnnReply"));
    ASSERT_TRUE(choose(t, "AnnReply"));
    const auto message = [](const QWidget& window) { return control<QTextEdit>(window, "TxtMsg")->toPlainText(); };
    EXPECT_EQ(message(a).size(), 1);
    EXPECT_EQ(message(a), message(t));
    ASSERT_TRUE(choose(t, "Welcome"));
    EXPECT_NE(message(a), message(t));
}

// Both windows' compose boxes follow the same keys, but Enter in the
// student's heading English box moves on to the message's Chinese box.
TEST(BoardWindows, TheComposeBoxesOfBothWindowsKeepDisplayAndCodeInStep)
{
    BothBoards both;
    for (const Side& side : both.sides) {
        QWidget& w = *side.window;
        BoardTab& b = *side.board;
        const auto box = [&w](const char* name) { return control<QLineEdit>(w, name); };
        const auto button = [&w](const char* name) { return control<QPushButton>(w, name); };
        auto* message = control<QPlainTextEdit>(w, "TxtMessage");
        side.window->show();
        side.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(side.window)) << side.name;

        // Nothing can be posted before "New" or "Reply"; a reply needs a subject.
        EXPECT_FALSE(button("CmdSubject")->isEnabled() || button("CmdReply")->isEnabled()) << side.name;
        button("Replymsg")->click();
        ASSERT_EQ(side.dialogs->boxes.size(), 1) << side.name;
        EXPECT_EQ(side.dialogs->boxes[0].text, "Choose a subject in the list to reply to.");

        button("NewMsg")->click();
        QTest::keyClicks(box("txtHeadingChinese"), "ni");
        EXPECT_FALSE(control<QLabel>(w, "headingLabel")->text().isEmpty()) << side.name;
        QTest::keyClick(box("txtHeadingChinese"), Qt::Key_1);
        const QString ni = box("TxtHeading")->text();
        ASSERT_EQ(ni.size(), 1) << side.name;
        QTest::keyClicks(box("TxtHeadingPinyin"), "ma3");
        EXPECT_EQ(box("TxtHeadingPinyin")->text(), "ma\u0306") << side.name;
        QTest::keyClick(box("TxtHeadingPinyin"), Qt::Key_Return);
        box("TxtHeadingText")->setFocus();
        QTest::keyClicks(box("TxtHeadingText"), "Hi");
        QTest::keyClick(box("TxtHeadingText"), Qt::Key_Return);
        EXPECT_EQ(box("TxtHeading")->text(), ni + " ma\u0306 Hi") << side.name;
        EXPECT_EQ(b.compose().heading.code(), code::codeItem(ni[0].unicode()) + code::letterItem(u' ')
                                                  + code::letterItem(u'm') + code::letterItem(u'a')
                                                  + code::toneItem(u'3') + code::wordItem(u"Hi", false))
            << side.name;
        EXPECT_EQ(box("TxtChineseMessage")->hasFocus(), side.enterMovesFocus) << side.name;

        // Backspace in the empty Chinese box takes the whole last item; in
        // an empty pinyin box nothing.
        QTest::keyClick(box("txtHeadingChinese"), Qt::Key_Backspace);
        QTest::keyClick(box("TxtHeadingPinyin"), Qt::Key_Backspace);
        EXPECT_EQ(box("TxtHeading")->text(), ni + " ma\u0306") << side.name;
        EXPECT_FALSE(b.compose().heading.code().contains(u'\x02')) << side.name;

        // A heading and a message enable "New Subject" only.
        EXPECT_FALSE(button("CmdSubject")->isEnabled()) << side.name;
        QTest::keyClicks(box("TxtMsgEng"), "text");
        QTest::keyClick(box("TxtMsgEng"), Qt::Key_Return);
        EXPECT_EQ(message->toPlainText(), " text") << side.name;
        EXPECT_TRUE(button("CmdSubject")->isEnabled()) << side.name;
        EXPECT_FALSE(button("CmdReply")->isEnabled()) << side.name;
        EXPECT_TRUE(box("TxtHeading")->isReadOnly() && message->isReadOnly()) << side.name;

        // "New" again starts over: boxes and code together.
        button("NewMsg")->click();
        EXPECT_EQ(box("TxtHeading")->text() + message->toPlainText(), "") << side.name;
        EXPECT_EQ(b.compose().heading.code() + b.compose().message.code(), "") << side.name;
        side.window->hide();
    }
}

// A message at its cap takes nothing more, and the writer is told in a
// message box: a chosen candidate leaves the letters and the candidate line
// as they were, a typed pinyin letter stays out of the box.
TEST(BoardWindows, AChoiceAtTheCapIsRefusedAndTheWriterTold)
{
    BothBoards both;
    for (const Side& side : both.sides) {
        SCOPED_TRACE(side.name);
        QWidget& w = *side.window;
        const auto box = [&w](const char* name) { return control<QLineEdit>(w, name); };
        auto* message = control<QPlainTextEdit>(w, "TxtMessage");
        auto* line = control<QLabel>(w, "headingLabel");
        control<QPushButton>(w, "NewMsg")->click();
        // A long English text pasted and entered fills the message to its cap.
        box("TxtMsgEng")->setText(QString(chat::common::BoardDraft::kMaxCharacters - 1, u'x'));
        QTest::keyClick(box("TxtMsgEng"), Qt::Key_Return);
        const QString full = message->toPlainText();
        ASSERT_EQ(full.size(), chat::common::BoardDraft::kMaxCharacters);

        QTest::keyClicks(box("TxtChineseMessage"), "ni");
        const QString candidates = line->text();
        ASSERT_FALSE(candidates.isEmpty());
        QTest::keyClick(box("TxtChineseMessage"), Qt::Key_1);
        EXPECT_EQ(box("TxtChineseMessage")->text(), "ni");
        EXPECT_EQ(line->text(), candidates);
        EXPECT_EQ(message->toPlainText(), full);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !side.dialogs->boxes.isEmpty(); }));
        EXPECT_EQ(side.dialogs->boxes.value(0).text, chat::common::BoardDraft::fullText(false));

        QTest::keyClicks(box("TxtMsgPinyin"), "a");
        EXPECT_EQ(box("TxtMsgPinyin")->text(), "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return side.dialogs->boxes.size() == 2; }));
        EXPECT_EQ(side.dialogs->boxes.value(1).text, chat::common::BoardDraft::fullText(false));
        // What is sent reads as the box shows it.
        EXPECT_EQ(chat::protocol::tecken(side.board->compose().message.code()), full);
    }
}

TEST(BoardWindows, APostThatCannotGoOutIsKeptAndTheStudentTold)
{
    BoardTeacher teacher;
    StudentMachine ann{teacher.port()};
    ann.window->onLoad(); // never connected
    QWidget& b = *ann.window;
    control<QPushButton>(b, "NewMsg")->click();
    writeAndPost(b, "Lost", "ni");
    ASSERT_EQ(ann.dialogs.boxes.size(), 1);
    EXPECT_TRUE(ann.dialogs.boxes[0].text.contains("not sent"));
    EXPECT_EQ(control<QLineEdit>(b, "TxtHeading")->text(), " Lost");
    EXPECT_TRUE(control<QPushButton>(b, "CmdSubject")->isEnabled());

    // Once connected, the same post goes out.
    ASSERT_TRUE(ann.join("Ann"));
    control<QPushButton>(b, "CmdSubject")->click();
    ASSERT_TRUE(waitUntil([&] { return teacher.store().subjects().size() == 1; }));
    EXPECT_EQ(boardLines(teacher.board()).value(0), " Lost");
    EXPECT_EQ(control<QLineEdit>(b, "TxtHeading")->text(), "");
}

// A student posts as often as the server takes in a minute; the next post
// is refused before it is sent: its draft stays in the boxes, a message box
// on the board says why, and no refusal comes back as a chat line.
TEST(BoardWindows, APostPastTheRateKeepsItsDraftAndTheStudentIsTold)
{
    BoardTeacher teacher;
    StudentMachine ann{teacher.port()};
    ASSERT_TRUE(ann.join("Ann"));
    QWidget& b = *ann.window;
    auto* tabs = control<QTabWidget>(b, "SSTab1");
    tabs->setCurrentWidget(control<QTabWidget>(b, "MsgTab")->parentWidget());
    control<QPushButton>(b, "NewMsg")->click();
    for (int i = 0; i < chat::protocol::kMaxBoardPostsPerMinute; ++i) {
        writeAndPost(b, QStringLiteral("Post%1").arg(i), "ni");
        ASSERT_TRUE(waitUntil([&] { return teacher.store().subjects().size() == std::size_t(i + 1); })) << i;
    }
    ASSERT_TRUE(ann.dialogs.boxes.isEmpty());

    writeAndPost(b, "Seventh", "hao");
    ASSERT_EQ(ann.dialogs.boxes.size(), 1);
    EXPECT_TRUE(ann.dialogs.boxes[0].text.startsWith("At most 6 board posts a minute; wait a little. The post is "
                                                     "kept: press \"New Subject\" again in "))
        << ann.dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(control<QTabWidget>(b, "MsgTab")->currentWidget(), ann.window->board()->composePage());
    EXPECT_EQ(control<QLineEdit>(b, "TxtHeading")->text(), " Seventh");
    EXPECT_EQ(control<QPlainTextEdit>(b, "TxtMessage")->toPlainText().size(), 1);
    EXPECT_TRUE(control<QPushButton>(b, "CmdSubject")->isEnabled());

    // A chat line after it reaches the teacher only once all before it has.
    control<QComboBox>(b, "TxtMe")->setEditText("after");
    control<QPushButton>(b, "Command10")->click();
    ASSERT_TRUE(waitUntil(
        [&] { return control<QPlainTextEdit>(teacher.board(), "txtChat")->toPlainText().contains("Ann :after"); }));
    EXPECT_EQ(teacher.store().subjects().size(), std::size_t(chat::protocol::kMaxBoardPostsPerMinute));
    EXPECT_FALSE(control<QPlainTextEdit>(b, "txtChat")->toPlainText().contains("not stored"));
}

TEST(BoardWindows, AFullBoardReachesAStudentWholeAndStillTakesTheTeachersPost)
{
    constexpr int kPosts = chat::protocol::kMaxBoardRows;
    QTemporaryDir folder;
    {
        auto store = BoardStore::open(QDir(folder.path()).filePath(chat::classroom::boardFile()));
        ASSERT_TRUE(store);
        const QDate day(2024, 5, 17);
        for (int i = 0; i < kPosts / 2; ++i) {
            const auto id =
                store->addSubject(code::wordItem(QStringLiteral("Post%1;").arg(i), false) + code::codeItem(u'\u4F60'),
                                  code::wordItem(u"Body", false), day);
            ASSERT_TRUE(id);
            ASSERT_TRUE(store->addReply(*id, "\x02Re.:" + code::wordItem(QString::number(i), false), "r", day));
        }
    }
    BoardTeacher teacher(folder.path());
    ASSERT_EQ(boardLines(teacher.board()).size(), kPosts);
    StudentMachine ann{teacher.port()};
    ASSERT_TRUE(ann.join("Ann"));
    QWidget& a = *ann.window;
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(a, "Lista")->count() > 0; }, 20000));
    // Listed at once, all of it, as the teacher lists it.
    EXPECT_EQ(boardLines(a), boardLines(teacher.board()));
    EXPECT_EQ(boardLines(a).first(), QStringLiteral(" Post%1;\u4F60").arg(kPosts / 2 - 1));
    EXPECT_EQ(boardLines(a).last(), "   -Re:  0");

    // The board is at its bound: the teacher's post is stored all the same,
    // and the oldest subject with its reply leaves the list.
    QWidget& t = teacher.board();
    control<QPushButton>(t, "NewMsg")->click();
    writeAndPost(t, "Kept", "ni");
    EXPECT_TRUE(teacher.dialogs.boxes.isEmpty());
    const QStringList onTeacher = boardLines(t);
    ASSERT_EQ(onTeacher.size(), kPosts - 1);
    EXPECT_TRUE(onTeacher.first().startsWith(" Kept")) << onTeacher.first().toStdString();
    EXPECT_EQ(onTeacher.last(), "   -Re:  1");
    EXPECT_FALSE(onTeacher.contains(QStringLiteral(" Post0;\u4F60")));
    control<QPushButton>(a, "Command7")->click(); // "Refresh Message Board"
    ASSERT_TRUE(waitUntil([&] { return boardLines(a) == onTeacher; }));
}

// "Refresh Message Board" while the server holds the board back: the sign
// says at once that it is on its way, beside the list, while the student
// reads and replies; the board then takes its place. A drop while it waits
// takes the sign down, and a Refresh that sends nothing puts up none.
TEST(BoardWindows, ARefreshHeldBackIsSignedWhileTheStudentReadsAndRepliesUntilTheBoardComes)
{
    BoardTeacher teacher;
    BoardService* service = teacher.window->room().boardService();
    ASSERT_NE(service, nullptr);
    qint64 now = 0; // the server's board pace runs on the test's clock
    service->setClock([&now] { return now; });
    service->setBoardInterval(100);
    QWidget& t = teacher.board();
    control<QPushButton>(t, "NewMsg")->click();
    writeAndPost(t, "Welcome", "ni");

    StudentMachine ann{teacher.port()};
    ASSERT_TRUE(ann.join("Ann"));
    QWidget& a = *ann.window;
    ASSERT_TRUE(waitUntil([&] { return boardLines(a).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return boardSign(a).isEmpty(); }));
    ASSERT_TRUE(choose(a, "Welcome"));
    const QString welcome = control<QTextEdit>(a, "TxtMsg")->toPlainText();
    ASSERT_EQ(welcome.size(), 1);

    // Within the interval of the board she was sent at her join: held back.
    control<QPushButton>(a, "Command7")->click(); // "Refresh Message Board"
    // (Its time, from the board of her join, is tried on its own.)
    EXPECT_TRUE(boardSign(a).startsWith("Your board is on its way")) << boardSign(a).toStdString();
    // Not a row of the list: the list, its chosen row and its message stay.
    EXPECT_EQ(boardLines(a), QStringList{" Welcome"});
    EXPECT_EQ(control<QListWidget>(a, "Lista")->currentRow(), 0);
    EXPECT_EQ(control<QTextEdit>(a, "TxtMsg")->toPlainText(), welcome);

    // Meanwhile the teacher posts, and the student reads and replies.
    control<QPushButton>(t, "NewMsg")->click();
    writeAndPost(t, "Second", "hao");
    ASSERT_TRUE(choose(a, "Welcome"));
    control<QPushButton>(a, "Replymsg")->click();
    EXPECT_EQ(control<QLineEdit>(a, "TxtHeading")->text(), "Re: ");
    writeAndPost(a, "Thanks", "xie");
    ASSERT_TRUE(waitUntil([&] { return teacher.store().replies().size() == 1; }));
    control<QTabWidget>(a, "MsgTab")->setCurrentIndex(0);
    EXPECT_FALSE(boardSign(a).isEmpty());
    EXPECT_EQ(boardLines(a), QStringList{" Welcome"});

    // The interval ends: the board as it is then replaces the list and the sign.
    now += 10000;
    ASSERT_TRUE(waitUntil([&] { return boardLines(a).size() == 3; }));
    EXPECT_EQ(boardLines(a), boardLines(t));
    EXPECT_EQ(boardSign(a), "");

    // Held back again, and the teacher's server drops her meanwhile.
    control<QPushButton>(a, "Command7")->click();
    EXPECT_FALSE(boardSign(a).isEmpty());
    ASSERT_EQ(teacher.window->room().server().studentCount(), 1);
    teacher.window->room().server().close(0);
    ASSERT_TRUE(waitUntil([&] { return control<QPushButton>(a, "cmdConnect")->text() == "Connect"; }));
    EXPECT_EQ(boardSign(a), "");
    EXPECT_EQ(boardLines(a).size(), 3);
    control<QPushButton>(a, "Command7")->click(); // sends nothing
    EXPECT_EQ(boardSign(a), "");
}

TEST(BoardWindows, TheTeachersPostsOutliveTheWindow)
{
    QTemporaryDir folder;
    {
        BoardTeacher teacher(folder.path());
        QWidget& t = teacher.board();
        control<QPushButton>(t, "NewMsg")->click();
        writeAndPost(t, "Kept", "ni");
        ASSERT_TRUE(choose(t, "Kept"));
        control<QPushButton>(t, "Replymsg")->click();
        EXPECT_EQ(control<QLineEdit>(t, "TxtHeading")->text(), "Re: ");
        writeAndPost(t, "Also", "hao");
        ASSERT_EQ(boardLines(t).size(), 2);
    }
    BoardTeacher again(folder.path());
    EXPECT_EQ(boardLines(again.board()), QStringList({" Kept", "   -Re:  Also"}));
}

} // namespace
