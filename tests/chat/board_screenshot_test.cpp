// The message board on a real X display: a student's board with Chinese,
// pinyin and English posts and the teacher's board, saved for a person to
// look at, with a check that both list what a user expects.
#include "BoardTestSupport.h"
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "ServerWindowSupport.h"

#include "chat/classroom/BoardService.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;
using chat::classroom::BoardTab;

namespace {

QImage shot(QWidget* window, QTabWidget* outer, int outerTab, QTabWidget* board, int boardTab)
{
    outer->setCurrentIndex(outerTab);
    board->setCurrentIndex(boardTab);
    QApplication::processEvents();
    return window->grab().toImage();
}

// A post of Chinese characters, a pinyin syllable with its tone and an
// English word in the heading, Chinese in the message.
void post(BoardTab& b, std::initializer_list<const char*> heading, const char* pinyin, const QString& word,
          std::initializer_list<const char*> message)
{
    for (const char* syllable : heading)
        chooseFirst(b.txtHeadingChinese, syllable);
    QTest::keyClicks(b.TxtHeadingPinyin, pinyin);
    QTest::keyClick(b.TxtHeadingPinyin, Qt::Key_Return);
    QTest::keyClicks(b.TxtHeadingText, word);
    QTest::keyClick(b.TxtHeadingText, Qt::Key_Return);
    for (const char* syllable : message)
        chooseFirst(b.TxtChineseMessage, syllable);
    (b.CmdSubject->isEnabled() ? b.CmdSubject : b.CmdReply)->click();
}

TEST(BoardScreenshot, AStudentsBoardWithChinesePostsAndTheTeachersBoard)
{
    TeacherMachine teacher;
    auto& t = *teacher.window;
    QObject::connect(t.boardService(), &chat::classroom::BoardService::boardChanged, &Probe::instance(), &Probe::poke);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    StudentMachine ann{teacher.port()}, bo{teacher.port()};
    ann.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ann.window.get()));
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    BoardTab& tb = *t.board();
    BoardTab& a = *ann.window->board();
    BoardTab& b = *bo.window->board();

    tb.NewMsg->click();
    post(tb, {"ni", "hao"}, "ni3", "Welcome", {"xue", "xi"});
    b.NewMsg->click();
    post(b, {"zhong", "wen"}, "ma1", "Question", {"wen", "ti"});
    ASSERT_TRUE(waitUntil([&] { return tb.Lista->count() == 2; }));
    a.RefreshButton->click();
    ASSERT_TRUE(waitUntil([&] { return a.Lista->count() == 2; }));
    ASSERT_TRUE(choose(a, "Welcome"));
    a.Replymsg->click();
    post(a, {"xie", "xie"}, "hao3", "Thanks", {"hao"});
    ASSERT_TRUE(waitUntil([&] { return tb.Lista->count() == 3; }));
    a.RefreshButton->click();
    ASSERT_TRUE(waitUntil([&] { return a.Lista->count() == 3; }));
    ASSERT_TRUE(choose(a, "Welcome"));
    ASSERT_TRUE(choose(tb, "Thanks"));

    // A post being written on the student's compose page.
    a.NewMsg->click();
    chooseFirst(a.txtHeadingChinese, "lao");
    chooseFirst(a.txtHeadingChinese, "shi");
    QTest::keyClicks(a.TxtHeadingPinyin, "hao3");
    QTest::keyClick(a.TxtHeadingPinyin, Qt::Key_Return);
    chooseFirst(a.TxtChineseMessage, "ming");
    QTest::keyClicks(a.TxtChineseMessage, "tian");
    ASSERT_TRUE(choose(a, "Welcome"));

    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    auto& w = *ann.window;
    EXPECT_TRUE(shot(&w, w.SSTab1, 5, w.MsgTab, 0).save(shots + "/board_client_list.png"));
    EXPECT_TRUE(shot(&w, w.SSTab1, 5, w.MsgTab, 1).save(shots + "/board_client_compose.png"));
    EXPECT_TRUE(shot(&t, t.SSTab1, t.SSTab1->indexOf(t.MsgTab->parentWidget()), t.MsgTab, 0)
                    .save(shots + "/board_teacher_list.png"));

    const QStringList lines = boardLines(a);
    EXPECT_EQ(lines, boardLines(tb));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" ma\u0304 Question"));
    EXPECT_TRUE(lines[2].startsWith("   -Re: ") && lines[2].endsWith(" hao\u0306 Thanks"));
    EXPECT_EQ(a.TxtMsg->toPlainText().size(), 2);
    EXPECT_FALSE(a.headingLabel->text().isEmpty());
}

} // namespace
