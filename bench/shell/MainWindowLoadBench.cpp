// How long the main window takes to load (its steps, without the splash's
// fixed waits) and to close, on a prepared program folder.
#include "shell/ui/Startup.h"
#include "shell/ui/omvandling.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>

static void BM_MainWindowLoadAndClose(benchmark::State& state)
{
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    f.copyFromProgramFolder({"kinesiskBIG5kod.mdb", "Zozazad.era", "vivovarivedovi.mdb"});
    platform::WindowRegistry& windows = f.windows;
    for (auto _ : state) {
        shell::omvandling& main = windows.get<shell::omvandling>();
        main.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_MainWindowLoadAndClose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
