#pragma once

#include "chat/classroom/TeacherRoom.h"
#include "chat/server/ServerSettings.h"
#include "chat/server/ServerView.h"
#include "windows/ChatServerWindow.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace chat::common {
class BoardCompose;
class BoardTab;
class ChatSettingsTab;
class ChatTab;
class ChineseChatTab;
class MultiChatTab;
class PinyinChatTab;
} // namespace chat::common
namespace platform {
class SpeechSession;
}
namespace widgets {
class SpeechPanel;
}

namespace chat::classroom {

class TestTab;

// The teacher's chat window: makes the class it shows (TeacherRoom: the
// server, the teacher's sends, the classroom) with the maker it is given,
// and passes the teacher's sends, strokes, fonts and colours to it. One
// compose buffer per compose box; the test word's box of the test tab feeds
// none. The " Test" tab and the two pages of MsgTab take one widget each
// (installTestPanel, installBoardPage), whose boxes join the font lists
// (addChineseFontBox, addOtherFontBox; the colour sweep finds every box of
// the window by itself).
class frmMain : public windows::ChatServerWindow, public server::ServerView {
    Q_OBJECT
public:
    static constexpr int kMiniBoxes = 16;

    // Makes the class the window shows, reporting to the window and to its
    // " Test" tab.
    using RoomMaker = std::function<std::unique_ptr<TeacherRoom>(server::ServerView&, TestView&)>;

    frmMain(platform::AppContext& context, const RoomMaker& makeRoom);
    ~frmMain() override;

    void onLoad() override;
    void onQueryUnload() override;
    void setTestTable(const QString& table) override;

    // The class: its server, the teacher's sends, the classroom and board.
    TeacherRoom& room() { return *m_room; }

    // ---- hooks of the classroom work
    void installTestPanel(QWidget* panel);
    // page 0 "Chinese Message Board", page 1 "Write new Message / Reply to message"
    void installBoardPage(int page, QWidget* content);
    // Joins a box to the end of a font list and gives it the list's font.
    void addChineseFontBox(QWidget* box);
    void addOtherFontBox(QWidget* box);
    QString& chinaChatCode();

    // The message board on MsgTab, and the " Test" tab.
    common::BoardTab* board() const { return m_board; }
    TestTab* testTab() const { return m_testTab; }
    // Lists the board as stored ("Refresh Message Board").
    void ReadTables();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    // ServerView
    void appendToPane(server::Pane pane, const QString& text) override;
    void showUserList(const QStringList& entries) override;
    void setStudentName(int socket, const QString& name) override;
    void resetStudent(int socket) override;
    void restoreTeacherNick() override;
    void clearTeacherPads() override;
    void drawStudentLine(int socket, const QLineF& full, const server::Pen& fullPen, const QLineF& mini,
                         const server::Pen& miniPen) override;
    void clearStudentDrawing(int socket) override;
    void setStatus(const QString& text) override;
    void setServerCaption(const QString& caption) override;

    // The sends, as their buttons and keys run them.
    void sendChatLine();
    void SendChat_Click();
    void Command6_Click();
    void Command10_Click();
    void renameTeacher();

    const QString& pinyinChatCode() const;
    const QString& multiChatCode() const;
    int selectedMiniBox() const { return m_selectedMiniBox; }
    const server::ServerSettings::Record& settingsRecord() const { return m_record; }

private:
    struct Controls;

    void build();
    QWidget* buildServerTab();
    QWidget* buildCalligraphyTab();
    QWidget* buildSettingsTab();
    void wire();
    void wireDrawing();
    void wireSettings();
    void buildBoard();
    void buildTests();
    void openRoom();
    void showNote(const QString& text);
    void showKeyLocks();
    bool postToBoard(const common::BoardCompose& post, bool reply, QString* error);

    // A chat tab's send: the line goes out by the recipient rule, the
    // teacher's own conversation shows it, and writing starts over; a line
    // that reached no one stays, and the conversation says why.
    using TeacherSend = server::TeacherChat::Sent (server::TeacherChat::*)(const QString& nick, const QString& code,
                                                                           const QString& shown);
    void sendFrom(common::ChatTab& tab, TeacherSend send);

    void startServer();
    // The teacher chose a user-list entry: it names the selected mini box
    // and, while one recipient is to be chosen, whom her lines reach.
    void userChosen(int entry);
    // Lblusers, while one recipient is to be chosen: the chosen entry as it
    // reads now, that its student has left, that the place chosen was
    // empty, or that nobody is chosen.
    void showRecipient();
    void setPenWidthText(const QString& text);
    void loadSettings();
    void save(const QList<server::ServerSettings::Field>& fields);
    void showSettingsError(const QString& error);

    std::unique_ptr<Controls> m_ui;
    common::ChineseChatTab* m_chinese = nullptr;
    common::PinyinChatTab* m_pinyin = nullptr;
    common::MultiChatTab* m_multi = nullptr;
    common::ChatSettingsTab* m_settings = nullptr;
    std::unique_ptr<TeacherRoom> m_room;
    server::ServerSettings::Record m_record;
    int m_selectedMiniBox = 0;
    QString m_nickTag;           // the nickname as last confirmed (txtNick's Tag)
    bool m_strokeStarts = false; // the next piece of picME is a press
    // The teacher's voice, its own apart from the main window's, and the panel that shows it.
    std::unique_ptr<platform::SpeechSession> m_voice;
    widgets::SpeechPanel* m_speech = nullptr;
    common::BoardTab* m_board = nullptr;
    TestTab* m_testTab = nullptr;
};

} // namespace chat::classroom
