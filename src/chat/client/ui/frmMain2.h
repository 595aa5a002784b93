#pragma once

#include "chat/client/BoardHandler.h"
#include "chat/client/ChatClient.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/ClientView.h"
#include "chat/client/TestClient.h"
#include "chat/client/TestClientView.h"
#include "chat/client/ui/FrmNewStudent.h"
#include "chat/common/PostPace.h"
#include "chat/common/ReceivedBoard.h"
#include "windows/ChatClientWindow.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;

namespace chat::common {
class BoardCompose;
class BoardTab;
class ChatSettingsTab;
class ChineseChatTab;
class MultiChatTab;
class PinyinChatTab;
} // namespace chat::common
namespace input {
class PinyinBox;
}

namespace chat::client {

// The student's chat window: shows what the client engine reports and
// passes the student's clicks and keys to it. One compose buffer per
// compose box (the Chinese chat's, the pinyin chat's and the multi chat's).
class frmMain2 : public windows::ChatClientWindow, public ClientView, public BoardHandler, public TestClientView {
    Q_OBJECT
public:
    explicit frmMain2(platform::AppContext& context);
    frmMain2(platform::AppContext& context, const ClientOptions& options);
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
    void showBoardWait(const QString& text) override;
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
    void showAnswerFull() override;

    // BoardHandler: the board as the teacher sent it.
    void boardRows(protocol::MessageId id, const QString& rows) override;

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
    const QString& chineseCode() const;
    const QString& pinyinCode() const;
    const QString& multiCode() const;

    // The message board on its "Msg board" tab.
    common::BoardTab* board() const { return m_board; }

private:
    struct Controls;

    void build();
    QWidget* buildMainTab();
    QWidget* buildSettingsTab();
    QWidget* buildTestTab();
    void wireTest();
    void showChineseAnswer();
    // A key of the test tab's boxes; true when it is used up.
    bool testKey(QObject* watched, QKeyEvent* key);
    QWidget* buildBoardTab();
    bool postToBoard(const common::BoardCompose& post, bool reply, QString* error);
    void wire();

    void wireSettings();
    void loadSettings();
    void setPenWidthText(const QString& text);
    void setPeerLink(bool on);
    void save(const QList<ClientSettings::Field>& fields);

    std::unique_ptr<Controls> m_ui;
    common::ChineseChatTab* m_chinese = nullptr;
    common::PinyinChatTab* m_pinyin = nullptr;
    common::MultiChatTab* m_multi = nullptr;
    common::ChatSettingsTab* m_settings = nullptr;
    std::unique_ptr<ChatClient> m_client;
    ClientSettings::Record m_record;
    input::PinyinBox* m_answerInput = nullptr;
    std::unique_ptr<TestClient> m_test;
    QPointer<FrmNewStudent> m_newStudent;
    common::BoardTab* m_board = nullptr;
    common::ReceivedBoard m_received;
    common::PostPace m_boardPace;         // this student's posts against the server's rate
    std::function<void()> m_tellLineFull; // "the line is full", one message box at a time
};

} // namespace chat::client
