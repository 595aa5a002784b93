#pragma once

#include "chat/classroom/ReceivedBoard.h"
#include "chat/client/BoardHandler.h"
#include "chat/client/ChatClient.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/ClientView.h"
#include "chat/client/TestClient.h"
#include "chat/client/TestClientView.h"
#include "chat/client/ui/FrmNewStudent.h"
#include "input/ToneMarks.h"
#include "windows/ChatClientWindow.h"

#include <QFont>
#include <QList>
#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTextEdit;

namespace chat::classroom {
class BoardCompose;
class BoardTab;
} // namespace chat::classroom
namespace input {
class PinyinBox;
}
namespace widgets {
class ColorPalette;
class ColorSwatch;
class DrawingPad;
class FontRow;
} // namespace widgets

namespace chat::client {

class ToneBox;

// The student's chat window: shows what the client engine reports and
// passes the student's clicks and keys to it. One compose buffer per
// compose box (the Chinese chat's, the pinyin chat's and the multi chat's).
class frmMain2 : public windows::ChatClientWindow, public ClientView, public BoardHandler, public TestClientView {
    Q_OBJECT
public:
    explicit frmMain2(platform::AppContext& context);
    frmMain2(platform::AppContext& context, ClientOptions options);
    ~frmMain2() override;

    void onLoad() override;
    void onQueryUnload() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    ChatClient& client() { return *m_client; }
    TestClient& test() { return *m_test; }
    // The registration window while it is open.
    FrmNewStudent* newStudentWindow() const { return m_newStudent; }

    // ClientView
    void appendToPane(Pane pane, const QString& text) override;
    void clearUserList() override;
    void addUser(const QString& name) override;
    void drawOtherLine(const QLineF& line, const Pen& pen) override;
    void clearOther() override;
    void setConnectButton(const QString& caption, bool enabled) override;
    void setStateText(const QString& text) override;
    void setStatusMessage(const QString& text) override;
    void showNickname(const QString& nick) override;
    void focusNickname() override;
    void reportError(const QString& title, const QString& text) override;

    // TestClientView
    void appendTranscript(const QString& text) override;
    void showSecondsLeft(const QString& text) override;
    void enableAnswerBox(AnswerBox box) override;
    void disableAnswerBoxes() override;
    void showLoggedIn(bool loggedIn) override;
    void showNewId(const QString& id) override;
    void showMessage(const QString& text) override;

    // BoardHandler: the board as the teacher sent it.
    void boardRows(protocol::MessageId id, const QString& rows) override;

    // Public operations of the fonts and colours.
    void ChineseFont();
    void NormalFont();
    void OcxColors();

    // The sends and clears, as their buttons run them.
    void Command10_Click();
    void Command8_Click();
    void Command9_Click();
    void Command5_Click();
    // The test tab's: log in, register, send the answer, clear the answers.
    void Command18_Click();
    void Command19_Click();
    void Command6_Click();
    void Command20_Click();
    void DisablaTxt();

    // The compose buffers.
    const QString& chineseCode() const { return m_chineseCode; }
    const QString& pinyinCode() const { return m_pinyinCode; }
    const QString& multiCode() const { return m_multiCode; }

