// The teacher's window on a real X display with three student windows
// joined, a Chinese exchange and drawings both ways, saved for a person to
// look at, with a check that the window shows what a teacher expects.
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "ServerWindowSupport.h"

#include "platform/ui/KeyLocks.h"
#include "widgets/DrawingPad.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;
using testsupport::control;

namespace {

QImage shot(QWidget* window, QTabWidget* tabs, int tab)
{
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    return window->grab().toImage();
}

TEST(ServerScreenshot, ThreeStudentsAChineseExchangeAndDrawings)
{
    TeacherMachine teacher;
    auto& t = *teacher.window;
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    StudentMachine ann{teacher.port()}, bo{teacher.port()}, cy{teacher.port()};
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    ASSERT_TRUE(cy.join("Cy"));
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(t, "lstUsers")->count() == 4; }));

    // Students draw; the teacher draws back to everyone.
    stroke(control<widgets::DrawingPad>(*ann.window, "picME"), {{20, 30}, {80, 60}, {140, 40}, {200, 120}});
    stroke(control<widgets::DrawingPad>(*bo.window, "picME"), {{30, 150}, {100, 40}, {170, 150}});
    stroke(control<widgets::DrawingPad>(*cy.window, "picME"), {{40, 40}, {180, 180}});
    ASSERT_TRUE(waitUntil([&] { return teacher.window->studentLines >= 3 + 2 + 1 + 3; }));
    stroke(control<widgets::DrawingPad>(t, "picME"), {{30, 170}, {90, 40}, {150, 170}, {50, 90}, {130, 90}});
    ASSERT_TRUE(waitUntil([&] { return cy.window->otherLines >= 5; }));

    // A Chinese exchange: a student's line, then the teacher's answer.
    chooseFirst(control<QLineEdit>(*ann.window, "TextBox2"), "ni");
    chooseFirst(control<QLineEdit>(*ann.window, "TextBox2"), "hao");
    const QString annLine = control<QLineEdit>(*ann.window, "TextBox3")->text();
    control<QPushButton>(*ann.window, "Command8")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QTextEdit>(t, "txtChinaChat")->toPlainText().contains(annLine); }));
    chooseFirst(control<QLineEdit>(t, "TextBox2"), "xie");
    chooseFirst(control<QLineEdit>(t, "TextBox2"), "xie");
    const QString teacherLine = control<QLineEdit>(t, "TextBox3")->text();
    QTest::keyClick(control<QLineEdit>(t, "TextBox2"), Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return control<QTextEdit>(*bo.window, "txtChinaChat")->toPlainText().contains(teacherLine); }));
    control<QComboBox>(t, "TxtMe")->setEditText(QStringLiteral("Welcome, everyone"));
    emit control<QComboBox>(t, "TxtMe")->lineEdit()->returnPressed();

    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(shot(&t, control<QTabWidget>(t, "SSTab1"), 0).save(shots + "/chat_server_main.png"));
    EXPECT_TRUE(shot(&t, control<QTabWidget>(t, "SSTab1"), 1).save(shots + "/chat_server_calligraphy.png"));
    EXPECT_TRUE(shot(&t, control<QTabWidget>(t, "SSTab1"), 2).save(shots + "/chat_server_chinese.png"));
    EXPECT_TRUE(shot(&t, control<QTabWidget>(t, "SSTab1"), 6).save(shots + "/chat_server_multi.png"));
    EXPECT_TRUE(shot(&t, control<QTabWidget>(t, "SSTab1"), 7).save(shots + "/chat_server_settings.png"));

    EXPECT_TRUE(control<QTextEdit>(t, "txtChinaChat")->toPlainText().contains("Ann :" + annLine));
    EXPECT_TRUE(control<QTextEdit>(t, "txtChinaChat")->toPlainText().contains("Teacher:" + teacherLine));
    EXPECT_EQ(control<QLabel>(t, "LblStudent", 2)->text(), "Cy");
    EXPECT_EQ(control<QListWidget>(t, "lstUsers")->item(3)->text(), "Cy");
    EXPECT_TRUE(teacher.dialogs.boxes.isEmpty());
}

} // namespace

namespace {

// On a real X display the lock keys are read from the server's indicators
// by name: both are known, and the panels name them.
TEST(ServerScreenshot, TheLockKeysAreReadFromTheXServersIndicators)
{
    platform::X11KeyLocks x11;
    ASSERT_TRUE(x11.read().has_value());
    TeacherMachine t;
    t.context.keyLocks = &x11;
    auto& w = *t.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(control<QLineEdit>(w, "txtNick"), Qt::Key_A);
    EXPECT_EQ(control<QLabel>(w, "Panel1")->text(), "CAPS");
    EXPECT_EQ(control<QLabel>(w, "Panel2")->text(), "NUM");
}

} // namespace
