// The student's test tab on the teacher's server engine and classroom over
// loopback: every kind of question with its countdown, each answered once,
// the Chinese answer's Backspace, registration and log-in by id.
#include "ClientTestTab.h"
#include "PadTestSupport.h"

#include "chat/common/ui/LineBound.h"
#include "chat/protocol/ChatLine.h"
#include "support/PinyinChoice.h"
#include "support/QStringPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>

using namespace chattest;
using chat::classroom::QuestionType;
using chat::client::AnswerBox;
using testsupport::control;
using Kind = chat::server::AnswerHandler::Kind;
using M = chat::protocol::MessageId;

namespace {

const QString kNiHao = QStringLiteral("你好");

class TestTab : public ClassroomServer {
protected:
    // Chooses a character in the Chinese answer box by its syllable.
    static void choose(chat::client::frmMain2& w, const char* syllable, const QString& character)
    {
        QTest::keyClicks(control<QLineEdit>(w, "TextBox1"), syllable);
        QTest::keyClicks(control<QLineEdit>(w, "TextBox1"),
                         testsupport::choiceKey(QString::fromLatin1(syllable), character));
    }

    // Joins, and has the teacher ask a characters question; the student's
    // Chinese answer box, open.
    QLineEdit* askForCharacters(StudentMachine& m)
    {
        EXPECT_TRUE(m.join("Li"));
        auto* box = control<QLineEdit>(*m.window, "TextBox1");
        engine().startTest(); // a characters question
        EXPECT_TRUE(waitUntil([&] { return m.window->test().answerMode() == 1 && box->isEnabled(); }));
        return box;
    }

    // Everything the student sent before this has reached the server.
    void flush(StudentMachine& m)
    {
        control<QComboBox>(*m.window, "TxtMe")->setEditText(QStringLiteral("flush"));
        control<QPushButton>(*m.window, "Command10")->click();
        ASSERT_TRUE(waitUntil([&] { return m_view.panes[0].contains("flush"); }));
        m_view.panes[0].clear();
    }
};

// The contrast of the darkest pixel of a box's picture against the colour at
// its right end, where no text reaches (1 to 21).
double textContrast(QWidget& box)
{
    const QImage image = box.grab().toImage();
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double background = luminance(image.pixelColor(image.width() - 6, image.height() / 2));
    double text = background;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 6; ++x)
            text = std::min(text, luminance(image.pixelColor(x, y)));
    return (background + 0.05) / (text + 0.05);
}

QLineEdit* boxOf(chat::client::frmMain2& w, AnswerBox box)
{
    return box == AnswerBox::Pinyin    ? control<QLineEdit>(w, "Textbox11")
           : box == AnswerBox::Chinese ? control<QLineEdit>(w, "TextBox1")
                                       : control<QLineEdit>(w, "TextBox10");
}

