#pragma once

#include "chat/classroom/StatusNotes.h"
#include "chat/server/ChatServer.h"
#include "chat/server/TeacherChat.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <memory>

namespace chat::server {
class ServerView;
}

namespace chat::classroom {

class BoardService;
class BoardStore;
class Classroom;
class ServerRoster;
class TestView;

// The teacher's class without its window: the chat server with the
// teacher's own sends, and the classroom on it (its stores, log-in, the
// board service and the test engine). When the classroom's files cannot be
// opened, the board opens on its own, so one board service answers the
// students either way. The window that shows the room makes it with its
// views and only wires its controls to it; the notes for its status bar are
// kept here.
class TeacherRoom : public QObject {
    Q_OBJECT
public:
    // The server, reporting to `view`, and the teacher's sends are there
    // from now on; the tests report to `tests` once the classroom opens.
    // Entry 0 of the user list is empty until the window names the teacher.
    TeacherRoom(const QDir& programFolder, server::ServerView& view, TestView& tests,
                server::ChatServerOptions options = {}, QObject* parent = nullptr);
    ~TeacherRoom() override;

    // Opens the classroom on "students.mdb", "MsgBoard.mdb" and
    // "vivovarivedovi.mdb" of the program folder (or the board alone); what
    // cannot be opened becomes a note. Once, before the server listens.
    void open();

    server::ChatServer& server() { return *m_server; }
    server::TeacherChat& teacher() { return *m_teacher; }
    // None when one of the classroom's files could not be opened.
    Classroom* classroom() const { return m_classroom.get(); }
    // None when "MsgBoard.mdb" could not be opened.
    BoardStore* boardStore() const { return m_boardStore; }
    BoardService* boardService() const { return m_boardService; }
    StatusNotes& notes() { return m_notes; }

    // The list the tests ask from, also before the classroom opens.
    void setListTable(const QString& table);
    // The student on socket k has left and its place is emptied.
    void studentLeft(int socket);

signals:
    // The board's posts changed (a student's post, or the teacher's).
    void boardChanged();

private:
    void openBoardAlone();

    QDir m_folder;
    QString m_listTable;
    TestView& m_tests;
    StatusNotes m_notes;
    std::unique_ptr<server::ChatServer> m_server;
    std::unique_ptr<server::TeacherChat> m_teacher;
    // The board alone, when the classroom cannot open.
    std::unique_ptr<BoardStore> m_ownBoardStore;
    std::unique_ptr<ServerRoster> m_roster;
    std::unique_ptr<BoardService> m_ownBoardService;
    BoardStore* m_boardStore = nullptr;
    BoardService* m_boardService = nullptr;
    // Last, so it goes first: it unhooks itself from the server's dispatcher.
    std::unique_ptr<Classroom> m_classroom;
};

} // namespace chat::classroom
