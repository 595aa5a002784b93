/*
 * Puts real client windows and a real server engine on loopback for tests that drive the user
 * interface. PokingWindow passes each overridden view call to the real window first, then pokes
 * the Probe so a wait re-checks after the widgets have changed. StudentMachine builds one
 * student's program state in a temporary folder, links the context to its window registry with a
 * recording help window, and creates the window. Its join method works the window's own boxes and
 * button. TeacherServer starts a listening engine on a port chosen by the system, which students
 * read back through serverPort.
 */
#pragma once

// Client windows on a teacher's server engine over loopback: each window
// wakes the waits of ChatTestSupport.h whenever the engine shows something.
#include "ChatTestSupport.h"

#include "chat/client/ui/frmMain2.h"
#include "chat/server/ChatServer.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/RecordingDialogs.h"
#include "windows/HelpWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace chattest {

// The base call comes before the poke, so a condition that reads the widgets already sees the
// change. otherLines counts the lines drawn from other users.
class PokingWindow : public chat::client::frmMain2 {
public:
    using frmMain2::frmMain2;
    void appendToPane(chat::client::Pane pane, const QString& text) override
    {
        frmMain2::appendToPane(pane, text);
        Probe::instance().poke();
    }
    void addUser(const QString& name) override
    {
        frmMain2::addUser(name);
        Probe::instance().poke();
    }
    void drawOtherLine(const QLineF& line, const chat::client::Pen& pen) override
    {
        frmMain2::drawOtherLine(line, pen);
        ++otherLines;
        Probe::instance().poke();
    }
    void setConnectButton(const QString& caption, bool enabled) override
    {
        frmMain2::setConnectButton(caption, enabled);
        Probe::instance().poke();
    }
    void boardRows(chat::protocol::MessageId id, const QString& rows) override
    {
        frmMain2::boardRows(id, rows);
        Probe::instance().poke();
    }
    void showBoardWait(const QString& text) override
    {
        frmMain2::showBoardWait(text);
        Probe::instance().poke();
    }
    void appendTranscript(const QString& text) override
    {
        frmMain2::appendTranscript(text);
        Probe::instance().poke();
    }
    void showSecondsLeft(const QString& text) override
    {
        frmMain2::showSecondsLeft(text);
        Probe::instance().poke();
    }
    void showLoggedIn(bool loggedIn) override
    {
        frmMain2::showLoggedIn(loggedIn);
        Probe::instance().poke();
    }
    void showNewId(const QString& id) override
    {
        frmMain2::showNewId(id);
        Probe::instance().poke();
    }
    void showMessage(const QString& text) override
    {
        frmMain2::showMessage(text);
        Probe::instance().poke();
    }
    int otherLines = 0;
};

// Keeps the path of each file asked for instead of showing it.
class RecordingHelp : public windows::HelpWindow {
public:
    using windows::HelpWindow::HelpWindow;
    void showFile(const QString& path) override { shown << path; }
    QStringList shown;
};

// The id box of the test tab's "Create Student ID" frame. The registration
// window, while it is open, holds a box of the same design name.
inline QLineEdit* createdIdBox(const QWidget& window)
{
    // The lookup starts from the FrameCreate group, so it returns the test tab's box rather than
    // the registration window's box of the same name.
    return testsupport::control<QLineEdit>(testsupport::control<QGroupBox>(window, "FrameCreate"), "Text5");
}

// One student's machine: its program folder, dialogs and window.
struct StudentMachine {
    // The members are declared in the order their construction needs: folder, dialogs, state,
    // context, then the registry built from the context. The context's windows pointer can only be
    // set once the registry exists.
    explicit StudentMachine(quint16 serverPort)
        : context{state, platform::ProgramFolder(dir.path()), &dialogs, nullptr, {}, {}}
        , registry(context)
    {
        context.windows = &registry;
        // Registers RecordingHelp for HelpWindow, so the paths the window asks to show end up in
        // shown.
        registry.registerWindow<windows::HelpWindow, RecordingHelp>();
        chat::client::ClientOptions options;
        options.serverPort = serverPort;
        options.peer.address = QHostAddress::LocalHost;
        // Port 0 lets each student's peer link get its own free port, so several machines can run
        // in one test.
        options.peer.listenPort = 0;
        window = std::make_unique<PokingWindow>(context, options);
    }
    // The window is destroyed first. Then the registry unloads any other windows it opened while
    // the context, state and dialogs they were built with still exist.
    ~StudentMachine()
    {
        window.reset();
        registry.unloadAll();
    }

    // Loads the window, types the host and nickname and connects.
    bool join(const QString& nick)
    {
        // Loads the window before filling the nickname and host boxes, then clicks connect.
        // Returns whether the engine joins within waitUntil's default 5 s.
        window->onLoad();
        testsupport::control<QLineEdit>(*window, "txtNick")->setText(nick);
        testsupport::control<QLineEdit>(*window, "TxtRemoteHost")->setText(QStringLiteral("127.0.0.1"));
        testsupport::control<QPushButton>(*window, "cmdConnect")->click();
        return waitUntil([&] { return window->client().hasJoined(); });
    }

    QTemporaryDir dir;
    testsupport::RecordingDialogs dialogs;
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context;
    platform::WindowRegistry registry;
    std::unique_ptr<PokingWindow> window;
};

// The teacher's server engine on loopback.
struct TeacherServer {
    TeacherServer()
    {
        chat::server::ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        // Port 0 lets the system choose the port; students read it back with serverPort.
        options.port = 0;
        server = std::make_unique<chat::server::ChatServer>(view, "Teacher", options);
        // Starts listening before any student is created.
        server->pressServerButton();
    }
    RecordingView view;
    std::unique_ptr<chat::server::ChatServer> server;
};

} // namespace chattest
