// The "Msg board" tab: the board's pages on MsgTab and the store behind them.
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/ServerRoster.h"
#include "chat/classroom/ui/frmMainControls.h"
#include "chat/common/BoardListing.h"
#include "chat/common/ui/BoardTab.h"
#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>

namespace chat::classroom {

void frmMain::buildBoard()
{
    common::BoardTab::Hooks hooks;
    hooks.refresh = [this] {
        if (m_boardService)
            m_boardService->reload();
        ReadTables();
    };
    hooks.post = [this](const common::BoardCompose& post, bool reply, QString* error) {
        return postToBoard(post, reply, error);
    };
    m_board = new common::BoardTab(*this, m_ui->MsgTab, "Command5", std::move(hooks), input::characterIndex());
    installBoardPage(0, m_board->readingPage());
    installBoardPage(1, m_board->composePage());
    for (QWidget* box : m_board->chineseBoxes())
        addChineseFontBox(box);
    for (QWidget* box : m_board->otherBoxes())
        addOtherFontBox(box);
}

void frmMain::openBoard()
{
    if (m_classroom) {
        // The classroom already answers the students' board requests and
        // forgets those who leave.
        m_boardStore = &m_classroom->boardStore();
        m_boardService = &m_classroom->board();
    } else {
        QString error;
        m_ownBoardStore =
            classroom::BoardStore::open(QDir(context().folder.path()).filePath(classroom::boardFile()), &error);
        if (!m_ownBoardStore) {
            m_ui->StatusNote->setText(QStringLiteral("Message board: ") + error);
            return;
        }
        m_roster = std::make_unique<classroom::ServerRoster>(*m_server);
        m_ownBoardService = std::make_unique<classroom::BoardService>(*m_ownBoardStore, *m_server, *m_roster);
        m_server->dispatcher().setBoardHandler(m_ownBoardService.get());
        connect(m_server.get(), &server::ChatServer::studentGone, m_ownBoardService.get(),
                [service = m_ownBoardService.get()](int socket) { service->forget(socket); });
        m_boardStore = m_ownBoardStore.get();
        m_boardService = m_ownBoardService.get();
    }
    connect(m_boardService, &classroom::BoardService::boardChanged, this, &frmMain::ReadTables);
    connect(m_boardService, &classroom::BoardService::postRefused, m_ui->StatusNote, &QLabel::setText);
    ReadTables();
}

void frmMain::ReadTables()
{
    if (!m_boardStore)
        return;
    m_board->showEntries(common::boardEntries(common::subjectRows(classroom::postsOf(m_boardStore->subjects())),
                                              common::replyRows(classroom::postsOf(m_boardStore->replies()))));
}

bool frmMain::postToBoard(const common::BoardCompose& post, bool reply, QString* error)
{
    if (!m_boardService) {
        *error = QStringLiteral("The message board could not be opened; the post was not stored. It is kept.");
        return false;
    }
    return reply ? m_boardService->postReply(post.replySubjectId(), post.heading.code(), post.message.code(), error)
                 : m_boardService->postSubject(post.heading.code(), post.message.code(), error);
}

} // namespace chat::classroom
