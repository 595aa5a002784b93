// The teacher's window on a real X display with three student windows
// joined, a Chinese exchange and drawings both ways, saved for a person to
// look at, with a check that the window shows what a teacher expects.
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "ServerWindowSupport.h"

#include "platform/ui/KeyLocks.h"
#include "support/WindowShots.h"
#include "widgets/ColorApply.h"
#include "widgets/DrawingPad.h"

#include <QClipboard>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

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

// The colour most pixels of an image have, of those `counts` lets in.
QColor mostCommon(const QImage& image, const std::function<bool(int x, int y)>& counts)
{
    QHash<QRgb, int> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (counts(x, y))
                ++seen[image.pixel(x, y)];
    const auto most = std::max_element(seen.cbegin(), seen.cend());
    return most == seen.cend() ? QColor() : QColor::fromRgb(most.key());
}

// Brings the tab holding the pane to the front.
void showPane(QWidget& window, QWidget* pane)
{
    auto* tabs = control<QTabWidget>(window, "SSTab1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(pane))
            tabs->setCurrentIndex(i);
    QApplication::processEvents();
}

// Two lines of a chat pane of either window selected, as a drag over them
// selects them, with the window's colours as they load: the selection stands
// out from the pane's background, its text reads on it, and it copies.
TEST(ServerScreenshot, ASelectionInEveryChatPaneStandsOut)
{
    TeacherMachine teacher;
    StudentMachine ann{teacher.port()};
    ann.window->onLoad();
    const struct {
        const char* pane;
        QString lines;
    } panes[] = {
        {"txtChat", QStringLiteral("Ann - Hello from Ann\nTeacher :Welcome, everyone\nAnn - Thank you")},
        {"txtChinaChat", QStringLiteral("Ann :\u4F60\u597D\nTeacher:\u8C22\u8C22\nAnn :\u518D\u89C1")},
        {"Txtpinyin",
         QStringLiteral("Ann :ni\u030C hao\u030C\nTeacher :xie\u0300 xie\u0300\nAnn :zai\u0300 jian\u0300")},
        {"TextBox7", QStringLiteral("Ann: \u4F60 ni hello\nTeacher: \u597D hao good\nAnn: \u8C22 xie thanks")},
    };
    QImage picture(1200, 8 * 130, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter paint(&picture);
    int row = 0;
    for (QWidget* window : {static_cast<QWidget*>(teacher.window.get()), static_cast<QWidget*>(ann.window.get())}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const auto& p : panes) {
            const std::string what = window->objectName().toStdString() + " " + p.pane;
            auto* pane = control<QAbstractScrollArea>(*window, p.pane);
            auto* plain = qobject_cast<QPlainTextEdit*>(pane);
            auto* rich = qobject_cast<QTextEdit*>(pane);
            ASSERT_TRUE(plain || rich) << what;
            plain ? plain->setPlainText(p.lines) : rich->setPlainText(p.lines);
            showPane(*window, pane);
            const QImage before = pane->viewport()->grab().toImage();

            QTextCursor two(plain ? plain->document() : rich->document());
            two.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            two.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            plain ? plain->setTextCursor(two) : rich->setTextCursor(two);
            QApplication::processEvents();
            const QImage after = pane->viewport()->grab().toImage();
            paint.drawImage(QPoint(0, row++ * 130), after, QRect(0, 0, 1200, 125));

            // The pane's background is what most of it shows; the selection's
            // is what most of what changed shows.
            const QColor back = mostCommon(before, [](int, int) { return true; });
            int changed = 0;
            const QColor selection = mostCommon(after, [&](int x, int y) {
                const bool differs = after.pixel(x, y) != before.pixel(x, y);
                changed += differs;
                return differs;
            });
            EXPECT_GT(changed, 400) << what;
            ASSERT_TRUE(selection.isValid()) << what;
            EXPECT_GE(widgets::contrastRatio(selection, back), widgets::kSelectionContrast)
                << what << " " << selection.name().toStdString() << " on " << back.name().toStdString();
            EXPECT_GE(
                widgets::contrastRatio(pane->palette().color(QPalette::Inactive, QPalette::HighlightedText), selection),
                widgets::kReadableContrast)
                << what;
            plain ? plain->copy() : rich->copy();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), p.lines.section(u'\n', 0, 1)) << what;
        }
    }
    paint.end();
    testsupport::savePicture(picture, "chat_selection.png");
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
