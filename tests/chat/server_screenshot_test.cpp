// The teacher's window on a real X display with three student windows
// joined, a Chinese exchange and drawings both ways, saved for a person to
// look at, with a check that the window shows what a teacher expects.
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "ServerWindowSupport.h"

#include "widgets/DrawingPad.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;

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
    ASSERT_TRUE(waitUntil([&] { return t.lstUsers->count() == 4; }));

    // Students draw; the teacher draws back to everyone.
    stroke(ann.window->picME, {{20, 30}, {80, 60}, {140, 40}, {200, 120}});
    stroke(bo.window->picME, {{30, 150}, {100, 40}, {170, 150}});
    stroke(cy.window->picME, {{40, 40}, {180, 180}});
    ASSERT_TRUE(waitUntil([&] { return teacher.window->studentLines >= 3 + 2 + 1 + 3; }));
    stroke(t.picME, {{30, 170}, {90, 40}, {150, 170}, {50, 90}, {130, 90}});
    ASSERT_TRUE(waitUntil([&] { return cy.window->otherLines >= 5; }));

    // A Chinese exchange: a student's line, then the teacher's answer.
    chooseFirst(ann.window->TextBox2, "ni");
    chooseFirst(ann.window->TextBox2, "hao");
    const QString annLine = ann.window->TextBox3->text();
    ann.window->Command8->click();
    ASSERT_TRUE(waitUntil([&] { return t.txtChinaChat->toPlainText().contains(annLine); }));
    chooseFirst(t.TextBox2, "xie");
    chooseFirst(t.TextBox2, "xie");
    const QString teacherLine = t.TextBox3->text();
    QTest::keyClick(t.TextBox2, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return bo.window->txtChinaChat->toPlainText().contains(teacherLine); }));
    t.TxtMe->setEditText(QStringLiteral("Welcome, everyone"));
    emit t.TxtMe->lineEdit()->returnPressed();

    const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(shot(&t, t.SSTab1, 0).save(shots + "/chat_server_main.png"));
    EXPECT_TRUE(shot(&t, t.SSTab1, 1).save(shots + "/chat_server_calligraphy.png"));
    EXPECT_TRUE(shot(&t, t.SSTab1, 2).save(shots + "/chat_server_chinese.png"));
    EXPECT_TRUE(shot(&t, t.SSTab1, 6).save(shots + "/chat_server_multi.png"));
    EXPECT_TRUE(shot(&t, t.SSTab1, 7).save(shots + "/chat_server_settings.png"));

    EXPECT_TRUE(t.txtChinaChat->toPlainText().contains("Ann :" + annLine));
    EXPECT_TRUE(t.txtChinaChat->toPlainText().contains("Teacher:" + teacherLine));
    EXPECT_EQ(t.LblStudent[2]->text(), "Cy");
    EXPECT_EQ(t.lstUsers->item(3)->text(), "Cy");
    EXPECT_TRUE(teacher.dialogs.boxes.isEmpty());
}

} // namespace
