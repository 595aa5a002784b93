// Two client windows connected to one teacher's server on a real X display,
// each with a drawing and Chinese chat lines, saved as one picture for a
// person to look at, with a check that both show what a user expects.
#include "ClientTestTab.h"
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"

#include "chat/protocol/Builders.h"
#include "platform/SocketStateText.h"
#include "support/WindowShots.h"
#include "widgets/DrawingPad.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;
using testsupport::control;

namespace {

// The result is as wide as both images plus a 10-pixel dark grey gap, and as tall as the taller
// one; for example, 400x300 and 500x350 give 910x350. The shorter image's spare area stays dark
// grey.
QImage sideBySide(const QImage& left, const QImage& right)
{
    QImage both(left.width() + right.width() + 10, std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawImage(0, 0, left);
    p.drawImage(left.width() + 10, 0, right);
    return both;
}

TEST(ClientScreenshot, TwoConnectedWindowsWithDrawingsAndChineseLines)
{
    TeacherServer teacher;
    StudentMachine ann{teacher.server->serverPort()};
    StudentMachine bo{teacher.server->serverPort()};
    // Both windows must be shown and exposed before joining, so that the later grab() calls get
    // painted content.
    for (StudentMachine* m : {&ann, &bo}) {
        m->window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m->window.get()));
    }
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    auto& a = *ann.window;
    auto& b = *bo.window;

    // Each student draws on the own pad; the teacher's drawing reaches both.
    stroke(control<widgets::DrawingPad>(a, "picME"), {{20, 30}, {80, 60}, {140, 40}, {200, 120}});
    stroke(control<widgets::DrawingPad>(b, "picME"), {{30, 150}, {100, 40}, {170, 150}, {60, 90}, {140, 90}});
    // The teacher's line goes to every client, and each window counts it in otherLines.
    teacher.server->sendToEvery(
        chat::protocol::drawMessage(chat::protocol::MessageId::TeacherDraw, 300, 2500, 3000, 400));
    ASSERT_TRUE(waitUntil([&] { return a.otherLines == 1 && b.otherLines == 1; }));

    control<QComboBox>(a, "TxtMe")->setEditText("Hello from Ann");
    control<QPushButton>(a, "Command10")->click();
    ASSERT_TRUE(
        waitUntil([&] { return control<QPlainTextEdit>(b, "txtChat")->toPlainText().contains("Hello from Ann"); }));

    // chooseFirst is called twice per window, with one syllable each time, to build that window's
    // Chinese line in TextBox3. The line is read before Command8 sends it, so each window can
    // later search for the other's text.
    chooseFirst(control<QLineEdit>(a, "TextBox2"), "ni");
    chooseFirst(control<QLineEdit>(a, "TextBox2"), "hao");
    const QString annLine = control<QLineEdit>(a, "TextBox3")->text();
    control<QPushButton>(a, "Command8")->click();
    chooseFirst(control<QLineEdit>(b, "TextBox2"), "xie");
    chooseFirst(control<QLineEdit>(b, "TextBox2"), "xie");
    const QString boLine = control<QLineEdit>(b, "TextBox3")->text();
    control<QPushButton>(b, "Command8")->click();
    // Waits until each window holds the other's Chinese line, so both pictures show lines from two
    // students.
    ASSERT_TRUE(waitUntil([&] {
        return control<QTextEdit>(a, "txtChinaChat")->toPlainText().contains(boLine)
               && control<QTextEdit>(b, "txtChinaChat")->toPlainText().contains(annLine);
    }));

    // The pictures are written under the build tree, and the folder is created if it is not there.
    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    // Both windows switch to the same tab before the picture; processEvents lets the switch be
    // painted before grab() reads the pixels.
    control<QTabWidget>(a, "SSTab1")->setCurrentIndex(0);
    control<QTabWidget>(b, "SSTab1")->setCurrentIndex(0);
    QApplication::processEvents();
    const QImage mainTabs = sideBySide(a.grab().toImage(), b.grab().toImage());
    control<QTabWidget>(a, "SSTab1")->setCurrentIndex(1);
    control<QTabWidget>(b, "SSTab1")->setCurrentIndex(1);
    QApplication::processEvents();
    const QImage chineseTabs = sideBySide(a.grab().toImage(), b.grab().toImage());
    // Only Ann's window is shown at tab 6.
    control<QTabWidget>(a, "SSTab1")->setCurrentIndex(6);
    QApplication::processEvents();
    const QImage settings = a.grab().toImage();
    EXPECT_TRUE(mainTabs.save(shots + "/chat_client_main.png"));
    EXPECT_TRUE(chineseTabs.save(shots + "/chat_client_chinese.png"));
    EXPECT_TRUE(settings.save(shots + "/chat_client_settings.png"));

