#pragma once

// The teacher's chat window on loopback, in a program folder of its own:
// it wakes the waits of ChatTestSupport.h whenever it shows something.
#include "ChatTestSupport.h"

#include "chat/classroom/TeacherRoom.h"
#include "chat/classroom/ui/frmMain.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/WindowRegistry.h"
#include "support/RecordingDialogs.h"
#include "windows/HelpWindow.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace chattest {

class PokingServerWindow : public chat::classroom::frmMain {
public:
    using frmMain::frmMain;
    void appendToPane(chat::server::Pane pane, const QString& text) override
    {
        frmMain::appendToPane(pane, text);
        Probe::instance().poke();
    }
    void showUserList(const QStringList& entries) override
    {
        frmMain::showUserList(entries);
        Probe::instance().poke();
    }
    void drawStudentLine(int socket, const QLineF& full, const chat::server::Pen& fullPen, const QLineF& mini,
                         const chat::server::Pen& miniPen) override
    {
        frmMain::drawStudentLine(socket, full, fullPen, mini, miniPen);
        ++studentLines;
        Probe::instance().poke();
    }
    void clearStudentDrawing(int socket) override
    {
        frmMain::clearStudentDrawing(socket);
        Probe::instance().poke();
    }
    int studentLines = 0;
};

class RecordingServerHelp : public windows::HelpWindow {
public:
    using windows::HelpWindow::HelpWindow;
    void showFile(const QString& path) override { shown << path; }
    QStringList shown;
};

// The lock keys as a test sets them; none until it does, as offscreen.
struct FakeKeyLocks : platform::KeyLockSource {
    std::optional<platform::KeyLocks> read() const override { return state; }
    std::optional<platform::KeyLocks> state;
};

// The teacher's machine: its program folder, dialogs and window, listening
// on 127.0.0.1 (a free port unless one is given), with room for places
// students.
struct TeacherMachine {
    explicit TeacherMachine(quint16 port = 0, const QString& folder = {}, int places = chat::protocol::kPlaces)
        : context{programState, platform::ProgramFolder(folder.isEmpty() ? dir.path() : folder),
                  &dialogs,     nullptr,
                  {},           {}}
        , registry(context)
    {
        context.windows = &registry;
        context.keyLocks = &keyLocks;
        registry.registerWindow<windows::HelpWindow, RecordingServerHelp>();
        chat::server::ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        options.port = port;
        options.maxStudents = places;
        window = std::make_unique<PokingServerWindow>(context, [&](chat::server::ServerView& view,
                                                                   chat::classroom::TestView& tests) {
            return std::make_unique<chat::classroom::TeacherRoom>(QDir(context.folder.path()), view, tests, options);
        });
        window->onLoad();
    }
    ~TeacherMachine()
    {
        window.reset();
        registry.unloadAll();
    }
    quint16 port() const { return window->room().server().serverPort(); }

    QTemporaryDir dir;
    testsupport::RecordingDialogs dialogs;
    FakeKeyLocks keyLocks;
    platform::ProgramState programState{platform::SpeechEngineFactory()};
    platform::AppContext context;
    platform::WindowRegistry registry;
    std::unique_ptr<PokingServerWindow> window;
};

// What a one-line label or note lets the teacher read whole: its text, or,
// where that is cut to its place, its tool tip.
inline QString readWhole(const QLabel* label)
{
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

// A scripted student that has joined under its nickname.
struct ScriptedStudent {
    ScriptedStudent(quint16 port, const QString& nick) : client(port)
    {
        client.send(chat::protocol::nickMessage(nick));
    }
    Client client;
};

} // namespace chattest