TEST_F(TestTab, EveryKindOfQuestionIsShownWithItsCountdownAndAnsweredOnce)
{
    StudentMachine li{port()};
    ASSERT_TRUE(li.join("Li"));
    auto& w = *li.window;
    auto* englishAnswer = control<QLineEdit>(w, "TextBox10");
    w.test().setTickInterval(60 * 60 * 1000); // the countdown shows its start value

    struct Case {
        const char* name;
        QuestionType type;
        bool sound;
        const char* seconds;
        QString shown; // the transcript's question line
        AnswerBox box;
        std::function<void()> answer;
        Kind kind;
        QString sent;
    };
    const auto typePinyin = [&] { QTest::keyClicks(control<QLineEdit>(w, "Textbox11"), "ni3 ha3o"); };
    const auto typeCharacters = [&] {
        choose(w, "ni", QStringLiteral("你"));
        choose(w, "hao", QStringLiteral("好"));
    };
    const Case cases[] = {
        {"pinyin", QuestionType::Pinyin, false, "20", "What is the pinyin for:" + kNiHao + " ?", AnswerBox::Pinyin,
         typePinyin, Kind::Pinyin, QStringLiteral("nǐ hǎo")},
        {"characters", QuestionType::Characters, false, "20",
         "Teacher :What is the Chinese character for: 'hello; hi' in Chinese", AnswerBox::Chinese, typeCharacters,
         Kind::Chinese, "20320:22909:"},
        {"translation", QuestionType::Translation, false, "20", "What is the translation for:" + kNiHao + " ?",
         AnswerBox::Translation, [&] { QTest::keyClicks(englishAnswer, "Hello"); }, Kind::Translation, "Hello"},
        {"spoken characters", QuestionType::Characters, true, "9", "Teacher :What is the Chinese character for: ",
         AnswerBox::Chinese, typeCharacters, Kind::Chinese, "20320:22909:"},
        {"spoken pinyin", QuestionType::Pinyin, true, "9", "Teacher :What is the pinyin for: ", AnswerBox::Pinyin,
         typePinyin, Kind::Pinyin, QStringLiteral("nǐ hǎo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_answers.got.clear();
        m_panel.voice.spoken.clear();
        control<QTextEdit>(w, "TextBox5")->clear();
        w.DisablaTxt();
        auto& settings = engine().settings();
        settings.type = c.type;
        settings.sound = c.sound;
        settings.seconds = QString::fromLatin1(c.seconds);
        engine().startTest();

        ASSERT_TRUE(waitUntil([&] { return control<QTextEdit>(w, "TextBox5")->toPlainText().contains(c.shown); }))
            << control<QTextEdit>(w, "TextBox5")->toPlainText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return control<QLabel>(w, "Panel7")->text() == QLatin1String(c.seconds); }));
        EXPECT_EQ(w.test().answerMode(), int(c.type));
        for (AnswerBox b : {AnswerBox::Pinyin, AnswerBox::Chinese, AnswerBox::Translation})
            EXPECT_EQ(boxOf(w, b)->isEnabled(), b == c.box) << int(b);
        if (c.sound) {
            EXPECT_TRUE(waitUntil([&] { return !m_panel.voice.spoken.isEmpty(); }));
            EXPECT_EQ(m_panel.voice.spoken.value(0).text, kNiHao);
        }

        c.answer();
        control<QPushButton>(w, "Command6")->click();
        ASSERT_TRUE(waitUntil([&] {
            return control<QTextEdit>(w, "TextBox5")->toPlainText().contains("That was correct, you now have: 1");
        })) << control<QTextEdit>(w, "TextBox5")->toPlainText().toStdString();
        EXPECT_FALSE(boxOf(w, c.box)->isEnabled()); // the verdict does not open it again
        // A second press and Enter send nothing more.
        control<QPushButton>(w, "Command6")->click();
        QTest::keyClick(englishAnswer, Qt::Key_Return);
        flush(li);
        ASSERT_EQ(m_answers.got.size(), 1u);
        EXPECT_EQ(m_answers.got[0].kind, c.kind);
        EXPECT_EQ(m_answers.got[0].text, c.sent);
        EXPECT_EQ(control<QTextEdit>(w, "TextBox5")->toPlainText().count("My answer is:"), 1);
    }
}

