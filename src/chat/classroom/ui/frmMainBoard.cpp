// The "Msg board" tab: the board's pages on MsgTab, on the room's board.
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/ui/frmMainControls.h"
#include "chat/common/BoardListing.h"
#include "chat/common/ui/BoardTab.h"
#include "input/CharacterIndex.h"

#include <QTabWidget>

namespace chat::classroom {

// Builds the board on MsgTab with two hooks that reach the room's board service, puts its reading
// page on page 0 and its compose page on page 1, and enrols its boxes in the font lists.
void frmMain::buildBoard()
{
    common::BoardTab::Hooks hooks;
    hooks.refresh = [this] {
        // A room without a board service skips the reload, and the refresh only lists what the
        // store already holds.
        if (BoardService* service = m_room->boardService())
            service->reload();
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

void frmMain::ReadTables()
{
    const BoardStore* store = m_room->boardStore();
    // With no store the board keeps the listing it already shows.
    if (!store)
        return;
    // Subjects and replies are read separately and merged by common::boardEntries into the one
    // listing the tab shows.
    m_board->showEntries(common::boardEntries(common::subjectRows(postsOf(store->subjects())),
                                              common::replyRows(postsOf(store->replies()))));
}

bool frmMain::postToBoard(const common::BoardCompose& post, bool reply, QString* error)
{
    BoardService* service = m_room->boardService();
    // The post is refused with an error text that says it is kept.
    if (!service) {
        *error = QStringLiteral("The message board could not be opened; the post was not stored. It is kept.");
        return false;
    }
    // A reply goes under the subject the compose names; otherwise a new subject is started.
    // Heading and message both go as their code text.
    return reply ? service->postReply(post.replySubjectId(), post.heading.code(), post.message.code(), error)
                 : service->postSubject(post.heading.code(), post.message.code(), error);
}

} // namespace chat::classroom
