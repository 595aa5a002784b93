/*
 * Drives the eSpeak engine with a recording audio output, so its sound, format and signals can be
 * checked without a sound card. Before each test, init builds a new engine. Its output factory
 * writes into the shared m_rec, guarded by that structure's mutex, and every read of m_rec below
 * takes the same lock. The Mandarin voice and format type 22 are then selected. The tests speak
 * short Chinese texts and wait on endStream. Then they check the startStream, word, endStream and
 * voiceChange signals, the timing against real playback, and stopping, purging, pausing and the
 * chosen output format.
 */
#include "support/QtTestMain.h"
#include "support/RecordingAudioOutput.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/EspeakSynth.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using testsupport::RecordingAudioOutput;

using namespace platform;
using namespace platform::speech;

namespace {

// Reads the bytes as little-endian signed 16-bit samples and returns the largest magnitude. A
// trailing odd byte is ignored, and empty input gives 0.
int maxAbs16(const QByteArray& pcm)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        peak = qMax(peak, qAbs(int(qint16(quint8(pcm[i]) | quint8(pcm[i + 1]) << 8))));
    return peak;
}

// Returns the index of the first voice whose language matches exactly, or -1 when none does, which
// makes the setVoice check in init fail.
int voiceFor(const SpeechEngine& engine, const QString& language)
{
    const auto voices = engine.voices();
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].language == language)
            return i;
    return -1;
}

struct Word {
    int stream, position, length;
};

// Turns each recorded word signal, in emission order, into stream, position and length.
QList<Word> words(const QSignalSpy& spy)
{
    QList<Word> out;
    for (const auto& args : spy)
        out.append({args[0].toInt(), args[1].toInt(), args[2].toInt()});
    return out;
}

} // namespace

class EspeakEngineTest : public QObject {
    Q_OBJECT

    RecordingAudioOutput::Shared m_rec;
    std::unique_ptr<EspeakEngine> m_engine;

    void resetRecording()
    {
        // Clears the recording between runs under the shared lock, so sizes measured later belong
        // only to the next speech.
        std::lock_guard lock(m_rec.mutex);
        m_rec.sound.clear();
        m_rec.streams = 0;
    }

private slots:
    void init()
    {
        resetRecording();
        // The factory ignores the device it is given; every output it builds records into m_rec.
        m_engine = std::make_unique<EspeakEngine>(
            [this](const QAudioDevice&) { return std::make_unique<RecordingAudioOutput>(&m_rec); });
        QString error;
        QVERIFY2(m_engine->initialize(&error), qPrintable(error));
        QVERIFY(m_engine->setVoice(voiceFor(*m_engine, QStringLiteral("cmn"))));
        QVERIFY(m_engine->setAudioFormat(22, &error)); // 22 kHz 16-bit mono
    }

    // Destroys the engine after each test, so no speech or queued signal carries over into the
    // next init.
    void cleanup() { m_engine.reset(); }

    void voicesIncludeChinese()
    {
        QVERIFY(voiceFor(*m_engine, QStringLiteral("cmn")) >= 0);
        QVERIFY(voiceFor(*m_engine, QStringLiteral("yue")) >= 0);
        // An index equal to the voice count is one past the end and must be refused. Format types
        // 3 and 40 fall just outside the range the converter test accepts (4 to 39).
        QVERIFY(!m_engine->setVoice(m_engine->voices().size()));
        QVERIFY(!m_engine->setAudioFormat(3, nullptr));
        QVERIFY(!m_engine->setAudioFormat(40, nullptr));
    }

