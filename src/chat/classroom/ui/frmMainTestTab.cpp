// The " Test" tab: the classroom's test panel and the stores behind it.
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/ui/TestTab.h"
#include "chat/classroom/ui/frmMainControls.h"
#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/SpeechPanel.h"
#include "windows/ListViewerWindow.h"
#include "windows/StudentRecordsWindow.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace chat::classroom {

void frmMain::buildTests()
{
    TestTab::Hooks hooks;
    hooks.showSeconds = [this](const QString& text) { m_ui->StatusBar1[4]->setText(text); };
    hooks.showStatus = [this](const QString& text) { m_ui->StatusNote->setText(text); };
    hooks.speak = [this](const QString& word) { m_speech->speakText(word); };
    hooks.canSpeak = [this] { return m_speech->hasAudioOutput(); };
    hooks.showMessage = [this](const QString& text) {
        if (context().dialogs)
            context().dialogs->message(this, QStringLiteral("Brushtalk"), text);
    };
    hooks.teacherNote = [this](const QString& text) {
        appendToPane(server::Pane::Chat, text + QStringLiteral("\r\n"));
    };
    hooks.hideWindow = [this] { hide(); };
    hooks.openListViewer = [this] {
        if (context().windows)
            context().windows->get<windows::ListViewerWindow>().show();
    };
    hooks.openRecords = [this] {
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

void frmMain::openClassroom()
{
    QString error;
    m_classroom = classroom::Classroom::open(QDir(context().folder.path()), *m_server, *m_testTab, &error);
    if (!m_classroom) {
        m_ui->StatusNote->setText(QStringLiteral("Tests: ") + error);
        return;
    }
    if (!m_testTable.isEmpty())
        m_classroom->engine().setListTable(m_testTable);
    m_testTab->attach(m_classroom->engine(), m_classroom->panel());
    studentLeft = [this](int socket) {
        if (m_classroom)
            m_classroom->studentLeft(socket);
    };
}

} // namespace chat::classroom