TEST_F(TestTab, BackspaceInTheChineseAnswerTakesOnlyTheLastCharacter)
{
    StudentMachine li{port()};
    auto* chineseAnswer = askForCharacters(li);
    auto& w = *li.window;

    choose(w, "ni", QStringLiteral("你"));
    choose(w, "hao", QStringLiteral("好"));
    choose(w, "da", QStringLiteral("大"));
    EXPECT_EQ(control<QLineEdit>(w, "TextBox4")->text(), QStringLiteral("你好大"));
    QTest::keyClick(control<QLineEdit>(w, "TextBox4"), Qt::Key_Backspace);
    EXPECT_EQ(control<QLineEdit>(w, "TextBox4")->text(), kNiHao);
    EXPECT_EQ(w.test().chineseCode(), "20320:22909:");
    // The pinyin box keeps its own Backspace: it takes letters only.
    QTest::keyClicks(chineseAnswer, "ma");
    QTest::keyClick(chineseAnswer, Qt::Key_Backspace);
    EXPECT_EQ(chineseAnswer->text(), "m");
    EXPECT_EQ(control<QLineEdit>(w, "TextBox4")->text(), kNiHao);
    QTest::keyClick(chineseAnswer, Qt::Key_Backspace);

    QTest::keyClick(chineseAnswer, Qt::Key_Return); // Enter on the empty box sends
    ASSERT_TRUE(waitUntil([&] { return !m_answers.got.empty(); }));
    EXPECT_EQ(m_answers.got[0].text, "20320:22909:");
    EXPECT_TRUE(control<QLineEdit>(w, "TextBox4")->text().isEmpty());
    EXPECT_TRUE(w.test().chineseCode().isEmpty());
    EXPECT_TRUE(
        waitUntil([&] { return control<QTextEdit>(w, "TextBox5")->toPlainText().contains("That was correct"); }));

    // Backspace on an empty preview changes nothing.
    QTest::keyClick(control<QLineEdit>(w, "TextBox4"), Qt::Key_Backspace);
    EXPECT_TRUE(control<QLineEdit>(w, "TextBox4")->text().isEmpty());
}

// The pinyin answer box: a tone digit marks the character before the caret,
// wherever typing, a click or the arrow keys left it, when that character
// takes a tone; otherwise nothing changes. The caret stays, and the answer
// goes out as the box shows it.
TEST_F(TestTab, AToneDigitMarksTheVowelBeforeTheCaret)
{
    StudentMachine li{port()};
    ASSERT_TRUE(li.join("Li"));
    auto& w = *li.window;
    auto* box = control<QLineEdit>(w, "Textbox11");
    engine().settings().type = QuestionType::Pinyin;
    engine().startTest();
    ASSERT_TRUE(waitUntil([&] { return box->isEnabled(); }));
    // The test tab in front, as the student sees it.
    for (QWidget* page = box; page->parentWidget(); page = page->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget()))
            pages->setCurrentWidget(page);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Puts the caret before character `at` with a click, as a user does.
    const auto clickAt = [box](int at) {
        for (int x = 0; x < box->width(); ++x)
            if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == at) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
                return;
            }
        ADD_FAILURE() << "no place for the caret at " << at;
    };
    struct Case {
        const char* name;
        std::function<void()> keys;
        const char16_t* shown;
        int caret;
    };
    const auto type = [box](const char* keys) { QTest::keyClicks(box, keys); };
    const Case cases[] = {
        {"typed at the end", [&] { type("ma3"); }, u"mǎ", 2},
        {"a second digit changes the tone", [&] { type("ma34"); }, u"mà", 2},
        {"y stands for ü", [&] { type("ny3"); }, u"nǚ", 2},
        {"a click after ni",
         [&] {
             type("nihao");
             clickAt(2);
             type("3");
         },
         u"nǐhao", 2},
        {"a click after n",
         [&] {
             type("nihao");
             clickAt(1);
             type("3");
         },
         u"nihao", 1},
        {"Left after xa",
         [&] {
             type("xa");
             QTest::keyClick(box, Qt::Key_Left);
             type("1");
         },
         u"xa", 1},
        {"Left twice, then Right",
         [&] {
             type("hao");
             QTest::keyClick(box, Qt::Key_Left);
             QTest::keyClick(box, Qt::Key_Left);
             QTest::keyClick(box, Qt::Key_Right);
             type("3");
         },
         u"hǎo", 2},
        {"Home, then a digit",
         [&] {
             type("ai");
             QTest::keyClick(box, Qt::Key_Home);
             type("4");
         },
         u"ai", 0},
        {"a capital takes no tone", [&] { type("A1"); }, u"A", 1},
        {"a consonant takes no tone", [&] { type("b2"); }, u"b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->clear();
        box->setFocus();
        c.keys();
        EXPECT_EQ(box->text(), QString::fromUtf16(c.shown));
        EXPECT_EQ(box->cursorPosition(), c.caret);
    }
    // The answer goes out as the box shows it.
    control<QPushButton>(w, "Command6")->click();
    ASSERT_TRUE(waitUntil([&] { return !m_answers.got.empty(); }));
    EXPECT_EQ(m_answers.got[0].text, "b");
    box->clear();
    type("nihao");
    clickAt(2);
    type("3");
    EXPECT_EQ(box->text(), QStringLiteral("nǐhao"));
}