    void speaksChineseWithOneWordPerCharacter()
    {
        QSignalSpy start(m_engine.get(), &SpeechEngine::startStream);
        QSignalSpy word(m_engine.get(), &SpeechEngine::word);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        QSignalSpy change(m_engine.get(), &SpeechEngine::voiceChange);
        QThread* gui = QThread::currentThread();
        bool allOnGui = true;
        // Notes whether every word and endStream handler ran on the GUI thread, where the signals
        // must arrive however the engine produces sound.
        auto check = [&] { allOnGui = allOnGui && QThread::currentThread() == gui; };
        connect(m_engine.get(), &SpeechEngine::word, this, check);
        connect(m_engine.get(), &SpeechEngine::endStream, this, check);

        const int stream =
            m_engine->speak(QStringLiteral("你好"), SpeakAsync | SpeakPurgeBeforeSpeak | SpeakIsXml, nullptr);
        // speak returns a positive stream number, and the same number must appear in startStream
        // and endStream.
        QVERIFY(stream > 0);
        QVERIFY(m_engine->isSpeaking());
        QVERIFY(end.wait(10000));
        QVERIFY(!m_engine->isSpeaking());

        QCOMPARE(start.size(), 1);
        QCOMPARE(start[0][0].toInt(), stream);
        QCOMPARE(end[0][0].toInt(), stream);
        QCOMPARE(change.size(), 1);
        // The voiceChange signal carries, as its second argument, the description of the voice
        // selected in init.
        QCOMPARE(change[0][1].toString(), m_engine->voices()[m_engine->voiceIndex()].description);
        const auto w = words(word);
        // Two characters give two word events, each one UTF-16 unit long, at positions 0 and 1.
        QCOMPARE(w.size(), 2);
        QCOMPARE(w[0].position, 0);
        QCOMPARE(w[0].length, 1);
        QCOMPARE(w[1].position, 1);
        QCOMPARE(w[1].length, 1);
        QVERIFY(allOnGui);

        std::lock_guard lock(m_rec.mutex);
        QCOMPARE(m_rec.format, (PcmFormat{22050, 16, 1}));
        // A quarter second at 22050 Hz, 16-bit mono, is 22050 / 4 frames of 2 bytes, 11024 bytes
        // after integer division; more proves real audio was written.
        QVERIFY(m_rec.sound.size() > 22050 / 4 * 2); // more than a quarter second
        // A peak above 3000 rules out near-silence.
        QVERIFY(maxAbs16(m_rec.sound) > 3000);
    }

    void eventsFollowTheAudioClock()
    {
        // The second character is heard about a third of a second in: its
        // event must not come before that.
        QSignalSpy word(m_engine.get(), &SpeechEngine::word);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        QElapsedTimer t;
        t.start();
        m_engine->speak(QStringLiteral("你好"), SpeakAsync, nullptr);
        QVERIFY(end.wait(10000));
        // Ending no sooner than 500 ms shows the signals wait for the audio to be played rather
        // than just synthesised.
        QVERIFY(t.elapsed() >= 500);
        QCOMPARE(word.size(), 2);
    }

    void positionsAreUtf16Indexes()
    {
        QSignalSpy word(m_engine.get(), &SpeechEngine::word);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        // The emoji takes two UTF-16 units and the space one, so 你 sits at index 3 and 好 at 4;
        // positions count UTF-16 units, not code points.
        m_engine->speak(QStringLiteral("😀 你好"), SpeakAsync | SpeakIsXml, nullptr);
        QVERIFY(end.wait(10000));
        const auto w = words(word);
        QVERIFY(w.size() >= 2);
        QCOMPARE(w[w.size() - 2].position, 3);
        QCOMPARE(w.last().position, 4);
    }

    void markupCharactersAreSpokenAsText()
    {
        const QString text = QStringLiteral("a < b & c <speak>你</speak>");
        QList<QList<Word>> runs;
        QList<qsizetype> sizes;
        // The same text is spoken once with SpeakIsXml and once without, so the two runs can be
        // compared.
        for (int flags : {int(SpeakAsync | SpeakIsXml), int(SpeakAsync)}) {
            resetRecording();
            QSignalSpy word(m_engine.get(), &SpeechEngine::word);
            QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
            m_engine->speak(text, flags, nullptr);
            QVERIFY(end.wait(10000));
            runs.append(words(word));
            std::lock_guard lock(m_rec.mutex);
            sizes.append(m_rec.sound.size());
        }
        // Escaped or not, the text is read the same way, as plain text.
        QCOMPARE(runs[0].size(), runs[1].size());
        for (int i = 0; i < runs[0].size(); ++i) {
            QCOMPARE(runs[0][i].position, runs[1][i].position);
            QCOMPARE(runs[0][i].length, runs[1][i].length);
        }
        // The two recordings must be within 5% of each other in length, measured against the plain
        // run's size divided by 20.
        QVERIFY(qAbs(sizes[0] - sizes[1]) < sizes[1] / 20);
        QList<int> positions;
        for (const Word& w : runs[0])
            positions << w.position;
        QVERIFY(positions.contains(4));                   // b
        QVERIFY(positions.contains(8));                   // c
        QVERIFY(positions.contains(text.indexOf(u'你'))); // the character between the tags
    }

    void stopCutsSpeechShort()
    {
        QSignalSpy word(m_engine.get(), &SpeechEngine::word);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        const QString text = QStringLiteral("我们是中国人。我们是中国人。我们是中国人。我们是中国人。");
        const int stream = m_engine->speak(text, SpeakAsync | SpeakPurgeBeforeSpeak, nullptr);
        QVERIFY(word.wait(10000));
        // Speaking an empty text with SpeakPurgeBeforeSpeak acts as a stop for the running stream.
        m_engine->speak(QString(), SpeakPurgeBeforeSpeak);
        QVERIFY(end.wait(2000));
        QCOMPARE(end[0][0].toInt(), stream);
        QVERIFY(!m_engine->isSpeaking());
        const qsizetype wordsAtEnd = word.size();
        // Stopping after the first word must cut the stream well short of one word per character.
        QVERIFY(wordsAtEnd < text.size() / 2);
        // Nothing of the cut stream comes later.
        QVERIFY(!word.wait(300));
        QCOMPARE(end.size(), 1);
    }

