// A chat line at the most one line may hold, in the boxes of both chat
// windows over loopback: a piece past it is refused with one message box and
// what was there stays; the preview shows the whole line; the line sent
// reaches a classmate's window whole, relayed under the writer's nickname of
// forty Chinese characters, and nobody is dropped.
#include "ClientWindowSupport.h"
#include "ServerWindowSupport.h"

#include "chat/common/ui/ChineseChatTab.h"
#include "chat/common/ui/LineBound.h"
#include "chat/common/ui/PinyinChatTab.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace chattest;
using chat::protocol::chatTextRoom;
using testsupport::control;

namespace {

// The longest nickname there is, so the line is relayed at its longest.
const QString kLongNick(chat::protocol::kMaxNickLength, QChar(0x4E00));

// One writer's window with its dialogs, its name as its panes show it and
// how it sends its multi chat line.
struct Writer {
    const char* name;
    QWidget* window;
    testsupport::RecordingDialogs* dialogs;
    QString nick;
    const char* multiSend;   // the multi chat's "Send"
    const char* chineseSend; // the Chinese chat's "Send"
};

class ChatLineBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_ann.join(kLongNick));
        ASSERT_TRUE(m_bo.join(QStringLiteral("Bo")));
        m_writers = {Writer{"student", m_ann.window.get(), &m_ann.dialogs, kLongNick, "Command5", "Command8"},
                     Writer{"teacher", m_teacher.window.get(), &m_teacher.dialogs, "Teacher", "Command10", "SendChat"}};
    }

    // Waits for the one message box a refusal opens.
    static bool toldFull(const Writer& w, qsizetype before)
    {
        return QTest::qWaitFor([&] { return w.dialogs->boxes.size() > before; })
               && w.dialogs->boxes.size() == before + 1 && w.dialogs->boxes.last().text == chat::common::lineFullText();
    }
    // Bo's pane, once it ends with the line.
    bool boShows(const char* pane, const QString& line)
    {
        return waitUntil(
            [&] { return asWritten(control<QTextEdit>(*m_bo.window, pane)->toPlainText()).endsWith(line); }, 10000);
    }

    TeacherMachine m_teacher;
    StudentMachine m_ann{m_teacher.port()};
    StudentMachine m_bo{m_teacher.port()};
    std::vector<Writer> m_writers;
};

// An English word pasted near the room is taken; the next word is refused
// as it is typed, and so is Enter on the empty box, which would add a blank.
TEST_F(ChatLineBound, AMultiChatLineAtTheLimitRefusesTheNextWordAndReachesAClassmateWhole)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        auto* english = control<QLineEdit>(*w.window, "Text4");
        auto* preview = control<QLineEdit>(*w.window, "TextBox8");
        // A word item is a blank, STX, the word and ":".
        const QString word(chatTextRoom() - 5, u'x');
        english->insert(word); // as a paste does
        ASSERT_EQ(english->text(), word);
        QTest::keyClick(english, Qt::Key_Return);
        ASSERT_EQ(preview->text(), u' ' + word); // the whole line, past 32,767 characters

        const auto before = w.dialogs->boxes.size();
        QTest::keyClicks(english, "ok");
        EXPECT_EQ(english->text(), "");
        QTest::keyClick(english, Qt::Key_Return);
        EXPECT_TRUE(toldFull(w, before));
        EXPECT_EQ(preview->text(), u' ' + word);

        control<QPushButton>(*w.window, w.multiSend)->click();
        EXPECT_TRUE(boShows("TextBox7", u' ' + word + u'\n'));
        EXPECT_TRUE(asWritten(control<QTextEdit>(*w.window, "TextBox7")->toPlainText()).endsWith(u' ' + word + u'\n'));
        EXPECT_EQ(preview->text(), "");
    }
    EXPECT_TRUE(m_ann.window->client().isConnected());
}