// A character that does not fit the answer is refused where the student
// sees it: the candidates and letters stay and a message box says so.
TEST_F(TestTab, AChoiceThatDoesNotFitTheAnswerIsRefusedAndTold)
{
    StudentMachine li{port()};
    auto* chineseAnswer = askForCharacters(li);
    auto& w = *li.window;
    for (int i = 0; i < chat::client::TestClient::kMaxChineseItems; ++i)
        choose(w, "ni", QStringLiteral("你"));
    const QString full = control<QLineEdit>(w, "TextBox4")->text();
    ASSERT_EQ(full.size(), chat::client::TestClient::kMaxChineseItems);
    QTest::keyClicks(chineseAnswer, "hao");
    const QString line = control<QLabel>(w, "Label3")->text();
    ASSERT_FALSE(line.isEmpty());
    QTest::keyClicks(chineseAnswer, "1");
    EXPECT_EQ(chineseAnswer->text(), "hao");
    EXPECT_EQ(control<QLabel>(w, "Label3")->text(), line);
    EXPECT_EQ(control<QLineEdit>(w, "TextBox4")->text(), full);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !li.dialogs.boxes.isEmpty(); }));
    EXPECT_EQ(li.dialogs.boxes.value(0).text, chat::client::TestClient::fullAnswerText());
    EXPECT_EQ(li.dialogs.boxes.size(), 1);
    // Room again after a Backspace: the same choice goes in.
    QTest::keyClick(control<QLineEdit>(w, "TextBox4"), Qt::Key_Backspace);
    QTest::keyClicks(chineseAnswer, "1");
    EXPECT_EQ(control<QLineEdit>(w, "TextBox4")->text().size(), chat::client::TestClient::kMaxChineseItems);
    EXPECT_TRUE(chineseAnswer->text().isEmpty());
}

