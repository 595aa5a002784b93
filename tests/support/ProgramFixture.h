#pragma once

// A program of its own for a test: a temporary program folder holding the
// shipped help texts and pictures, the program's windows, and dialogs that
// record instead of showing.

#include "app/Windows.h"
#include "platform/Clipboard.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/FakeClipboardBackend.h"
#include "support/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace testsupport {

// A voice that starts and never speaks.
class QuietEngine : public platform::SpeechEngine {
public:
    bool initialize(QString*) override { return true; }
};

inline platform::SpeechEngineFactory quietVoice()
{
    return [] { return std::make_unique<QuietEngine>(); };
}

struct ProgramFixture {
    explicit ProgramFixture(platform::SpeechEngineFactory speech = quietVoice())
        : state(speech)
        , context{state,
                  platform::ProgramFolder(dir.path()),
                  &dialogs,
                  nullptr,
                  std::move(speech),
                  [this](int code) { terminatedWith = code; }}
        , windows(context)
    {
        context.windows = &windows;
        context.clipboard = &clipboard;
        app::registerWindows(windows);
        const QDir data(QStringLiteral(VELMORA_SOURCE_TREE "/data"));
        for (const QString& name : data.entryList({"*.rtf", "*.html", "*.gif"}, QDir::Files))
            QFile::copy(data.filePath(name), dir.filePath(name));
    }
    ~ProgramFixture() { windows.unloadAll(); }

    // Copies the named files of the built program folder, where they exist
    // (the dictionary databases, say).
    void copyFromProgramFolder(const QStringList& names) const
    {
        const QDir program(QStringLiteral(VELMORA_BUILD_TREE "/bin"));
        for (const QString& name : names)
            QFile::copy(program.filePath(name), dir.filePath(name));
    }

    // One value of the first row of a table in one of the folder's databases.
    QVariant column(const QString& file, const QString& table, const QString& name) const
    {
        auto db = platform::Database::open(dir.filePath(file), nullptr);
        if (!db)
            return QVariant(QStringLiteral("<no file>"));
        QSqlQuery q = db->run(QStringLiteral("SELECT %1 FROM %2").arg(name, table));
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no record>"));
    }

    // Where screenshots of the windows are kept for a person to look at.
    static QString screenshotFolder()
    {
        const QString shots = QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots");
        QDir().mkpath(shots);
        return shots;
    }

    QTemporaryDir dir;
    testsupport::RecordingDialogs dialogs;
    // What other programs copy: the test's own clipboard, watched as the program's.
    FakeClipboardBackend* clipboardBackend = new FakeClipboardBackend;
    platform::Clipboard clipboard{std::unique_ptr<platform::ClipboardBackend>(clipboardBackend)};
    int terminatedWith = -1;
    // The program's state; the main window's voice is made by the same factory.
    platform::ProgramState state;
    platform::AppContext context;
    platform::WindowRegistry windows;
};

} // namespace testsupport
