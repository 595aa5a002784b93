// The test tab: log-in, registration, the questions and the answers.
#include "chat/client/ui/FrmNewStudent.h"
#include "chat/client/ui/frmMain2.h"

#include "chat/client/ui/frmMain2Controls.h"
#include "chat/common/ui/LineBound.h"
#include "input/CharacterIndex.h"
#include "input/ToneMarks.h"
#include "input/ui/PinyinBox.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ChatWindowParts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace chat::client {

void frmMain2::wireTest()
{
    // Needs m_client already made: the test client works through it and reports to this window,
    // and the parser hands it the test messages.
    m_test = std::make_unique<TestClient>(*m_client, *this);
    m_client->parser().setTestHandler(m_test.get());

    input::PinyinInputMethod::Io io;
    io.compose = [this](const QString& shown, const QString& code) {
        // When addChinese refuses the character, false goes back to the input method and the
        // preview stays as it was.
        if (!m_test->addChinese(shown, code)) {
            // Told once the key is handled, never in the middle of the
            // input method's rewrite of its box.
            QMetaObject::invokeMethod(
                this, [this] { showMessage(TestClient::fullAnswerText()); }, Qt::QueuedConnection);
            return false;
        }
        showChineseAnswer();
        return true;
    };
    // Sending from the pinyin box does what the Send button does.
    io.send = [this] { Command6_Click(); };
    io.hideWindow = [this] { hide(); };
    m_answerInput = new input::PinyinBox(m_ui->TextBox1, m_ui->Label3, input::PinyinBoxPolicy::clientTest(), io,
                                         input::characterIndex());
    m_ui->TextBox4->installEventFilter(this);
    m_ui->Textbox11->installEventFilter(this);
    // The pinyin and English answers take text every way, up to the room
    // of a chat line: the server drops a student whose answer is longer.
    for (QLineEdit* box : {m_ui->Textbox11, m_ui->TextBox10})
        common::boundLine(box, &TestClient::answerFits, m_tellLineFull);

    connect(m_ui->Command18, &QPushButton::clicked, this, &frmMain2::Command18_Click);
    connect(m_ui->Command19, &QPushButton::clicked, this, &frmMain2::Command19_Click);
    connect(m_ui->Command6, &QPushButton::clicked, this, &frmMain2::Command6_Click);
    // Enter in either Latin answer box sends, as the button does.
    connect(m_ui->Textbox11, &QLineEdit::returnPressed, this, &frmMain2::Command6_Click);
    connect(m_ui->TextBox10, &QLineEdit::returnPressed, this, &frmMain2::Command6_Click);
    connect(m_ui->Command20, &QPushButton::clicked, this, &frmMain2::Command20_Click);
    connect(m_ui->Command21, &QPushButton::clicked, m_ui->Textbox11, &QLineEdit::clear);
    connect(m_ui->Command24, &QPushButton::clicked, m_ui->TextBox5, &QTextEdit::clear);
}

bool frmMain2::testKey(QObject* watched, QKeyEvent* key)
{
    // Backspace on the read-only preview is always used up, even when there was nothing to erase.
    if (watched == m_ui->TextBox4 && key->key() == Qt::Key_Backspace) {
        if (m_test->eraseLastChinese())
            showChineseAnswer();
        return true;
    }
    if (watched == m_ui->Textbox11 && key->text().size() == 1) {
        // A tone digit marks the vowel before the caret and is not typed.
        QString text = m_ui->Textbox11->text();
        const int caret = m_ui->Textbox11->cursorPosition();
        // A true result means the key was a tone digit and text now holds the marked vowel.
        if (input::ApplyToneMark(key->text().at(0), text, caret)) {
            // A marked vowel takes a byte more than the letter.
            if (!TestClient::answerFits(text)) {
                m_tellLineFull();
                return true;
            }
            m_ui->Textbox11->setText(text);
            // setText moves the caret to the end, so this puts it back where it was.
            m_ui->Textbox11->setCursorPosition(caret);
            return true;
        }
    }
    return false;
}