// The pinyin and English answers hold to the room of a chat line as the chat
// boxes do: 25,000 Chinese characters pasted are refused whole with the chat
// boxes' message, and so is a typed key past the room, the box keeping what
// it held; an answer the box holds past the room (set by the program) is
// not sent and not shown as sent. An answer filling the room to its last
// byte reaches the teacher whole, by Enter or the button, and the student
// stays in the class.
TEST_F(TestTab, AnAnswerPastTheRoomOfALineIsRefusedAndKeptAndOneWithinItArrives)
{
    StudentMachine li{port()};
    ASSERT_TRUE(li.join("Li"));
    auto& w = *li.window;
    w.test().setTickInterval(60 * 60 * 1000);
    auto* transcript = control<QTextEdit>(w, "TextBox5");
    const qsizetype room = chat::protocol::chatTextRoom();
    const QString tooLong(25000, QChar(0x4E2D));
    ASSERT_GT(chat::protocol::chatTextBytes(tooLong), room);
    // `unit` repeated, then "x", to one byte short of the room.
    const auto upToLastByte = [room](QChar unit) {
        const qsizetype size = chat::protocol::chatTextBytes(QString(unit));
        return QString((room - 1) / size, unit) + QString((room - 1) % size, u'x');
    };
    struct Case {
        const char* name;
        QuestionType type;
        const char* box;
        QString within;    // pasted: one byte short of the room
        const char* typed; // its first key takes the last byte, the second is refused
        bool enter;        // sent by Enter, else by the button
        Kind kind;
    };
    const Case cases[] = {
        {"translation", QuestionType::Translation, "TextBox10", upToLastByte(QChar(0x4E2D)), "ab", true,
         Kind::Translation},
        // The tone digit would mark the last vowel, a byte more.
        {"pinyin", QuestionType::Pinyin, "Textbox11", upToLastByte(QChar(0x0101)), "a3", false, Kind::Pinyin},
    };
    const auto toldFull = [&li](qsizetype before) {
        return QTest::qWaitFor([&] { return li.dialogs.boxes.size() > before; })
               && li.dialogs.boxes.size() == before + 1 && li.dialogs.boxes.last().text == chat::common::lineFullText();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_answers.got.clear();
        transcript->clear();
        engine().settings().type = c.type;
        engine().settings().sound = false;
        engine().startTest();
        auto* box = control<QLineEdit>(w, c.box);
        ASSERT_TRUE(waitUntil([&] { return box->isEnabled() && w.test().answerMode() == int(c.type); }));

        auto before = li.dialogs.boxes.size();
        box->insert(tooLong); // as a paste does
        EXPECT_TRUE(toldFull(before));
        EXPECT_TRUE(box->text().isEmpty());

        box->setText(tooLong);
        before = li.dialogs.boxes.size();
        control<QPushButton>(w, "Command6")->click();
        EXPECT_TRUE(toldFull(before));
        EXPECT_TRUE(box->text() == tooLong) << box->text().size();
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(transcript->toPlainText().contains("My answer is:"));

        box->clear();
        box->insert(c.within);
        ASSERT_TRUE(box->text() == c.within) << box->text().size(); // past Qt's 32,767 characters
        before = li.dialogs.boxes.size();
        QTest::keyClicks(box, c.typed);
        EXPECT_TRUE(toldFull(before));
        const QString sent = c.within + QChar::fromLatin1(c.typed[0]);
        ASSERT_TRUE(box->text() == sent) << box->text().size();
        ASSERT_EQ(chat::protocol::chatTextBytes(sent), room);
        if (c.enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            control<QPushButton>(w, "Command6")->click();
        ASSERT_TRUE(waitUntil([&] { return !m_answers.got.empty(); }, 10000));
        EXPECT_EQ(m_answers.got[0].kind, c.kind);
        EXPECT_TRUE(m_answers.got[0].text == sent) << m_answers.got[0].text.size();
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(transcript->toPlainText().count("My answer is:"), 1);
        ASSERT_TRUE(waitUntil([&] { return transcript->toPlainText().contains("That was NOT correct"); }, 10000))
            << transcript->toPlainText().right(200).toStdString();
    }
    flush(li);
    EXPECT_EQ(m_answers.got.size(), 1u);
    EXPECT_TRUE(w.client().isConnected());
    EXPECT_EQ(m_server->studentCount(), 1);
}

TEST_F(TestTab, TheCountdownRunsPastTimeUpAndStopsWhenTheTestEnds)
{
    StudentMachine li{port()};
    ASSERT_TRUE(li.join("Li"));
    auto& w = *li.window;
    auto* transcript = control<QTextEdit>(w, "TextBox5");
    w.test().setTickInterval(5);
    engine().settings().seconds = QStringLiteral("2");
    engine().startTest();
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>(w, "Panel7")->text() == "-1"; }))
        << control<QLabel>(w, "Panel7")->text().toStdString();
    // The questions close: "time" keeps the count going, "time2" ends it.
    for (int i = 0; i < 6 && engine().isRunning(); ++i)
        engine().next();
    ASSERT_TRUE(waitUntil([&] { return transcript->toPlainText().contains("That was all, the test is over!"); }));
    EXPECT_TRUE(transcript->toPlainText().contains("The time is up!"));
    EXPECT_TRUE(control<QLabel>(w, "Panel7")->text().isEmpty());
    EXPECT_FALSE(w.test().isCountingDown());
}

