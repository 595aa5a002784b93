/*
 * Fills the window registry at startup. Each call pairs a window identifier from app::windows with
 * the class that makes that window, so no subsystem names another's classes. Most windows are
 * given by class alone. The teacher's chat window is given through a function that builds it with
 * a classroom factory.
 */
#include "app/Windows.h"

#include "authoring/ui/FindCharacter.h"
#include "authoring/ui/Frmstrokes.h"
#include "authoring/ui/Strokeorderchart.h"
#include "authoring/ui/Strokeorderlist2.h"
#include "authoring/ui/Strokeorderlist3.h"
#include "authoring/ui/createanimation.h"
#include "chat/classroom/TeacherRoom.h"
#include "chat/classroom/ui/FrmStudents.h"
#include "chat/classroom/ui/frmMain.h"
#include "chat/classroom/ui/frmTrace.h"
#include "chat/client/ui/frmMain2.h"
#include "dictionary/ui/FrmInfo.h"
#include "dictionary/ui/Strokeorder.h"
#include "exchange/ui/Dstrokes.h"
#include "exchange/ui/Form1.h"
#include "exchange/ui/Form2.h"
#include "exchange/ui/FrmStats.h"
#include "exchange/ui/Nots.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/FrmHelp.h"
#include "translator/ui/frmkina.h"

#include <QDir>

#include <memory>

namespace app {

void registerWindows(platform::WindowRegistry& windows)
{
    // Each entry ties one identifier to one window class; the registry builds that class from the
    // context when the window is asked for.
    windows.registerWindow<windows::AutoTranslatorWindow, translator::frmkina>();
    windows.registerWindow<windows::MissingWordsWindow, exchange::Nots>();
    windows.registerWindow<windows::ChatClientWindow, chat::client::frmMain2>();
    // The teacher's window shows a class composed apart from it.
    windows.registerWindow<windows::ChatServerWindow>([](platform::AppContext& context) {
        // Here the registry gets a function instead of a class, because frmMain needs, besides the
        // context, a factory that makes its class from the view and tests it passes.
        return new chat::classroom::frmMain(
            context,
            [folder = QDir(context.folder.path())](chat::server::ServerView& view, chat::classroom::TestView& tests) {
                // Every call makes a new TeacherRoom, and the unique_ptr hands its ownership to
                // whoever called the factory.
                return std::make_unique<chat::classroom::TeacherRoom>(folder, view, tests);
            });
    });
    windows.registerWindow<windows::ListViewerWindow, chat::classroom::frmTrace>();
    windows.registerWindow<windows::StudentRecordsWindow, chat::classroom::FrmStudents>();
    windows.registerWindow<windows::StrokeEditorWindow, authoring::Frmstrokes>();
    windows.registerWindow<windows::StrokeOrderChartWindow, authoring::Strokeorderchart>();
    windows.registerWindow<windows::AnimationDownloadWindow, exchange::Dstrokes>();
    windows.registerWindow<windows::ContributionStatsWindow, exchange::FrmStats>();
    windows.registerWindow<windows::NewWordEntryWindow, exchange::Form2>();
    windows.registerWindow<windows::BulkAnimationUploadWindow, exchange::Form1>();
    windows.registerWindow<windows::StrokeOrderViewerWindow, dictionary::Strokeorder>();
    windows.registerWindow<windows::HelpWindow, shell::FrmHelp>();
    windows.registerWindow<windows::CharacterCardWindow, dictionary::FrmInfo>();
    windows.registerWindow<windows::CharacterCaptureWindow, authoring::createanimation>();
    windows.registerWindow<windows::StudyListAnimationsWindow, authoring::Strokeorderlist2>();
    windows.registerWindow<windows::TraditionalAnimationsWindow, authoring::Strokeorderlist3>();
    windows.registerWindow<windows::CharacterFinderWindow, authoring::FindCharacter>();
}

} // namespace app
