// The message board on a real X display: a student's board with Chinese,
// pinyin and English posts and the teacher's board, saved for a person to
// look at, with a check that both list what a user expects.
#include "BoardTestSupport.h"
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "ServerWindowSupport.h"

#include "chat/classroom/BoardService.h"
#include "chat/client/BoardWait.h"
#include "chat/protocol/Limits.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;
using testsupport::control;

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
void post(QWidget& window, std::initializer_list<const char*> heading, const char* pinyin, const QString& word,
          std::initializer_list<const char*> message)
{
    for (const char* syllable : heading)
        chooseFirst(control<QLineEdit>(window, "txtHeadingChinese"), syllable);
    auto* pinyinBox = control<QLineEdit>(window, "TxtHeadingPinyin");
    QTest::keyClicks(pinyinBox, pinyin);
    QTest::keyClick(pinyinBox, Qt::Key_Return);
    auto* english = control<QLineEdit>(window, "TxtHeadingText");
    QTest::keyClicks(english, word);
    QTest::keyClick(english, Qt::Key_Return);
    for (const char* syllable : message)
        chooseFirst(control<QLineEdit>(window, "TxtChineseMessage"), syllable);
    auto* subject = control<QPushButton>(window, "CmdSubject");
    (subject->isEnabled() ? subject : control<QPushButton>(window, "CmdReply"))->click();
}

TEST(BoardScreenshot, AStudentsBoardWithChinesePostsAndTheTeachersBoard)
{
    TeacherMachine teacher;
    auto& t = *teacher.window;
    QObject::connect(t.room().boardService(), &chat::classroom::BoardService::boardChanged, &Probe::instance(),
                     &Probe::poke);
    // Ann refreshes sooner after joining than a person writes a post; the
    // pace of board requests is tried on its own.
    t.room().boardService()->setBoardInterval(50);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    StudentMachine ann{teacher.port()}, bo{teacher.port()};
    ann.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ann.window.get()));
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    QWidget& a = *ann.window;
    QWidget& b = *bo.window;
    const auto lines = [](const QWidget& window) { return control<QListWidget>(window, "Lista")->count(); };

    control<QPushButton>(t, "NewMsg")->click();
    post(t, {"ni", "hao"}, "ni3", "Welcome", {"xue", "xi"});
    control<QPushButton>(b, "NewMsg")->click();
    post(b, {"zhong", "wen"}, "ma1", "Question", {"wen", "ti"});
    ASSERT_TRUE(waitUntil([&] { return lines(t) == 2; }));
    control<QPushButton>(a, "Command7")->click(); // "Refresh Message Board"
    ASSERT_TRUE(waitUntil([&] { return lines(a) == 2; }));
    ASSERT_TRUE(choose(a, "Welcome"));
    control<QPushButton>(a, "Replymsg")->click();
    post(a, {"xie", "xie"}, "hao3", "Thanks", {"hao"});
    ASSERT_TRUE(waitUntil([&] { return lines(t) == 3; }));
    control<QPushButton>(a, "Command7")->click(); // "Refresh Message Board"
    ASSERT_TRUE(waitUntil([&] { return lines(a) == 3; }));
    ASSERT_TRUE(choose(a, "Welcome"));
    ASSERT_TRUE(choose(t, "Thanks"));

    // A post being written on the student's compose page.
    control<QPushButton>(a, "NewMsg")->click();
    chooseFirst(control<QLineEdit>(a, "txtHeadingChinese"), "lao");
    chooseFirst(control<QLineEdit>(a, "txtHeadingChinese"), "shi");
    QTest::keyClicks(control<QLineEdit>(a, "TxtHeadingPinyin"), "hao3");
    QTest::keyClick(control<QLineEdit>(a, "TxtHeadingPinyin"), Qt::Key_Return);
    chooseFirst(control<QLineEdit>(a, "TxtChineseMessage"), "ming");
    QTest::keyClicks(control<QLineEdit>(a, "TxtChineseMessage"), "tian");
    ASSERT_TRUE(choose(a, "Welcome"));

    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    auto* studentTabs = control<QTabWidget>(a, "SSTab1");
    auto* studentBoard = control<QTabWidget>(a, "MsgTab");
    EXPECT_TRUE(shot(&a, studentTabs, 5, studentBoard, 0).save(shots + "/board_client_list.png"));
    EXPECT_TRUE(shot(&a, studentTabs, 5, studentBoard, 1).save(shots + "/board_client_compose.png"));
    auto* teacherTabs = control<QTabWidget>(t, "SSTab1");
    auto* teacherBoard = control<QTabWidget>(t, "MsgTab");
    EXPECT_TRUE(shot(&t, teacherTabs, teacherTabs->indexOf(teacherBoard->parentWidget()), teacherBoard, 0)
                    .save(shots + "/board_teacher_list.png"));

    // A Refresh the server holds back: the sign beside the buttons, the
    // list and the chosen message as they were.
    t.room().boardService()->setBoardInterval(60 * 1000);
    control<QPushButton>(a, "Command7")->click();
    EXPECT_TRUE(boardSign(a).startsWith("Your board is on its way")) << boardSign(a).toStdString();
    // The longest time the sign gives, after a board of two messages at
    // their bound, reads whole beside the buttons: its time is never cut.
    chat::client::BoardWait longest([] { return qint64{0}; });
    longest.opened();
    longest.subjectsCame(chat::protocol::kMaxBoardMessageBytes);
    longest.repliesCame(chat::protocol::kMaxBoardMessageBytes);
    longest.requested(false);
    ann.window->showBoardWait(longest.text());
    const auto* sign = control<QLabel>(a, "lblBoardWait");
    EXPECT_TRUE(sign->text().endsWith(" seconds.")) << sign->text().toStdString();
    EXPECT_LE(sign->fontMetrics().horizontalAdvance(sign->text()), sign->contentsRect().width())
        << sign->text().toStdString();
    EXPECT_TRUE(shot(&a, studentTabs, 5, studentBoard, 0).save(shots + "/board_client_waiting.png"));

    const QStringList listed = boardLines(a);
    EXPECT_EQ(listed, boardLines(t));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].endsWith(" ma\u0304 Question"));
    EXPECT_TRUE(listed[2].startsWith("   -Re: ") && listed[2].endsWith(" hao\u0306 Thanks"));
    EXPECT_EQ(control<QTextEdit>(a, "TxtMsg")->toPlainText().size(), 2);
    EXPECT_FALSE(control<QLabel>(a, "headingLabel")->text().isEmpty());
}

} // namespace