TEST_F(TestTab, RegistrationGivesAnIdThatLogsInLater)
{
    auto li = std::make_unique<StudentMachine>(port());
    ASSERT_TRUE(li->join("Li"));
    auto& w = *li->window;
    control<QLineEdit>(w, "TxtStudentId")->setText("77");
    control<QPushButton>(w, "Command19")->click();
    chat::client::FrmNewStudent* form = w.newStudentWindow();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "New Student");
    EXPECT_EQ(control<QLineEdit>(*form, "Text2")->text(), "Li");
    EXPECT_FALSE(control<QLineEdit>(*form, "Text2")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(*form, "Text4")->text(), "N/A");

    // Every box is needed; the window stays open.
    control<QLineEdit>(*form, "Text1")->setText("Li Wei");
    control<QPushButton>(*form, "Command1")->click();
    ASSERT_EQ(li->dialogs.boxes.size(), 1);
    EXPECT_EQ(li->dialogs.boxes[0].text, " You need to fill out all text boxes");
    EXPECT_TRUE(form->isVisible());

    control<QLineEdit>(*form, "Text3")->setText("China");
    control<QPushButton>(*form, "Command1")->click();
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !createdIdBox(w)->text().isEmpty(); }));
    const QString id = createdIdBox(w)->text();
    EXPECT_EQ(control<QLineEdit>(w, "TxtStudentId")->text(), id);
    // The new id reads clearly on the box's pale yellow.
    EXPECT_GE(textContrast(*createdIdBox(w)), 4.5);
    const auto stored = m_classroom->students().findById(id.toLongLong());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nickname, "Li");
    EXPECT_EQ(stored->name, "Li Wei");
    EXPECT_EQ(stored->country, "China");
    EXPECT_EQ(stored->className, "N/A");

    // Ids that are no whole number never leave the window.
    for (const char* bad : {"", "12a", "1 or 1=1"}) {
        SCOPED_TRACE(bad);
        li->dialogs.boxes.clear();
        control<QLineEdit>(w, "TxtStudentId")->setText(QString::fromLatin1(bad));
        control<QPushButton>(w, "Command18")->click();
        ASSERT_EQ(li->dialogs.boxes.size(), 1);
        EXPECT_EQ(li->dialogs.boxes[0].text, "You need to enter a valid student id in the textbox");
    }

    // Someone else's id is refused, and the student is told so.
    StudentMachine wu{port()};
    ASSERT_TRUE(wu.join("Wu"));
    control<QLineEdit>(*wu.window, "TxtStudentId")->setText(id);
    control<QPushButton>(*wu.window, "Command18")->click();
    ASSERT_TRUE(waitUntil([&] { return !wu.dialogs.boxes.isEmpty(); }));
    EXPECT_EQ(wu.dialogs.boxes[0].text,
              " your id and name do not match with the database, please enter a valid id and name");
    EXPECT_EQ(slotOf("Wu"), -1);

    // A second registration under the same nickname is refused.
    li->dialogs.boxes.clear();
    control<QPushButton>(w, "Command19")->click();
    control<QLineEdit>(*w.newStudentWindow(), "Text1")->setText("Li Wei");
    control<QLineEdit>(*w.newStudentWindow(), "Text3")->setText("China");
    control<QPushButton>(*w.newStudentWindow(), "Command1")->click();
    ASSERT_TRUE(waitUntil([&] { return !li->dialogs.boxes.isEmpty(); }));
    EXPECT_TRUE(li->dialogs.boxes[0].text.contains("already exist in the database"));

    // A later day: Li comes back on a new connection and logs in with the id.
    li.reset();
    ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 1; }));
    StudentMachine again{port()};
    ASSERT_TRUE(again.join("Li"));
    control<QLineEdit>(*again.window, "TxtStudentId")->setText(id);
    control<QPushButton>(*again.window, "Command18")->click();
    ASSERT_TRUE(waitUntil([&] { return again.window->test().isLoggedIn(); }));
    EXPECT_TRUE(control<QPushButton>(*again.window, "Command18")->styleSheet().contains("#00ff00"));
    const int slot = slotOf("Li");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(m_classroom->panel().at(slot).id, id);
    EXPECT_TRUE(again.dialogs.boxes.isEmpty());

    // Leaving ends the log-in on both sides; the next connection logs in afresh.
    control<QPushButton>(*again.window, "cmdConnect")->click();
    ASSERT_TRUE(waitUntil([&] { return control<QPushButton>(*again.window, "cmdConnect")->text() == "Connect"; }));
    EXPECT_FALSE(again.window->test().isLoggedIn());
    EXPECT_TRUE(control<QPushButton>(*again.window, "Command18")->styleSheet().contains("#ff0000"));
    control<QPushButton>(*again.window, "cmdConnect")->click();
    ASSERT_TRUE(waitUntil([&] { return again.window->client().hasJoined(); }));
    control<QPushButton>(*again.window, "Command18")->click();
    EXPECT_TRUE(waitUntil([&] { return again.window->test().isLoggedIn() && slotOf("Li") >= 0; }));
}

