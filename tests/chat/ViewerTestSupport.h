#pragma once

// The list viewer and the records viewer in a program folder of their own,
// with a server window that records what it is told.
#include "chat/classroom/ui/FrmStudents.h"
#include "chat/classroom/ui/frmTrace.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/Controls.h"
#include "support/RecordingDialogs.h"
#include "windows/ChatServerWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace viewertest {

using chat::classroom::FrmStudents;
using chat::classroom::frmTrace;

// The server window as the list viewer reaches it: what it was told, and
// how often one was made.
class RecordingServerWindow : public windows::ChatServerWindow {
public:
    explicit RecordingServerWindow(platform::AppContext& context) : windows::ChatServerWindow(context) { ++made; }
    void setTestTable(const QString& table) override { tables << table; }
    QStringList tables;
    static inline int made = 0;
};

struct Viewers {
    Viewers() : context{state, platform::ProgramFolder(dir.path()), &dialogs, nullptr, {}, {}}, registry(context)
    {
        context.windows = &registry;
        registry.registerWindow<windows::ListViewerWindow, frmTrace>();
        registry.registerWindow<windows::StudentRecordsWindow, FrmStudents>();
        registry.registerWindow<windows::ChatServerWindow, RecordingServerWindow>();
        QFile::copy(QStringLiteral(VELMORA_SOURCE_TREE "/data/2.gif"), dir.filePath("2.gif"));
        RecordingServerWindow::made = 0;
    }
    ~Viewers() { registry.unloadAll(); }

    frmTrace& lists() { return static_cast<frmTrace&>(registry.get<windows::ListViewerWindow>()); }
    FrmStudents& records() { return static_cast<FrmStudents&>(registry.get<windows::StudentRecordsWindow>()); }

    QTemporaryDir dir;
    testsupport::RecordingDialogs dialogs;
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context;
    platform::WindowRegistry registry;
};

inline QStringList nodes(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace viewertest