// A Chinese line one character short of the room: the next choice is
// refused, its letters and candidates stay; the line goes out whole.
TEST_F(ChatLineBound, AChineseLineAtTheLimitRefusesTheNextCharacterAndReachesAClassmateWhole)
{
    // A line of chosen characters that fills the room to its last byte: items
    // of six bytes (20320: for U+4F60) and of seven (-27073: for U+963F).
    const qsizetype sevens = chatTextRoom() % 6;
    const qsizetype sixes = (chatTextRoom() - 7 * sevens) / 6;
    const QString full = QString(sixes, QChar(0x4F60)) + QString(sevens, QChar(0x963F));
    const QString fullCode = chat::protocol::code::codeItem(u'\u4F60').repeated(sixes)
                             + chat::protocol::code::codeItem(u'\u963F').repeated(sevens);
    ASSERT_EQ(chat::protocol::chatTextBytes(fullCode), chatTextRoom());
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        auto* tab = w.window->findChild<chat::common::ChineseChatTab*>();
        auto* line = control<QLineEdit>(*w.window, "TextBox3");
        auto* pinyin = control<QLineEdit>(*w.window, "TextBox2");
        tab->code() = fullCode;
        line->setText(full);

        const auto before = w.dialogs->boxes.size();
        QTest::keyClicks(pinyin, "hao");
        const QString candidates = control<QLabel>(*w.window, "Label5")->text();
        QTest::keyClick(pinyin, Qt::Key_1);
        EXPECT_TRUE(toldFull(w, before));
        EXPECT_EQ(pinyin->text(), "hao");
        EXPECT_EQ(control<QLabel>(*w.window, "Label5")->text(), candidates);
        EXPECT_EQ(line->text(), full);
        // A full-width sign on the empty box is refused the same way.
        tab->clearInput();
        QTest::keyClick(pinyin, Qt::Key_Comma);
        EXPECT_EQ(line->text(), full);
        EXPECT_EQ(tab->code(), fullCode);

        control<QPushButton>(*w.window, w.chineseSend)->click();
        EXPECT_TRUE(boShows("txtChinaChat", full + u'\n'));
        EXPECT_EQ(line->text(), "");
    }
    EXPECT_TRUE(m_ann.window->client().isConnected());
}

// The plain chat line and the pinyin chat line: a paste or a typed key past
// the room is refused whole; at the room the line reaches a classmate whole.
TEST_F(ChatLineBound, PlainAndPinyinLinesAtTheLimitRefuseMoreAndReachAClassmateWhole)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        auto* me = control<QComboBox>(*w.window, "TxtMe");
        const QString text(chatTextRoom() - 1, u'y');
        me->lineEdit()->insert(text);
        ASSERT_EQ(me->currentText(), text);
        auto before = w.dialogs->boxes.size();
        me->lineEdit()->insert(QStringLiteral("zz"));
        EXPECT_TRUE(toldFull(w, before));
        QTest::keyClicks(me->lineEdit(), "ab"); // the last byte left takes "a" only
        EXPECT_EQ(me->currentText(), text + u'a');
        QTest::keyClick(me->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil(
            [&] {
                return asWritten(control<QPlainTextEdit>(*m_bo.window, "txtChat")->toPlainText())
                    .endsWith(text + u'a' + u'\n');
            },
            10000));

        // Pinyin: every key adds a letter item of three bytes.
        auto* pinyin = control<QLineEdit>(*w.window, "Text2");
        QString code;
        QString shown;
        while (chat::protocol::chatTextBytes(code) + 3 <= chatTextRoom()) {
            code += chat::protocol::code::letterItem(u'm');
            shown += u'm';
        }
        pinyin->setText(shown);
        w.window->findChild<chat::common::PinyinChatTab*>()->code() = code;
        before = w.dialogs->boxes.size();
        QTest::keyClicks(pinyin, "a");
        EXPECT_TRUE(toldFull(w, before));
        EXPECT_EQ(pinyin->text(), shown);
        control<QPushButton>(*w.window, w.name == std::string("student") ? "Command9" : "Command6")->click();
        EXPECT_TRUE(boShows("Txtpinyin", shown + u'\n'));
    }
    EXPECT_TRUE(m_ann.window->client().isConnected());
}

} // namespace