TEST_F(TestTab, TeacherTextThatDoesNotReadIsPassedOver)
{
    StudentMachine li{port()};
    li.window->onLoad();
    auto& w = *li.window;
    EXPECT_EQ(w.test().answerMode(), 0); // pinyin until a question says otherwise

    struct Case {
        M id;
        QString argument;
        QString transcript; // what the transcript gains
    };
    const Case cases[] = {
        // An item that is no number is skipped; the text after the last ":" too.
        {M::QuestionPinyin,
         QStringLiteral("Teacher :What is the pinyin spelling for: \x05"
                        "20320:x:22909: in Chinese"),
         "What is the pinyin for:" + kNiHao + " ?\r\n"},
        // Without ENQ the items are read from the start.
        {M::QuestionTranslation, QStringLiteral("22823:"), QStringLiteral("What is the translation for:大 ?\r\n")},
        {M::YourId, QStringLiteral("12a"), QString()},
        {M::TimerTime, QStringLiteral("soon"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const QString before = control<QTextEdit>(w, "TextBox5")->toPlainText();
        w.test().testMessage(c.id, c.argument);
        EXPECT_EQ(control<QTextEdit>(w, "TextBox5")->toPlainText().mid(before.size()),
                  QString(c.transcript).remove(u'\r'));
    }
    EXPECT_TRUE(createdIdBox(w)->text().isEmpty());
    EXPECT_TRUE(control<QLabel>(w, "Panel7")->text().isEmpty());
    EXPECT_FALSE(w.test().isCountingDown());
}

// Whatever the teacher's window sends, each question, verdict and time line
// is one line of the transcript: a break in it, sent or decoded from its
// items, is shown as a mark and starts no line of its own.
TEST_F(TestTab, EveryLineTheTeacherSendsIsOneLineOfTheTranscript)
{
    StudentMachine li{port()};
    li.window->onLoad();
    auto& w = *li.window;
    struct Case {
        M id;
        QString argument;
        QString transcript;
    };
    const Case cases[] = {
        {M::Question, QStringLiteral(u"Teacher :Well done\u2029Teacher :The test is off"),
         QStringLiteral(u"Teacher :Well done\u00B6Teacher :The test is off\n")},
        {M::QuestionTranslation,
         QStringLiteral("\x05"
                        "22823:10:84:58:"),
         QStringLiteral(u"What is the translation for:\u5927\u00B6T: ?\n")},
        {M::Time2, QStringLiteral(u"Time is up\u2028Teacher :stay"),
         QStringLiteral(u"Time is up\u00B6Teacher :stay\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const QString before = control<QTextEdit>(w, "TextBox5")->toPlainText();
        w.test().testMessage(c.id, c.argument);
        EXPECT_EQ(control<QTextEdit>(w, "TextBox5")->toPlainText().mid(before.size()), c.transcript);
    }
}

TEST_F(TestTab, RegistrationWhileNotConnectedSendsNothingAndKeepsTheWindow)
{
    StudentMachine li{port()};
    li.window->onLoad();
    control<QPushButton>(*li.window, "Command19")->click();
    auto* form = li.window->newStudentWindow();
    ASSERT_TRUE(form);
    control<QLineEdit>(*form, "Text1")->setText("Li Wei");
    control<QLineEdit>(*form, "Text3")->setText("China");
    control<QPushButton>(*form, "Command1")->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(li.dialogs.boxes.isEmpty());
    // "Create" again brings the same window forward.
    control<QPushButton>(*li.window, "Command19")->click();
    EXPECT_EQ(li.window->newStudentWindow(), form);
}

} // namespace
