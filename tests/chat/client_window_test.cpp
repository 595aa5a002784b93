// The student's chat window over loopback with the teacher's server engine:
// two windows chatting in every kind, drawing, and the window's own keys,
// settings, fonts and colours.
#include "ClientWindowSupport.h"
#include "ComposeSupport.h"
#include "PadTestSupport.h"
#include "PaneBoundSupport.h"

#include "chat/client/ClientSettings.h"
#include "chat/protocol/Builders.h"
#include "support/GlyphChecks.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"
#include "widgets/ToneVowelFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace chattest;
using chat::client::ClientSettings;
using testsupport::control;
using F = chat::client::ClientSettings::Field;

namespace {

class ClientWindow : public ::testing::Test {
protected:
    TeacherServer m_teacher;
    StudentMachine m_ann{m_teacher.server->serverPort()};
    StudentMachine m_bo{m_teacher.server->serverPort()};
};

TEST_F(ClientWindow, TwoStudentsChatInEveryKind)
{
    ASSERT_TRUE(m_ann.join("Ann"));
    ASSERT_TRUE(m_bo.join("Bo"));
    auto& a = *m_ann.window;
    auto* me = control<QComboBox>(a, "TxtMe");
    auto* english = control<QLineEdit>(a, "Text4");
    auto* chinese = control<QLineEdit>(a, "TextBox2");
    auto* multiPinyin = control<QLineEdit>(a, "TextBox9");
    auto& b = *m_bo.window;
    EXPECT_EQ(control<QPushButton>(a, "cmdConnect")->text(), "Close");
    EXPECT_EQ(control<QLabel>(a, "Lblusers")->text(), "Sending to user: everyone");
    EXPECT_TRUE(waitUntil(
        [&] { return control<QPlainTextEdit>(a, "txtChat")->toPlainText().contains("Bo Has joined Brushtalk"); }));

    // Plain chat: the own pane shows " - ", the other student the wire's " :".
    me->setEditText("hello");
    control<QPushButton>(a, "Command10")->click();
    EXPECT_TRUE(waitUntil([&] { return control<QPlainTextEdit>(b, "txtChat")->toPlainText().contains("Ann :hello"); }));
    EXPECT_TRUE(control<QPlainTextEdit>(a, "txtChat")->toPlainText().contains("Ann - hello"));
    EXPECT_TRUE(me->currentText().isEmpty());

    // Chinese chat: a candidate chosen with its digit, then Enter on the empty box sends.
    QTest::keyClicks(chinese, "ni");
    QTest::keyClick(chinese, Qt::Key_1);
    const QString chosen = control<QLineEdit>(a, "TextBox3")->text();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_FALSE(a.chineseCode().isEmpty());
    QTest::keyClick(chinese, Qt::Key_Return);
    EXPECT_TRUE(
        waitUntil([&] { return control<QTextEdit>(b, "txtChinaChat")->toPlainText().contains("Ann :" + chosen); }));
    EXPECT_TRUE(control<QTextEdit>(a, "txtChinaChat")->toPlainText().contains("Ann:" + chosen));
    EXPECT_TRUE(control<QLineEdit>(a, "TextBox3")->text().isEmpty());
    EXPECT_TRUE(a.chineseCode().isEmpty());

    // Pinyin chat: the digit 3 is the breve.
    QTest::keyClicks(control<QLineEdit>(b, "Text2"), "ni3");
    EXPECT_EQ(control<QLineEdit>(b, "Text2")->text(), utf16(u"ni\u0306"));
    QTest::keyClick(control<QLineEdit>(b, "Text2"), Qt::Key_Return);
    EXPECT_TRUE(
        waitUntil([&] { return control<QTextEdit>(a, "Txtpinyin")->toPlainText().contains(utf16(u"Bo :ni\u0306")); }));
    EXPECT_TRUE(control<QLineEdit>(b, "Text2")->text().isEmpty());
    EXPECT_TRUE(b.pinyinCode().isEmpty());

    // Multi chat: pinyin with Enter, an English word with Enter, Shift+Enter sends.
    QTest::keyClicks(multiPinyin, "ma3");
    QTest::keyClick(multiPinyin, Qt::Key_Return);
    QTest::keyClicks(english, "ok");
    QTest::keyClick(english, Qt::Key_Return);
    EXPECT_EQ(control<QLineEdit>(a, "TextBox8")->text(), utf16(u" ma\u0306 ok"));
    QTest::keyClick(english, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil(
        [&] { return control<QTextEdit>(b, "TextBox7")->toPlainText().contains(utf16(u"Ann : ma\u0306 ok")); }));
    EXPECT_TRUE(control<QLineEdit>(a, "TextBox8")->text().isEmpty());
    EXPECT_TRUE(a.multiCode().isEmpty());

    // The user list fills on request.
    control<QPushButton>(a, "cmdRefresh")->click();
    EXPECT_TRUE(
        waitUntil([&] { return control<QListWidget>(a, "lstUsers")->findItems("Bo", Qt::MatchExactly).size() == 1; }));
}

// A tone digit after "v" marks the "ü" it stands for, in the writer's box
// and for the reader alike: the tone is never dropped.
TEST_F(ClientWindow, AToneAfterVMarksUe)
{
    ASSERT_TRUE(m_ann.join("Ann"));
    ASSERT_TRUE(m_bo.join("Bo"));
    auto& a = *m_ann.window;
    auto* pinyin = control<QLineEdit>(a, "Text2");
    QTest::keyClicks(pinyin, "lv4 nV3");
    EXPECT_EQ(pinyin->text(), utf16(u"l\u00fc\u0300 n\u00dc\u0306"));
    QTest::keyClick(pinyin, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] {
        return control<QTextEdit>(*m_bo.window, "Txtpinyin")
            ->toPlainText()
            .contains(utf16(u"Ann :l\u00fc\u0300 n\u00dc\u0306"));
    }));
    auto* multi = control<QLineEdit>(a, "TextBox9");
    QTest::keyClicks(multi, "lv2");
    EXPECT_EQ(multi->text(), utf16(u"l\u00fc\u0301"));
    QTest::keyClick(multi, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] {
        return control<QTextEdit>(*m_bo.window, "TextBox7")->toPlainText().contains(utf16(u"Ann : l\u00fc\u0301"));
    }));
}