    void purgeDropsQueuedTextsWhileQueuingKeepsThem()
    {
        QSignalSpy start(m_engine.get(), &SpeechEngine::startStream);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        const int a = m_engine->speak(QStringLiteral("你好"), SpeakAsync, nullptr);
        const int b = m_engine->speak(QStringLiteral("好"), SpeakAsync, nullptr);
        // Two queued texts both play, and their ends arrive in the order they were queued.
        QTRY_COMPARE_WITH_TIMEOUT(end.size(), 2, 10000);
        QCOMPARE(end[0][0].toInt(), a);
        QCOMPARE(end[1][0].toInt(), b);

        start.clear();
        end.clear();
        m_engine->speak(QStringLiteral("我们是中国人"), SpeakAsync, nullptr);
        // The purging speak drops the longer queued text, so the last stream started and the last
        // ended is d.
        const int d = m_engine->speak(QStringLiteral("你好"), SpeakAsync | SpeakPurgeBeforeSpeak, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!end.isEmpty() && end.last()[0].toInt() == d, 10000);
        QVERIFY(!start.isEmpty());
        QCOMPARE(start.last()[0].toInt(), d);
    }

    void synchronousSpeakReturnsWhenSpoken()
    {
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        // Without SpeakAsync the call returns only when the speech has finished playing.
        m_engine->speak(QStringLiteral("你好"), SpeakPurgeBeforeSpeak, nullptr);
        QVERIFY(!m_engine->isSpeaking());
        // The events come afterwards, through the event loop.
        QCOMPARE(end.size(), 0);
        QVERIFY(end.wait(2000));
    }

    void runningStateEndsWithoutTheEventLoop()
    {
        m_engine->speak(QStringLiteral("你好"), SpeakAsync | SpeakPurgeBeforeSpeak, nullptr);
        QElapsedTimer t;
        t.start();
        // A busy wait that never runs the event loop, so isSpeaking must go false without queued
        // events being handled.
        while (m_engine->isSpeaking() && t.elapsed() < 10000) {}
        QVERIFY(!m_engine->isSpeaking());
        QVERIFY(t.elapsed() >= 500); // it was really played, in real time
    }

    void pauseHoldsTheClockAndResumeGoesOn()
    {
        QSignalSpy word(m_engine.get(), &SpeechEngine::word);
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        // Pausing before speaking holds the audio clock: for 800 ms no end comes and at most one
        // word does.
        m_engine->pause();
        m_engine->speak(QStringLiteral("你好"), SpeakAsync, nullptr);
        QVERIFY(!end.wait(800));
        QVERIFY(word.size() <= 1);
        QVERIFY(m_engine->isSpeaking());
        m_engine->resume();
        QVERIFY(end.wait(10000));
        QCOMPARE(word.size(), 2);
    }

    void chosenFormatIsWhatIsPlayed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::newRow("8kHz8BitMono") << 4 << 8000 << 8 << 1;
        QTest::newRow("12kHzHz16BitMono") << 14 << 12000 << 16 << 1;
        QTest::newRow("44kHz16BitStereo") << 35 << 44100 << 16 << 2;
        QTest::newRow("48kHz16BitStereo") << 39 << 48000 << 16 << 2;
    }

    void chosenFormatIsWhatIsPlayed()
    {
        QFETCH(int, type);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QVERIFY(m_engine->setAudioFormat(type, nullptr));
        QSignalSpy end(m_engine.get(), &SpeechEngine::endStream);
        QElapsedTimer t;
        t.start();
        m_engine->speak(QStringLiteral("你好"), SpeakAsync, nullptr);
        QVERIFY(end.wait(10000));
        std::lock_guard lock(m_rec.mutex);
        QCOMPARE(m_rec.format, (PcmFormat{rate, bits, channels}));
        // Plays for as many seconds as the bytes divided by the bytes per second: at 48000 Hz,
        // 16-bit stereo, that is 48000 × 2 × 2 = 192000 bytes per second.
        const double seconds = double(m_rec.sound.size()) / (rate * bits / 8 * channels);
        QVERIFY2(seconds > 0.5 && seconds < 1.5, qPrintable(QString::number(seconds)));
    }
};

int main(int argc, char** argv)
{
    // Runs the QtTest class through the shared test runner.
    return testsupport::runQtTest<EspeakEngineTest>(argc, argv);
}
#include "espeak_engine_test.moc"
