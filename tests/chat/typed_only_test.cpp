// The append-only compose boxes of both chat windows, the board's included,
// on a real X server: text reaches them only as typed keys. A paste by key,
// a middle-click paste of the selection, a drop and an input-method commit
// change nothing, and what the writer's pane or display shows is what a
// raw student decodes from what was sent.
#include "ClientWindowSupport.h"
#include "ComposeSupport.h"
#include "ServerWindowSupport.h"

#include "chat/common/ui/BoardTab.h"
#include "chat/protocol/ChatLine.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace chattest;
using testsupport::control;

namespace {

const QString kOutside = QStringLiteral("hello");

// Every way text can reach a line edit other than typing it.
struct Way {
    const char* name;
    std::function<void(QLineEdit*)> enter;
};

void dropOnto(QLineEdit* box)
{
    QMimeData mime;
    mime.setText(kOutside);
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

const Way kWays[] = {
    {"Ctrl+V", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"middle click", [](QLineEdit* b) { QTest::mouseClick(b, Qt::MiddleButton, {}, b->rect().center()); }},
    {"drag and drop", dropOnto},
    {"input-method commit",
     [](QLineEdit* b) {
         QInputMethodEvent commit;
         commit.setCommitString(kOutside);
         QApplication::sendEvent(b, &commit);
     }},
};

// Types letters into an append-only box, then tries every other way in:
// the box keeps only what was typed.
void typeThenTryEveryWay(QLineEdit* box, const char* letters)
{
    box->setFocus();
    QTest::keyClicks(box, letters);
    const QString typed = box->text();
    for (const Way& way : kWays) {
        way.enter(box);
        EXPECT_EQ(box->text(), typed) << way.name;
    }
}

// The box's tab page in front, as the user has it when typing there.
void bringForward(QWidget* box)
{
    for (QWidget* page = box; page->parentWidget(); page = page->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget()))
            pages->setCurrentWidget(page);
}

class TypedOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->setText(kOutside, QClipboard::Clipboard);
        QGuiApplication::clipboard()->setText(kOutside, QClipboard::Selection);
        ASSERT_TRUE(m_ann.join("Ann"));
        m_zed.client.send(chat::protocol::nickMessage(u"Zed"));
        ASSERT_TRUE(m_zed.client.waitForText("Ann"));
        for (QWidget* w : {static_cast<QWidget*>(m_teacher.window.get()), static_cast<QWidget*>(m_ann.window.get())}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
    }

    TeacherMachine m_teacher;
    StudentMachine m_ann{m_teacher.port()};
    ScriptedStudent m_zed{m_teacher.port(), QStringLiteral("Zed")};
};

// The ways are real here: a plain line edit takes text by each of them.
TEST_F(TypedOnly, APlainBoxTakesTextEveryWay)
{
    for (const Way& way : kWays) {
        QLineEdit plain;
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        way.enter(&plain);
        EXPECT_EQ(plain.text(), kOutside) << way.name;
    }
}

