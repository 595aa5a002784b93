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

Classroom::Classroom(std::unique_ptr<StudentStore> students, std::unique_ptr<BoardStore> board,
                     std::unique_ptr<ListStore> lists, server::ChatServer& server, TestView& view)
    : server_(server)
    , students_(std::move(students))
    , boardStore_(std::move(board))
    , lists_(std::move(lists))
    , roster_(server)
    , panel_(view)
    , login_(*students_, panel_, server, roster_, view)
    , board_(*boardStore_, server, roster_)
    , engine_(panel_, *lists_, *students_, server, roster_, view)
{
    server.dispatcher().setLoginHandler(&login_);
    server.dispatcher().setBoardHandler(&board_);
    server.dispatcher().setAnswerHandler(&engine_);
    QObject::connect(&server, &server::ChatServer::studentGone, &board_, [this](int k) { studentLeft(k); });
    QObject::connect(&board_, &BoardService::postRefused, &board_, [&view](const QString& text) { view.teacherNote(text); });
}

Classroom::~Classroom()
{
    server_.dispatcher().setLoginHandler(nullptr);
    server_.dispatcher().setBoardHandler(nullptr);
    server_.dispatcher().setAnswerHandler(nullptr);
}

void Classroom::studentLeft(int socket)
{
    login_.forget(socket);
    board_.forget(socket);
    panel_.studentLeft(socket);
}

} // namespace chat::classroom
