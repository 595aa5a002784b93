// The teacher's " Test" tab on a real X display during a test: a class of
// six has answered the first question, some right and some wrong, and the
// teacher has typed "zhong" into the test word's box. Saved for a person to
// look at.
#include "TestTabSupport.h"

#include "chat/classroom/ui/TestTab.h"
#include "support/WindowShots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace chat::protocol;
using testsupport::control;

namespace {

TEST(TestTabScreenshot, AClassDuringACharactersQuestion)
{
    chattest::TeacherMachine teacher;
    auto& window = *teacher.window;
    ASSERT_TRUE(testtab::fillList(window, testtab::kWords));
    window.room().classroom()->engine().setStepInterval(60 * 60 * 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::unique_ptr<chattest::Client>> students;
    ASSERT_TRUE(testtab::joinAndLogIn(teacher, {"Ann", "Bo", "Cy", "Dai", "Emil", "Fang"}, students));

    auto& tab = *window.testTab();
    control<QPushButton>(tab, "Command9")->click();
    for (std::size_t i = 0; i < students.size(); ++i)
        students[i]->send(build(MessageId::TestsvarChinese, i % 3 ? u"20320:22909:" : u"22823:"));
    ASSERT_TRUE(chattest::waitUntil([&] {
        for (auto& s : students)
            if (!s->received.contains("That was"))
                return false;
        return true;
    }));
    control<QTabWidget>(window, "SSTab1")->setCurrentWidget(control<QWidget>(window, "TestPage"));
    QTest::keyClicks(control<QLineEdit>(tab, "TextBox4"), "zhong");
    QApplication::processEvents();
    testsupport::saveShot(window, "chat_server_test.png");

    // The rows a teacher reads: every student named, the answers shown.
    for (int k = 0; k < 6; ++k) {
        EXPECT_FALSE(control<QLabel>(tab, "LblStudents", std::size_t(k))->text().isEmpty()) << k;
        EXPECT_NE(control<QLabel>(tab, "Correct", std::size_t(k))->isVisible(),
                  control<QLabel>(tab, "Wrong", std::size_t(k))->isVisible())
            << k;
    }
    EXPECT_EQ(control<QLineEdit>(tab, "TxtTestWord")->text(), QString::fromUtf8("你好"));
}

} // namespace