// Each chat compose box: letters typed, then every other way tried; the box
// keeps only what was typed, and the line goes out as the writer sees it.
TEST_F(TypedOnly, AChatComposeBoxTakesOnlyTypedKeysAndSendsWhatItShows)
{
    struct Case {
        const char* side;
        const char* box;
        const char* typed;
        std::function<void(QWidget&)> finish; // chooses or moves, then sends
        const char* pane;
        QByteArray word;
        const char16_t* shown; // "*": one chosen character
    };
    const auto keys = [](const char* box, const char* k) { return [box, k](QWidget& w) { typeInto(w, {{box, k}}); }; };
    const auto then = [](std::function<void(QWidget&)> a, const char* button) {
        return [a, button](QWidget& w) {
            a(w);
            control<QPushButton>(w, button)->click();
        };
    };
    const Case cases[] = {
        {"teacher", "Text2", "ma", then(keys("Text2", ""), "Command6"), "Txtpinyin", "pinyin", u"ma"},
        {"teacher", "TextBox9", "ma", then(keys("TextBox9", "\r"), "Command10"), "TextBox7", "multichat", u" ma"},
        {"teacher", "TextBox6", "ni", then(keys("TextBox6", "1"), "Command10"), "TextBox7", "multichat", u"*"},
        {"teacher", "TextBox2", "ni", keys("TextBox2", "1\r"), "txtChinaChat", "chinachat", u"*"},
        {"student", "Text2", "ma", keys("Text2", "\r"), "Txtpinyin", "pinyin", u"ma"},
        {"student", "TextBox9", "ma", then(keys("TextBox9", "\r"), "Command5"), "TextBox7", "multichat", u" ma"},
        {"student", "TextBox6", "ni", then(keys("TextBox6", "1"), "Command5"), "TextBox7", "multichat", u"*"},
        {"student", "TextBox2", "ni", keys("TextBox2", "1\r"), "txtChinaChat", "chinachat", u"*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.box);
        QWidget& w = c.side == std::string("teacher") ? static_cast<QWidget&>(*m_teacher.window)
                                                      : static_cast<QWidget&>(*m_ann.window);
        auto* box = control<QLineEdit>(w, c.box);
        bringForward(box);
        typeThenTryEveryWay(box, c.typed);
        m_zed.client.take();
        c.finish(w);
        ASSERT_TRUE(m_zed.client.waitForText(c.word + ";"));
        const QString decoded = decodedLine(m_zed.client.received, c.word);
        EXPECT_TRUE(matchesShape(decoded, QString::fromUtf16(c.shown))) << decoded.toStdString();
        const QString pane = control<QTextEdit>(w, c.pane)->toPlainText();
        EXPECT_TRUE(pane.endsWith(decoded + u'\n')) << pane.toStdString() << " / " << decoded.toStdString();
    }
}

// The board's Chinese and pinyin boxes: the same ways change nothing, and
// the display box shows what every reader decodes from the stored code.
TEST_F(TypedOnly, ABoardComposeBoxTakesOnlyTypedKeys)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* finish;
        bool heading;
    };
    const Case cases[] = {
        {"txtHeadingChinese", "ni", "1", true},
        {"TxtHeadingPinyin", "ma", "\r", true},
        {"TxtChineseMessage", "hao", "1", false},
        {"TxtMsgPinyin", "ma", "\r", false},
    };
    for (QWidget* w : {static_cast<QWidget*>(m_teacher.window.get()), static_cast<QWidget*>(m_ann.window.get())}) {
        chat::common::BoardTab& board =
            w == m_teacher.window.get() ? *m_teacher.window->board() : *m_ann.window->board();
        control<QPushButton>(*w, "NewMsg")->click();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w == m_teacher.window.get() ? "teacher " : "student ") + c.box);
            typeThenTryEveryWay(control<QLineEdit>(*w, c.box), c.typed);
            typeInto(*w, {{c.box, c.finish}});
        }
        const QString heading = control<QLineEdit>(*w, "TxtHeading")->text();
        const QString message = control<QPlainTextEdit>(*w, "TxtMessage")->toPlainText();
        EXPECT_TRUE(matchesShape(heading, "* ma")) << heading.toStdString();
        EXPECT_TRUE(matchesShape(message, "* ma")) << message.toStdString();
        EXPECT_EQ(chat::protocol::tecken(board.compose().heading.code()), heading);
        EXPECT_EQ(chat::protocol::tecken(board.compose().message.code()), message);
    }
}

// The plain chat line and multi chat's English box take text every way,
// but none that would take their line past its room: with the line full,
// every way in leaves the box as it was, and the writer is told once;
// with room, every way brings the text in.
TEST_F(TypedOnly, ABoundedLineRefusesEveryWayPastItsRoom)
{
    struct Case {
        const char* box;
        qsizetype around; // bytes the line adds to the box's text
    };
    const Case cases[] = {{"TxtMe", 0}, {"Text4", 3}}; // a word item: a blank, STX, the word, ":"
    const std::pair<QWidget*, testsupport::RecordingDialogs*> sides[] = {{m_teacher.window.get(), &m_teacher.dialogs},
                                                                         {m_ann.window.get(), &m_ann.dialogs}};
    for (const auto& [w, dialogs] : sides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w == m_teacher.window.get() ? "teacher " : "student ") + c.box);
            QLineEdit* box = c.box == std::string("TxtMe") ? control<QComboBox>(*w, c.box)->lineEdit()
                                                           : control<QLineEdit>(*w, c.box);
            bringForward(box);
            box->setFocus();
            // Four bytes short of the room: "hello" does not fit.
            const QString full(chat::protocol::chatTextRoom() - c.around - 4, u'x');
            box->insert(full);
            ASSERT_EQ(box->text(), full);
            const auto before = dialogs->boxes.size();
            for (const Way& way : kWays) {
                way.enter(box);
                EXPECT_EQ(box->text(), full) << way.name;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->boxes.size() > before; }));
            EXPECT_EQ(dialogs->boxes.size(), before + 1);
            // With room, each way does bring the text in.
            for (const Way& way : kWays) {
                box->clear();
                way.enter(box);
                EXPECT_EQ(box->text(), kOutside) << way.name;
            }
            box->clear();
        }
    }
}

} // namespace
