#pragma once

// The auto translator in a program of its own: the small dictionaries of
// TranslatorFixture in its folder, a main window that lends them, a
// recording voice, recording dialogs and a clipboard the test chooses.

#include "TranslatorFixture.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardBackend.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/RecordingDialogs.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/frmkina.h"
#include "windows/AutoTranslatorWindow.h"
#include "windows/MainWindowServices.h"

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

// The part of the main window the auto translator reads.
class MainWindow : public platform::Window, public windows::MainWindowServices {
public:
    using platform::Window::Window;
    const platform::Database* wordDictionary() const override { return words; }
    const platform::Database* characterDatabase() const override { return characters; }
    bool simplifiedCharacters() const override { return simplified; }
    int speechRate() const override { return rate; }
    void selectVoice(const QString& description) override
    {
        const qsizetype i = voiceList.indexOf(description);
        if (i >= 0)
            selectedVoice = int(i);
    }
    void setCurrentListTable(const QString& table) override { currentTable = table; }

    const platform::Database* words = nullptr;
    const platform::Database* characters = nullptr;
    bool simplified = true; // "Simplified characters"
    int rate = 0;
    QStringList voiceList;
    int selectedVoice = -1;
    QString currentTable;
};

struct Program {
    explicit Program(std::unique_ptr<platform::ClipboardBackend> backend)
        : clipboard(std::move(backend))
        , context{platform::ProgramFolder(files.dir.path()),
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
        MainWindow& m = windows.get<MainWindow>();
        m.words = files.words.get();
        m.characters = files.characters.get();
        m.rate = 5;
        m.currentTable = QStringLiteral("List3");
        main = &m;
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
    int terminatedWith = -1;
    platform::AppContext context;
    platform::WindowRegistry windows;
    MainWindow* main = nullptr;
};

} // namespace autotranslatorfixture
