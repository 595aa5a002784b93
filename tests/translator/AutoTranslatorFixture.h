#pragma once

// The auto translator in a program of its own: the small dictionaries of
// TranslatorFixture in its folder, opened in the program's state as the main
// window opens them, a recording voice for the window and another for the
// main window, recording dialogs and a clipboard the test chooses.

#include "TranslatorFixture.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardBackend.h"
#include "platform/ProgramState.h"
#include "platform/SpeechSession.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/RecordingDialogs.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/frmkina.h"
#include "windows/AutoTranslatorWindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <memory>

namespace autotranslatorfixture {

// The window's controls, by their design names: its caption labels, its
// lines, and the tile page in its frame with the bar.
inline QLabel* caption(const translator::frmkina& w, const char* name)
{
    return testsupport::control<QLabel>(w, name);
}

inline QLineEdit* line(const translator::frmkina& w, const char* name)
{
    return testsupport::control<QLineEdit>(w, name);
}

inline translator::TilePageView* page(const translator::frmkina& w)
{
    return testsupport::control<translator::TilePageView>(w, "innerpict");
}

inline QScrollBar* bar(const translator::frmkina& w)
{
    return testsupport::control<QScrollBar>(w, "VBar");
}

struct Program {
    explicit Program(std::unique_ptr<platform::ClipboardBackend> backend)
        : clipboard(std::move(backend))
        , state([this] {
            auto engine = std::make_unique<testsupport::FakeSpeechEngine>();
            engine->installed = mainVoices;
            mainVoice = engine.get();
            return std::unique_ptr<platform::SpeechEngine>(std::move(engine));
        })
        , context{state,
                  platform::ProgramFolder(files.dir.path()),
                  &dialogs,
                  nullptr,
                  [this] {
                      auto engine = std::make_unique<testsupport::FakeSpeechEngine>();
                      engine->installed = voices;
                      engine->initError = voiceFailure;
                      voice = engine.get();
                      return std::unique_ptr<platform::SpeechEngine>(std::move(engine));
                  },
                  [this](int code) { terminatedWith = code; },
                  &clipboard}
        , windows(context)
    {
        context.windows = &windows;
        windows.registerWindow<windows::AutoTranslatorWindow, translator::frmkina>();
        // What the main window has made of the state when the translator opens.
        state.setDictionaries(std::move(files.words), std::move(files.characters));
        state.speech().start(nullptr);
        state.speech().setRate(5);
        state.setCurrentListTable(QStringLiteral("List3"));
    }
    ~Program() { windows.unloadAll(); }

    translator::frmkina& window()
    {
        return static_cast<translator::frmkina&>(windows.get<windows::AutoTranslatorWindow>());
    }

    translatorfixture::Files files;
    testsupport::RecordingDialogs dialogs;
    platform::Clipboard clipboard;
    QList<platform::SpeechVoice> voices{{QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("en")}};
    QString voiceFailure;
    testsupport::FakeSpeechEngine* voice = nullptr;
    // The main window's voice, with the voices its list shows.
    QList<platform::SpeechVoice> mainVoices{
        {QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("Mandarin"), QStringLiteral("cmn"), QStringLiteral("cmn")},
        {QStringLiteral("Mandarin"), QStringLiteral("cmn"), QStringLiteral("cmn2")}};
    testsupport::FakeSpeechEngine* mainVoice = nullptr;
    int terminatedWith = -1;
    platform::ProgramState state;
    platform::AppContext context;
    platform::WindowRegistry windows;
};

} // namespace autotranslatorfixture
