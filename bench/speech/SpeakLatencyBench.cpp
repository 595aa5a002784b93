// Time from Speak to the first buffer of sound reaching the output, for a
// ten-character Chinese sentence.
#include "support/RecordingAudioOutput.h"

#include "platform/speech/EspeakEngine.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <thread>

using testsupport::RecordingAudioOutput;

using namespace platform;
using namespace platform::speech;

namespace {

// Shared with every recording output the engine makes; the loop resets and polls its first write
// time under its mutex.
RecordingAudioOutput::Shared g_rec;

void BM_SpeakToFirstAudio(benchmark::State& state)
{
    EspeakEngine engine([](const QAudioDevice&) { return std::make_unique<RecordingAudioOutput>(&g_rec); });
    QString error;
    if (!engine.initialize(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto voices = engine.voices();
    // Picks the last voice whose language is cmn; if none matches, setVoice is never called.
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].language == QLatin1String("cmn"))
            engine.setVoice(i);
    engine.setAudioFormat(39, nullptr); // what the panel chooses at start
    const QString sentence = QStringLiteral("今天我们一起去学校吧");

    for (auto _ : state) {
        {
            std::lock_guard lock(g_rec.mutex);
            g_rec.firstWriteNs = -1;
            g_rec.clock.start();
        }
        engine.speak(sentence, SpeakAsync | SpeakPurgeBeforeSpeak | SpeakIsXml, nullptr);
        qint64 first = -1;
        // Spins until the output records a first write, then reports that time as seconds of
        // manual time.
        while (first < 0) {
            std::this_thread::yield();
            std::lock_guard lock(g_rec.mutex);
            first = g_rec.firstWriteNs;
        }
        state.SetIterationTime(double(first) / 1e9);
        // An empty purging speak, then waiting until speaking ends, keeps one iteration's sound
        // out of the next.
        engine.speak(QString(), SpeakPurgeBeforeSpeak, nullptr);
        while (engine.isSpeaking())
            std::this_thread::yield();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_SpeakToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

} // namespace
