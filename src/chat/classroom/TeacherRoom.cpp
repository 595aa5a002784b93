/*
 * Builds the teacher's chat server and the teacher's sends at construction. open then tries to
 * open the whole classroom and, if that fails, the message board alone. Either way m_boardStore
 * and m_boardService point at the one board in use, owned by the classroom or by this room. Its
 * signals feed boardChanged and the status notes. A list table chosen before open is remembered
 * and handed to the test engine once the classroom exists.
 */
#include "chat/classroom/TeacherRoom.h"

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/ServerRoster.h"

namespace chat::classroom {

using Lasts = StatusNotes::Lasts;

TeacherRoom::TeacherRoom(const QDir& programFolder, server::ServerView& view, TestView& tests,
                         server::ChatServerOptions options, QObject* parent)
    : QObject(parent)
    , m_folder(programFolder)
    , m_tests(tests)
    , m_server(std::make_unique<server::ChatServer>(view, QString(), std::move(options)))
    , m_teacher(std::make_unique<server::TeacherChat>(*m_server))
{
    // A refused connection becomes a note that clears itself after a while.
    connect(m_server.get(), &server::ChatServer::classFull, this, [this](const QString& address) {
        m_notes.show(QStringLiteral("The class is full: a student at %1 was turned away").arg(address), Lasts::AWhile);
    });
}

TeacherRoom::~TeacherRoom()
{
    // The board's own service goes before the server whose dispatcher calls it.
    m_server->dispatcher().setBoardHandler(nullptr);
}

void TeacherRoom::open()
{
    QString error;
    // error receives the reason when a classroom file cannot be opened; the board alone is then
    // tried.
    m_classroom = Classroom::open(m_folder, *m_server, m_tests, &error);
    if (m_classroom) {
        // An empty m_listTable means no list was chosen, and the engine keeps its default,
        // ListStore::modelList().
        if (!m_listTable.isEmpty())
            m_classroom->engine().setListTable(m_listTable);
        // Every test start clears the note panel.
        connect(&m_classroom->engine(), &TestEngine::testStarted, &m_notes, &StatusNotes::clear);
        m_boardStore = &m_classroom->boardStore();
        m_boardService = &m_classroom->board();
    } else {
        m_notes.show(QStringLiteral("Tests: ") + error, Lasts::UntilNextTest);
        openBoardAlone();
    }
    // Neither the classroom nor the board alone opened, so there are no board signals to connect.
    if (!m_boardService)
        return;
    connect(m_boardService, &BoardService::boardChanged, this, &TeacherRoom::boardChanged);
    connect(m_boardService, &BoardService::postRefused, this,
            [this](const QString& text) { m_notes.show(text, Lasts::AWhile); });
}

void TeacherRoom::openBoardAlone()
{
    QString error;
    m_ownBoardStore = BoardStore::open(m_folder.filePath(boardFile()), &error);
    if (!m_ownBoardStore) {
        m_notes.show(QStringLiteral("Message board: ") + error, Lasts::UntilNextTest);
        return;
    }
    // The roster, store and service are members because the dispatcher and the connections keep
    // pointers to them.
    m_roster = std::make_unique<ServerRoster>(*m_server);
    m_ownBoardService = std::make_unique<BoardService>(*m_ownBoardStore, *m_server, *m_roster);
    m_server->dispatcher().setBoardHandler(m_ownBoardService.get());
    // Using the service as the connection context ends the connection when the service is
    // destroyed.
    connect(m_server.get(), &server::ChatServer::studentGone, m_ownBoardService.get(),
            [service = m_ownBoardService.get()](int socket) { service->forget(socket); });
    m_boardStore = m_ownBoardStore.get();
    m_boardService = m_ownBoardService.get();
}

void TeacherRoom::setListTable(const QString& table)
{
    m_listTable = table;
    // Without a classroom the table is only kept, and open passes it on later.
    if (m_classroom)
        m_classroom->engine().setListTable(table);
}

void TeacherRoom::studentLeft(int socket)
{
    if (m_classroom)
        m_classroom->studentLeft(socket);
}

} // namespace chat::classroom