void frmMain2::showChineseAnswer()
{
    m_ui->TextBox4->setText(m_test->chinesePreview());
}

void frmMain2::Command18_Click()
{
    // The nickname box is passed to the client before each log-in and each answer.
    m_client->setNickname(m_ui->txtNick->text());
    m_test->logIn(m_ui->TxtStudentId->text());
}

void frmMain2::Command19_Click()
{
    // The QPointer turns null once the window deletes itself on close. The next click then builds
    // a fresh one and runs its onLoad; otherwise the open one is raised.
    if (!m_newStudent) {
        FrmNewStudent::Hooks hooks;
        hooks.nickname = [this] { return m_ui->txtNick->text(); };
        hooks.idText = [this] { return m_ui->TxtStudentId->text(); };
        m_newStudent = new FrmNewStudent(context(), *m_test, std::move(hooks), this);
        m_newStudent->setAttribute(Qt::WA_DeleteOnClose);
        m_newStudent->onLoad();
    }
    m_newStudent->show();
    m_newStudent->raise();
    m_newStudent->activateWindow();
}

void frmMain2::Command6_Click()
{
    m_client->setNickname(m_ui->txtNick->text());
    // A refused answer leaves every box as it was typed.
    if (!m_test->sendAnswer(m_ui->Textbox11->text(), m_ui->TextBox10->text()))
        return;
    m_ui->TextBox1->clear();
    // Tells the pinyin engine its box is now empty with the caret at 0, so its composing state
    // matches the cleared box.
    m_answerInput->engine().textChanged(QString(), 0);
    showChineseAnswer();
    m_ui->TextBox10->clear();
    m_ui->Textbox11->clear();
    // The boxes stay disabled until the test client enables one again.
    DisablaTxt();
}

void frmMain2::Command20_Click()
{
    // Clears the stored Chinese answer, then its preview, then the pinyin being typed.
    m_test->clearChinese();
    showChineseAnswer();
    m_ui->TextBox1->clear();
    m_answerInput->engine().textChanged(QString(), 0);
}

void frmMain2::DisablaTxt()
{
    m_ui->TextBox1->setEnabled(false);
    m_ui->Textbox11->setEnabled(false);
    m_ui->TextBox10->setEnabled(false);
}

// ---- what the test client shows

void frmMain2::appendTranscript(const QString& text)
{
    widgets::appendToPane(m_ui->TextBox5, text);
}

void frmMain2::showSecondsLeft(const QString& text)
{
    // Index 6 is the last of the seven panels.
    m_ui->StatusBar1[6]->setText(text);
}

void frmMain2::enableAnswerBox(AnswerBox box)
{
    // Any box other than Pinyin and Chinese means the English box.
    QLineEdit* edit = box == AnswerBox::Pinyin    ? m_ui->Textbox11
                      : box == AnswerBox::Chinese ? m_ui->TextBox1
                                                  : m_ui->TextBox10;
    edit->setEnabled(true);
    edit->setFocus();
}

void frmMain2::disableAnswerBoxes()
{
    DisablaTxt();
}

void frmMain2::showLoggedIn(bool loggedIn)
{
    // Green after log-in and red otherwise, the red that buildTestTab first set.
    m_ui->Command18->setStyleSheet(loggedIn ? QStringLiteral("background-color: #00ff00;")
                                            : QStringLiteral("background-color: #ff0000;"));
}

void frmMain2::showNewId(const QString& id)
{
    m_ui->Text5->setText(id);
    // The new id also fills the log-in box, ready for Command18.
    m_ui->TxtStudentId->setText(id);
}

void frmMain2::showMessage(const QString& text)
{
    // With no dialogs service, the message is dropped.
    if (context().dialogs)
        context().dialogs->message(this, windowTitle(), text);
}

void frmMain2::showAnswerFull()
{
    // This is the same notifier that the bounded answer boxes and testKey use.
    m_tellLineFull();
}

} // namespace chat::client
