// How long the main window takes to load (its steps, without the splash's
// fixed waits) and to close, on a prepared program folder.
#include "platform/AppContext.h"
#include "platform/RecordingDialogs.h"
#include "platform/WindowRegistry.h"
#include "shell/Startup.h"
#include "shell/omvandling.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_MainWindowLoadAndClose(benchmark::State& state)
{
    QTemporaryDir dir;
    const QDir shipped(qEnvironmentVariable("VELMORA_PROGRAM_DIR", QCoreApplication::applicationDirPath() + "/../bin"));
    for (const QString& name : shipped.entryList(QDir::Files))
        if (!name.endsWith(QLatin1String(".so")) && name != QLatin1String("velmora"))
            QFile::copy(shipped.filePath(name), dir.filePath(name));
    platform::RecordingDialogs dialogs;
    platform::AppContext context{platform::ProgramFolder(dir.path()), &dialogs, nullptr, shell::defaultSpeechFactory(),
                                 [](int) {}};
    platform::WindowRegistry windows(context);
    context.windows = &windows;
    shell::registerWindows(windows);
    for (auto _ : state) {
        shell::omvandling& main = windows.get<shell::omvandling>();
        main.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_MainWindowLoadAndClose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
