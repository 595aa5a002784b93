/*
 * Builds a classroom by opening its three store files in the program folder, then wires its
 * services to the server's dispatcher and signals. open stops at the first store that fails and
 * returns nullptr, which frees any store already opened. The destructor clears the dispatcher's
 * handlers so that it keeps no pointers to members being destroyed.
 */
#include "chat/classroom/Classroom.h"

#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/TestView.h"
#include "chat/server/ChatServer.h"
#include "dictionary/DictionaryFiles.h"

namespace chat::classroom {

std::unique_ptr<Classroom> Classroom::open(const QDir& folder, server::ChatServer& server, TestView& view,
                                           QString* error)
{
    auto students = StudentStore::open(folder.filePath(studentsFile()), error);
    if (!students)
        return nullptr;
    auto board = BoardStore::open(folder.filePath(boardFile()), error);
    if (!board)
        return nullptr;
    auto lists = ListStore::open(folder.filePath(dictionary::studyListFile()), error);
    if (!lists)
        return nullptr;
    return std::unique_ptr<Classroom>(
        new Classroom(std::move(students), std::move(board), std::move(lists), server, view));
}

// Members are built in their declared order, so the roster and panel exist before the services
// that take them.
Classroom::Classroom(std::unique_ptr<StudentStore> students, std::unique_ptr<BoardStore> board,
                     std::unique_ptr<ListStore> lists, server::ChatServer& server, TestView& view)
    : m_server(server)
    , m_students(std::move(students))
    , m_boardStore(std::move(board))
    , m_lists(std::move(lists))
    , m_roster(server)
    , m_panel(view)
    , m_login(*m_students, m_panel, server, m_roster, view)
    , m_board(*m_boardStore, server, m_roster)
    , m_engine(m_panel, *m_lists, *m_students, server, m_roster, view)
{
    server.dispatcher().setLoginHandler(&m_login);
    server.dispatcher().setBoardHandler(&m_board);
    server.dispatcher().setAnswerHandler(&m_engine);
    // With m_board as context, the connection ends when the board service is destroyed.
    QObject::connect(&server, &server::ChatServer::studentGone, &m_board, [this](int k) { studentLeft(k); });
    QObject::connect(&m_board, &BoardService::postRefused, &m_board,
                     [&view](const QString& text) { view.teacherNote(text); });
}

Classroom::~Classroom()
{
    m_server.dispatcher().setLoginHandler(nullptr);
    m_server.dispatcher().setBoardHandler(nullptr);
    m_server.dispatcher().setAnswerHandler(nullptr);
}

void Classroom::studentLeft(int socket)
{
    m_login.forget(socket);
    m_board.forget(socket);
    m_panel.studentLeft(socket);
}

} // namespace chat::classroom