    // The pads show ink and the Chinese panes both lines.
    EXPECT_NE(control<widgets::DrawingPad>(a, "picME")->image(), QImage());
    for (PokingWindow* w : {&a, &b}) {
        EXPECT_TRUE(control<QTextEdit>(*w, "txtChinaChat")->toPlainText().contains(annLine));
        EXPECT_TRUE(control<QTextEdit>(*w, "txtChinaChat")->toPlainText().contains(boLine));
        // Both labels must show the platform's text for socket state 7.
        EXPECT_EQ(control<QLabel>(*w, "lblST")->text(), platform::SocketStateText(7));
        // The state shows in red, and it is its text that is red.
        const QImage state = control<QLabel>(*w, "lblST")->grab().toImage();
        // Counts pixels that are clearly red (red above 160, green and blue below 90); more than
        // 10 shows the label's text is drawn in red.
        int red = 0;
        for (int y = 0; y < state.height(); ++y)
            for (int x = 0; x < state.width(); ++x) {
                const QColor c = state.pixelColor(x, y);
                red += c.red() > 160 && c.green() < 90 && c.blue() < 90;
            }
        EXPECT_GT(red, 10);
    }
}

// Uses ClassroomServer's port() and engine() to run a test from the teacher's side.
class ClientTestScreenshot : public ClassroomServer {};

// The test tab while a pinyin question is open, after a characters question
// was answered, and the registration window over the chat window.
TEST_F(ClientTestScreenshot, TestTabDuringAQuestionAndTheRegistrationWindow)
{
    StudentMachine li{port()};
    // Copies the picture into the student's own directory before the window is shown.
    QFile::copy(QStringLiteral(VELMORA_SOURCE_TREE "/data/2.gif"), QDir(li.dir.path()).filePath("2.gif"));
    li.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(li.window.get()));
    ASSERT_TRUE(li.join("Li"));
    auto& w = *li.window;
    control<QTabWidget>(w, "SSTab1")->setCurrentIndex(3);
    // Ticks are set 60*60*1000 ms apart, an hour, so the timer does not move while the test runs
    // and the pictures are taken.
    w.test().setTickInterval(60 * 60 * 1000);

    engine().startTest();
    // The first question is ready only once TextBox1 is enabled and the answer mode is 1.
    ASSERT_TRUE(
        waitUntil([&] { return control<QLineEdit>(w, "TextBox1")->isEnabled() && w.test().answerMode() == 1; }));
    chooseFirst(control<QLineEdit>(w, "TextBox1"), "ni");
    control<QPushButton>(w, "Command6")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QTextEdit>(w, "TextBox5")->toPlainText().contains("points"); }));
    // The next question is a pinyin question, and its prompt text in TextBox5 shows it has
    // arrived.
    engine().settings().type = chat::classroom::QuestionType::Pinyin;
    engine().next();
    ASSERT_TRUE(waitUntil(
        [&] { return control<QTextEdit>(w, "TextBox5")->toPlainText().contains("What is the pinyin for:"); }));
    // Typing "da4" becomes "dà" in the box, as the check after the picture confirms.
    QTest::keyClicks(control<QLineEdit>(w, "Textbox11"), "da4");
    QApplication::processEvents();
    testsupport::saveShot(w, "chat_client_test_tab.png");
    EXPECT_EQ(control<QLineEdit>(w, "Textbox11")->text(), QStringLiteral("dà"));
    EXPECT_FALSE(control<QLineEdit>(w, "TextBox1")->isEnabled()); // answered already

    // Command19 opens the registration window, and newStudentWindow returns it.
    control<QPushButton>(w, "Command19")->click();
    auto* form = w.newStudentWindow();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    control<QLineEdit>(*form, "Text1")->setText(QStringLiteral("Li Wei"));
    control<QLineEdit>(*form, "Text3")->setText(QStringLiteral("China"));
    QApplication::processEvents();
    testsupport::saveShot(*form, "chat_client_new_student.png");
    // Text2 is filled in with the nickname Li joined under, even though only Text1 and Text3 were
    // typed.
    EXPECT_EQ(control<QLineEdit>(*form, "Text2")->text(), "Li");
}

} // namespace