TEST_F(ClientWindow, EveryPaneKeepsTheNewestLinesOthersSend)
{
    ASSERT_TRUE(m_bo.join("Bo"));
    // The lines as the server relays them from a student.
    const auto send = [&](const QByteArray& bytes) { m_teacher.server->sendToConnected(bytes); };
    expectLongLinesKeptWhole(*m_bo.window, "txtChat", send, [](const QString& text) {
        return chat::protocol::build(chat::protocol::MessageId::ChatToStudents, QStringLiteral("Ann :") + text);
    });
    expectNewestLinesKept(*m_bo.window, send, relayedPanes("Command1", "Command13", "Command12", "Command16", true));
}

TEST_F(ClientWindow, DrawingGoesToTheTeacherAndTheTeachersDrawingToEveryStudent)
{
    ASSERT_TRUE(m_ann.join("Ann"));
    ASSERT_TRUE(m_bo.join("Bo"));
    auto& a = *m_ann.window;
    auto* pad = control<widgets::DrawingPad>(a, "picME");

    control<QLineEdit>(a, "txtWidth")->setText("7.5"); // rounds to 8
    EXPECT_EQ(pad->penWidth(), 8);
    control<QLineEdit>(a, "txtWidth")->setText("abc"); // no width: nothing changes
    EXPECT_EQ(pad->penWidth(), 8);

    mouseOn(pad, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouseOn(pad, QEvent::MouseMove, {60, 40}, Qt::LeftButton);
    mouseOn(pad, QEvent::MouseButtonRelease, {60, 40}, Qt::NoButton);
    mouseOn(pad, QEvent::MouseMove, {90, 90}, Qt::NoButton); // after the release: no stroke
    EXPECT_GT(inkOf(pad), 0);
    EXPECT_TRUE(waitUntil([&] { return m_teacher.view.lines.size() >= 2; }));
    ASSERT_EQ(m_teacher.view.lines.size(), 2u);
    const QLineF dot = m_teacher.view.lines[0].full;
    EXPECT_EQ(dot.p1(), dot.p2()); // a press sends its point twice
    EXPECT_EQ(m_teacher.view.lines[0].fullPen.width, 8);

    m_teacher.server->sendToEvery(
        chat::protocol::drawMessage(chat::protocol::MessageId::TeacherDraw, 300, 300, 2000, 1500));
    EXPECT_TRUE(waitUntil([&] { return m_ann.window->otherLines == 1 && m_bo.window->otherLines == 1; }));
    EXPECT_GT(inkOf(control<widgets::DrawingPad>(*m_bo.window, "picOther")), 0);

    control<QPushButton>(a, "Command22")->click(); // "Clear other" clears only the teacher's pad
    EXPECT_EQ(inkOf(control<widgets::DrawingPad>(a, "picOther")), 0);
    EXPECT_GT(inkOf(pad), 0);
    control<QPushButton>(a, "cmdClear")->click();
    EXPECT_EQ(inkOf(pad), 0);
    EXPECT_TRUE(waitUntil([&] { return !m_teacher.view.cleared.empty(); }));
}

TEST_F(ClientWindow, OfflineSendKeepsBoxAndBufferAndBackspaceTakesWholeItems)
{
    m_ann.window->onLoad();
    auto& a = *m_ann.window;
    auto* me = control<QComboBox>(a, "TxtMe");
    auto* multiPinyin = control<QLineEdit>(a, "TextBox9");
    QTest::keyClicks(control<QLineEdit>(a, "Text2"), "ni3");
    QTest::keyClick(control<QLineEdit>(a, "Text2"), Qt::Key_Backspace);
    EXPECT_EQ(control<QLineEdit>(a, "Text2")->text(), "ni");
    EXPECT_EQ(a.pinyinCode(), utf16(u"\x03n:\x03i:"));

    control<QPushButton>(a, "Command9")->click();
    EXPECT_EQ(control<QLineEdit>(a, "Text2")->text(), "ni");
    EXPECT_EQ(a.pinyinCode(), utf16(u"\x03n:\x03i:"));
    EXPECT_TRUE(control<QTextEdit>(a, "Txtpinyin")->toPlainText().isEmpty()); // no echo of what was not sent
    EXPECT_FALSE(control<QLabel>(a, "Panel1")->text().isEmpty());

    me->setEditText("kept");
    control<QPushButton>(a, "Command10")->click();
    EXPECT_EQ(me->currentText(), "kept");
    EXPECT_TRUE(control<QPlainTextEdit>(a, "txtChat")->toPlainText().isEmpty());

    // Multi chat: Backspace in the pinyin box takes a tone item whole, and
    // the box keeps its code until Enter moves its text onto the line.
    QTest::keyClicks(multiPinyin, "a4");
    QTest::keyClick(multiPinyin, Qt::Key_Backspace);
    EXPECT_EQ(multiPinyin->text(), "a");
    EXPECT_TRUE(a.multiCode().isEmpty());
    QTest::keyClick(multiPinyin, Qt::Key_Return);
    EXPECT_EQ(control<QLineEdit>(a, "TextBox8")->text(), " a");
    EXPECT_EQ(a.multiCode(), utf16(u"\x03 :\x03"
                                   u"a:"));
    QTest::keyClick(multiPinyin, Qt::Key_Backspace); // on an empty box: nothing
    EXPECT_EQ(a.multiCode(), utf16(u"\x03 :\x03"
                                   u"a:"));
    // Offline, pending pinyin joins the line with its code and stays there.
    QTest::keyClicks(multiPinyin, "o");
    control<QPushButton>(a, "Command5")->click();
    EXPECT_EQ(control<QLineEdit>(a, "TextBox8")->text(), " a o");
    EXPECT_EQ(a.multiCode(), utf16(u"\x03 :\x03"
                                   u"a:\x03 :\x03o:"));
    control<QPushButton>(a, "Command15")->click(); // "Clear"
    EXPECT_TRUE(a.multiCode().isEmpty());
    // Pasting would put text in the box that the buffer never had.
    QTest::keyClick(multiPinyin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(multiPinyin->text().isEmpty());
}

TEST_F(ClientWindow, SettingsAreReadAtLoadAndTheClosingFieldsWrittenAtClose)
{
    ClientSettings::Record start = ClientSettings::defaults();
    start[F::StudentId] = "S-17";
    start[F::CharacterSet] = 2;
    start[F::LabelBackColor] = 0x00FF00;
    ASSERT_TRUE(ClientSettings::save(m_ann.dir.path(), start, {F::StudentId, F::CharacterSet, F::LabelBackColor}));

    auto& a = *m_ann.window;
    a.onLoad();
    EXPECT_TRUE(control<QRadioButton>(a, "Option1")->isChecked()); // any value but 0 is traditional
    EXPECT_EQ(control<QLineEdit>(a, "TxtStudentId")->text(), "S-17");
    EXPECT_EQ(control<QLabel>(a, "Label5")->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_FALSE(control<QCheckBox>(a, "chkPeerLink")->isChecked());
    EXPECT_FALSE(a.client().peerLink().isAllowed());

    control<QLineEdit>(a, "txtNick")->setText("Lin");
    control<QLineEdit>(a, "TxtRemoteHost")->setText("10.0.0.9");
    control<QCheckBox>(a, "chkPeerLink")->setChecked(true);
    EXPECT_TRUE(a.client().peerLink().isAllowed());
    a.onQueryUnload();

    const auto saved = ClientSettings::load(m_ann.dir.path());
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[F::Nickname].toString(), "Lin");
    EXPECT_EQ((*saved)[F::RemoteHost].toString(), "10.0.0.9");
    EXPECT_EQ((*saved)[F::CharacterSet].toInt(), 1);
    EXPECT_EQ((*saved)[F::StudentId].toString(), "S-17");
    EXPECT_TRUE(ClientSettings::isYes((*saved)[F::AllowPeerLink]));
    control<QRadioButton>(a, "ChineseChar")->setChecked(true); // leave the program's tables simplified
}

TEST_F(ClientWindow, FontsAndColoursTakeEffectAndAreStoredAtOnce)
{
    auto& a = *m_ann.window;
    auto* chineseFont = control<widgets::FontRow>(a, "FrameChineseFont");
    auto* chineseChat = control<QTextEdit>(a, "txtChinaChat");
    auto* chat = control<QPlainTextEdit>(a, "txtChat");
    a.onLoad();

    // A cancelled dialog changes nothing.
    const QFont before = chineseChat->font();
    m_ann.dialogs.fontAnswer.reset();
    chineseFont->findChild<QPushButton*>()->click();
    EXPECT_EQ(chineseChat->font(), before);

    QFont chosen("DejaVu Serif");
    chosen.setPointSizeF(17);
    chosen.setBold(true);
    m_ann.dialogs.fontAnswer = chosen;
    chineseFont->findChild<QPushButton*>()->click();
    EXPECT_EQ(chineseChat->font().family(), "DejaVu Serif");
    EXPECT_EQ(chineseFont->shownSize(), "17");
    EXPECT_NE(chat->font().family(), "DejaVu Serif");
    auto saved = ClientSettings::load(m_ann.dir.path());
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[F::ChineseFontName].toString(), "DejaVu Serif");
    EXPECT_EQ((*saved)[F::ChineseFontSize].toDouble(), 17.0);
    EXPECT_TRUE(ClientSettings::isYes((*saved)[F::ChineseBold]));

    // A label colour reaches only the strips; a background wipes the pads.
    const QColor chatBack = chat->palette().color(QPalette::Base);
    control<QRadioButton>(a, "Radiocolor", 2)->setChecked(true);
    emit control<widgets::ColorPalette>(a, "Picture1")->picked(QColor(10, 20, 30));
    EXPECT_EQ(control<QLabel>(a, "headingLabel")->palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(chat->palette().color(QPalette::Base), chatBack);

    control<widgets::DrawingPad>(a, "picME")->drawLine(QLineF(100, 100, 900, 900), 5, Qt::red);
    ASSERT_GT(inkOf(control<widgets::DrawingPad>(a, "picME")), 0);
    control<QRadioButton>(a, "Radiocolor", 0)->setChecked(true);
    emit control<widgets::ColorPalette>(a, "Picture1")->picked(QColor(200, 220, 240));
    EXPECT_EQ(chat->palette().color(QPalette::Base), QColor(200, 220, 240));
    EXPECT_EQ(inkOf(control<widgets::DrawingPad>(a, "picME")), 0);
    control<QRadioButton>(a, "Radiocolor", 1)->setChecked(true);
    emit control<widgets::ColorPalette>(a, "Picture1")->picked(QColor(0, 0, 128));
    EXPECT_EQ(control<widgets::DrawingPad>(a, "picME")->penColor(), QColor(0, 0, 128));

    saved = ClientSettings::load(m_ann.dir.path());
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[F::LabelBackColor].toLongLong(), 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ((*saved)[F::BackColor].toLongLong(), 200 + 220 * 256 + 240 * 65536);
    EXPECT_EQ((*saved)[F::TextColor].toLongLong(), 128 * 65536);

    // A palette pixel is picked where the pointer is; the top row is grey.
    EXPECT_EQ(control<widgets::ColorPalette>(a, "Picture1")->colorAt({5, 0}), QColor(132, 132, 132));
    EXPECT_FALSE(control<widgets::ColorPalette>(a, "Picture1")->colorAt({500, 0}).has_value());
}

// Whatever order the multi chat's boxes are typed, chosen from,
// backspaced and entered in, the student's line is what another student
// decodes. "*" stands for one chosen Chinese character.
TEST_F(ClientWindow, TheMultiChatLineSendsWhatItShows)
{
    ASSERT_TRUE(m_ann.join("Ann"));
    Client zed(m_teacher.server->serverPort());
    zed.send(chat::protocol::nickMessage(u"Zed"));
    ASSERT_TRUE(zed.waitForText("Zed"));
    auto& a = *m_ann.window;
    struct Case {
        const char* name;
        std::initializer_list<Keys> steps;
        const char* shiftEnterIn; // nullptr: the "Send" button
        const char16_t* shown;
    };
    const Case cases[]{
        {"pinyin waiting, then a character", {{"TextBox9", "ma"}, {"TextBox6", "ni1"}}, nullptr, u"* ma"},
        {"Backspace in the pinyin box takes its letter",
         {{"TextBox9", "mn\b"}, {"TextBox6", "ni1"}},
         "TextBox9",
         u"* m"},
        {"Backspace in the Chinese box takes a whole word",
         {{"TextBox6", "ni1"}, {"Text4", "at 10:30\r"}, {"TextBox6", "\b"}},
         "TextBox6",
         u"*"},
        {"tones, a character and a waiting word",
         {{"TextBox9", "ma3\r"}, {"TextBox6", "hao1"}, {"Text4", "ok"}},
         "Text4",
         u" ma\u0306* ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zed.take();
        typeInto(a, c.steps);
        if (c.shiftEnterIn)
            QTest::keyClick(control<QLineEdit>(a, c.shiftEnterIn), Qt::Key_Return, Qt::ShiftModifier);
        else
            control<QPushButton>(a, "Command5")->click();
        ASSERT_TRUE(zed.waitForText("multichat;"));
        const QString decoded = decodedLine(zed.received, "multichat");
        EXPECT_TRUE(matchesShape(decoded, QString::fromUtf16(c.shown))) << decoded.toStdString();
        EXPECT_TRUE(control<QTextEdit>(a, "TextBox7")->toPlainText().endsWith("Ann: " + decoded + "\n"))
            << control<QTextEdit>(a, "TextBox7")->toPlainText().toStdString();
        for (const char* box : {"TextBox6", "TextBox8", "TextBox9", "Text4"})
            EXPECT_TRUE(control<QLineEdit>(a, box)->text().isEmpty()) << box;
    }
}

// Strokes from the teacher take the text colour a sweep or "Reset colors"
// gives, as the own pen does.
TEST_F(ClientWindow, ReceivedStrokesTakeTheWindowsTextColour)
{
    ASSERT_TRUE(m_ann.join("Ann"));
    auto& a = *m_ann.window;
    auto* other = control<widgets::DrawingPad>(a, "picOther");
    auto teacherDraws = [&] {
        const int before = a.otherLines;
        m_teacher.server->sendToEvery(
            chat::protocol::drawMessage(chat::protocol::MessageId::TeacherDraw, 300, 300, 2000, 1500));
        return waitUntil([&] { return a.otherLines > before; });
    };
    const QColor navy(0, 0, 128);
    control<QRadioButton>(a, "Radiocolor", 1)->setChecked(true);
    emit control<widgets::ColorPalette>(a, "Picture1")->picked(navy);
    ASSERT_TRUE(teacherDraws());
    EXPECT_TRUE(hasInkOf(other, navy));

    control<QPushButton>(a, "Command22")->click(); // "Clear other"
    control<QPushButton>(a, "Command3")->click();  // "Reset colors"
    const QColor text = control<widgets::DrawingPad>(a, "picME")->penColor();
    ASSERT_NE(text, navy);
    ASSERT_TRUE(teacherDraws());
    EXPECT_TRUE(hasInkOf(other, text));
    EXPECT_FALSE(hasInkOf(other, navy));
}

// Once the traditional set is loaded, Ctrl+Space in any pinyin box of the
// window hides it, whichever set is in use; the tone digit of the pinyin
// answer box marks the vowel before the caret.
TEST_F(ClientWindow, CtrlSpaceHidesTheWindowAndToneDigitsMarkTheVowelAtTheCaret)
{
    auto& a = *m_ann.window;
    a.onLoad();
    control<QRadioButton>(a, "Option1")->setChecked(true); // traditional
    for (const char* set : {"Option1", "ChineseChar"}) {
        control<QRadioButton>(a, set)->setChecked(true);
        for (const char* box : {"TextBox2", "TextBox6", "TextBox1"}) {
            SCOPED_TRACE(std::string(set) + " " + box);
            a.show();
            QTest::keyClick(control<QLineEdit>(a, box), Qt::Key_Space, Qt::ControlModifier);
            EXPECT_FALSE(a.isVisible());
        }
    }

    auto* answer = control<QLineEdit>(a, "Textbox11");
    QTest::keyClicks(answer, "mn");
    QTest::keyClick(answer, Qt::Key_Left);
    QTest::keyClicks(answer, "a1");
    EXPECT_EQ(answer->text(), utf16(u"m\u0101n"));
    EXPECT_EQ(answer->cursorPosition(), 2);
}

// Every box and line of the window, with the fonts its load gave them,
// draws each tone vowel the program writes ("nĭ hăo" in the transcript).
TEST_F(ClientWindow, EveryPaneAndTranscriptDrawsEveryToneVowel)
{
    m_ann.window->onLoad();
    EXPECT_EQ(testsupport::boxesWithoutGlyphs(*m_ann.window, widgets::toneVowels()).join(u'\n').toStdString(), "");
}

// At the window's opening size, a long line of candidates in each input box
// leaves the window's size as it is.
TEST_F(ClientWindow, ALongCandidateLineNeverWidensTheWindow)
{
    auto& w = *m_ann.window;
    w.onLoad();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize opening = w.size();
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    const std::pair<const char*, const char*> inputs[] = {
        {"TextBox2", "Label5"}, {"TextBox6", "Label7"}, {"TextBox1", "Label3"}};
    for (const auto& [name, line] : inputs) {
        SCOPED_TRACE(name);
        auto* box = control<QLineEdit>(w, name);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(box))
                tabs->setCurrentIndex(i);
        box->setFocus();
        QTest::keyClicks(box, "zhong");
        QCoreApplication::processEvents();
        EXPECT_GT(control<QLabel>(w, line)->text().size(), 40);
        EXPECT_EQ(w.size(), opening);
        box->clear();
    }
}

TEST_F(ClientWindow, HelpOpensTheServerHelpText)
{
    m_ann.window->onLoad();
    control<QPushButton>(*m_ann.window, "Command17")->click();
    auto* help = static_cast<RecordingHelp*>(m_ann.registry.find<windows::HelpWindow>());
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->shown.size(), 1);
    EXPECT_TRUE(help->shown[0].endsWith("server.rtf"));
}

} // namespace

