#pragma once

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/ListStore.h"
#include "chat/classroom/LoginService.h"
#include "chat/classroom/ServerRoster.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestEngine.h"
#include "chat/classroom/TestPanel.h"

#include <QDir>

#include <memory>

namespace chat::server {
class ChatServer;
}

namespace chat::classroom {

class TestView;

// The classroom work of one chat server: the three stores (each its own
// connection), the test panel, log-in, the board and the test engine, all
// handed to the server's dispatcher.
class Classroom {
public:
    // Opens "students.mdb", "MsgBoard.mdb" and "vivovarivedovi.mdb" of the
    // program folder (creating missing ones); nullptr and error when one
    // cannot be opened.
    static std::unique_ptr<Classroom> open(const QDir& programFolder, server::ChatServer& server, TestView& view,
                                           QString* error = nullptr);
    ~Classroom();

    // The window's ServerView::resetStudent calls this: the student on
    // socket k left (with "closed" or by losing the connection).
    void studentLeft(int socket);

    StudentStore& students() { return *m_students; }
    BoardStore& boardStore() { return *m_boardStore; }
    ListStore& lists() { return *m_lists; }
    TestPanel& panel() { return m_panel; }
    LoginService& login() { return m_login; }
    BoardService& board() { return m_board; }
    TestEngine& engine() { return m_engine; }

private:
    Classroom(std::unique_ptr<StudentStore> students, std::unique_ptr<BoardStore> board,
              std::unique_ptr<ListStore> lists, server::ChatServer& server, TestView& view);

    server::ChatServer& m_server;
    std::unique_ptr<StudentStore> m_students;
    std::unique_ptr<BoardStore> m_boardStore;
    std::unique_ptr<ListStore> m_lists;
    ServerRoster m_roster;
    TestPanel m_panel;
    LoginService m_login;
    BoardService m_board;
    TestEngine m_engine;
};

} // namespace chat::classroom
