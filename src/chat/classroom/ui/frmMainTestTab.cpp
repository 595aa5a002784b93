// The " Test" tab: the classroom's test panel.
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/ui/TestTab.h"
#include "chat/classroom/ui/frmMainControls.h"
#include "input/CharacterIndex.h"
#include "platform/SpeechSession.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/SpeechPanel.h"
#include "windows/ListViewerWindow.h"
#include "windows/StudentRecordsWindow.h"

#include <QLabel>

namespace chat::classroom {

// Builds the test tab with hooks that send its output into this window: the countdown, notes,
// speech, dialogs, chat lines and the other windows. It then sets the tab on its page, enrols its
// boxes in the font lists and gives it the speech panel.
void frmMain::buildTests()
{
    TestTab::Hooks hooks;
    // The countdown has status panel 4 to itself, apart from the notes panel, so neither one wipes
    // the other.
    hooks.showSeconds = [this](const QString& text) { m_ui->StatusBar1[4]->setText(text); };
    hooks.showStatus = [this](const QString& text) { m_room->notes().show(text, StatusNotes::Lasts::UntilNextTest); };
    hooks.speak = [this](const QString& word) { m_speech->speakText(word); };
    // Asks the teacher's own voice session, not the main window's.
    hooks.canSpeak = [this] { return m_voice->hasAudioOutput(); };
    hooks.showMessage = [this](const QString& text) {
        // With no dialogs service the message is dropped without a word.
        if (context().dialogs)
            context().dialogs->message(this, QStringLiteral("Brushtalk"), text);
    };
    hooks.teacherNote = [this](const QString& text) {
        // The CRLF ends the note's own line in the chat pane.
        appendToPane(server::Pane::Chat, text + QStringLiteral("\r\n"));
    };
    hooks.hideWindow = [this] { hide(); };
    hooks.openListViewer = [this] {
        // With no window registry the list viewer is not opened.
        if (context().windows)
            context().windows->get<windows::ListViewerWindow>().show();
    };
    hooks.openRecords = [this] {
        // With no window registry the student records are not opened.
        if (context().windows)
            context().windows->get<windows::StudentRecordsWindow>().show();
    };
    m_testTab = new TestTab(std::move(hooks), input::characterIndex());
    installTestPanel(m_testTab);
    for (QWidget* box : m_testTab->chineseBoxes())
        addChineseFontBox(box);
    for (QWidget* box : m_testTab->otherBoxes())
        addOtherFontBox(box);
    m_testTab->readAloudBy(*m_speech);
}

} // namespace chat::classroom