// A student turned away reads why in its chat pane, above the line that
// says the connection is closed: the class is full, or its nickname could
// pass for a classmate's.
TEST(ClientWindowRefused, ATurnedAwayStudentReadsWhyInItsChatPane)
{
    chat::server::ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    options.maxStudents = 2;
    RecordingView view;
    chat::server::ChatServer server(view, "Teacher", options);
    ASSERT_TRUE(server.pressServerButton());
    StudentMachine ann{server.serverPort()};
    ASSERT_TRUE(ann.join("Ann"));
    struct Case {
        const char* nick;
        QString why;
        QString after;
    };
    const Case cases[] = {
        {"ann", "Teacher :The nickname ann was not accepted: it could pass for Ann. Choose another one.",
         "Nick Colission Detected."},
        {"Bo", "Teacher :The class is full: all 2 places are taken. Try again when someone leaves.",
         "Your connections is closed."},
    };
    // The second case finds the places taken.
    StudentMachine cy{server.serverPort()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        if (QString::fromLatin1(c.nick) == "Bo") {
            ASSERT_TRUE(cy.join("Cy"));
        }
        StudentMachine st{server.serverPort()};
        st.window->onLoad();
        control<QLineEdit>(*st.window, "txtNick")->setText(QString::fromLatin1(c.nick));
        control<QLineEdit>(*st.window, "TxtRemoteHost")->setText(QStringLiteral("127.0.0.1"));
        control<QPushButton>(*st.window, "cmdConnect")->click();
        const auto pane = [&] { return control<QPlainTextEdit>(*st.window, "txtChat")->toPlainText(); };
        ASSERT_TRUE(waitUntil([&] { return pane().contains(c.after); }, 10000)) << pane().toStdString();
        EXPECT_TRUE(pane().contains(c.why + "\n" + c.after)) << pane().toStdString();
        EXPECT_EQ(control<QPushButton>(*st.window, "cmdConnect")->text(), "Connect");
        EXPECT_FALSE(st.window->client().hasJoined());
    }
}