    // Controls, named as the window's design names them.
    QTabWidget* SSTab1;
    std::array<QLabel*, 7> StatusBar1{};
    // "Main"
    QPlainTextEdit* txtChat;
    QComboBox* TxtMe;
    QPushButton* Command10;
    QPushButton* Command1;
    widgets::DrawingPad* picOther;
    widgets::DrawingPad* picME;
    QGroupBox* Settings;
    QLineEdit* txtNick;
    QLineEdit* TxtRemoteHost;
    QPushButton* cmdConnect;
    QLineEdit* txtWidth;
    QSlider* Slider1;
    widgets::ColorSwatch* Shape3;
    widgets::ColorPalette* pCol;
    QPushButton* cmdClear;
    QPushButton* Command22;
    QPushButton* Command17;
    QLabel* Lblusers;
    QLabel* lblST;
    // "Chinese chat"
    QLabel* Label5;
    QTextEdit* txtChinaChat;
    QLineEdit* TextBox2;
    QLineEdit* TextBox3;
    QPushButton* Command8;
    QPushButton* Command14;
    QPushButton* Command13;
    // "Multi chat"
    QLabel* Label7;
    QTextEdit* TextBox7;
    QLineEdit* TextBox6;
    QLineEdit* TextBox9;
    QLineEdit* Text4;
    QLineEdit* TextBox8;
    QPushButton* Command5;
    QPushButton* Command15;
    QPushButton* Command16;
    // "Test"
    QLabel* Label3;
    QTextEdit* TextBox5;
    QLineEdit* TxtStudentId;
    QPushButton* Command18;
    QPushButton* Command19;
    QLineEdit* Text5;
    QLineEdit* TextBox1;
    QLineEdit* TextBox4;
    QPushButton* Command20;
    QLineEdit* Textbox11;
    QPushButton* Command21;
    QLineEdit* TextBox10;
    QPushButton* Command24;
    QPushButton* Command6;
    // "Msg board"
    QTabWidget* MsgTab;
    classroom::BoardTab* board() const { return m_board; }
    QLabel* headingLabel;
    // "Pinyin chat"
    QTextEdit* Txtpinyin;
    QLineEdit* Text2;
    QPushButton* Command9;
    QPushButton* Command11;
    QPushButton* Command12;
    // "Settings"
    widgets::FontRow* ChineseFontRow;
    widgets::FontRow* OtherFontRow;
    widgets::ColorSwatch* Shape1;
    widgets::ColorSwatch* Shape2;
    widgets::ColorSwatch* Shape5;
    widgets::ColorSwatch* Shape4;
    std::array<QRadioButton*, 4> Radiocolor{};
    widgets::ColorPalette* Picture1;
    QPushButton* Command3;
    QRadioButton* ChineseChar;
    QRadioButton* Option1;
    QCheckBox* chkPeerLink;
    QListWidget* lstUsers;
    QPushButton* cmdRefresh;

private:
    void build();
    QWidget* buildMainTab();
    QWidget* buildChineseTab();
    QWidget* buildMultiTab();
    QWidget* buildPinyinTab();
    QWidget* buildSettingsTab();
    QWidget* buildTestTab();
    void wireTest();
    void showChineseAnswer();
    // A key of the test tab's boxes; true when it is used up.
    bool testKey(QObject* watched, QKeyEvent* key);
    QWidget* buildBoardTab();
    bool postToBoard(const classroom::BoardCompose& post, bool reply, QString* error);
    void wire();

    void chooseFont(bool chinese);
    void pickColor(const QColor& color);
    void resetColors();
    void setLabelStrips(const QColor& back, const QColor& fore, bool setBack, bool setFore);
    void setPenWidthText(const QString& text);
    void setCharacterSet(bool traditional);
    void setPeerLink(bool on);
    void save(const QList<ClientSettings::Field>& fields);
    QList<QWidget*> chineseFontBoxes() const;
    QList<QWidget*> otherFontBoxes() const;

    std::unique_ptr<ChatClient> m_client;
    ClientSettings::Record m_record;
    QFont m_dialogFont; // the font dialog's state, shared by both "Change font"
    QString m_chineseCode;
    QString m_pinyinCode;
    QString m_multiCode;
    input::PinyinBox* m_chineseInput = nullptr;
    input::PinyinBox* m_multiInput = nullptr;
    input::PinyinBox* m_answerInput = nullptr;
    std::unique_ptr<TestClient> m_test;
    QPointer<FrmNewStudent> m_newStudent;
    input::ToneKeys m_toneKeys; // the pinyin answer box's tone keys
    classroom::BoardTab* m_board = nullptr;
    classroom::ReceivedBoard m_received;
};

} // namespace chat::client
