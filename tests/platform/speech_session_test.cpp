// The speech session: the voice and its rules apart from any panel, and the
// program state that holds the main window's session.
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/SpeechSession.h"
#include "support/FakeSpeechEngine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::SpeechSession;
using platform::SpeechVoice;
using testsupport::FakeSpeechEngine;

namespace {

// The description also fills the voice's third value. The language defaults to "xx", so in most
// cases only the descriptions tell the voices apart.
SpeechVoice voice(const QString& description, const QString& language = QStringLiteral("xx"))
{
    return {description, language, description};
}

// A session over a fake voice the test sets up before the start.
struct Session {
    // The factory runs only when start() is called. It therefore reads `installed` and `failure`
    // as the test left them after construction, and it records the engine it builds in `engine`
    // while the unique_ptr hands ownership to the session.
    explicit Session(QList<SpeechVoice> voices = {voice("English", "en")})
        : session([this] {
            auto e = std::make_unique<FakeSpeechEngine>();
            e->installed = installed;
            e->initError = failure;
            engine = e.get();
            return e;
        })
        , installed(std::move(voices))
    {
    }

    SpeechSession session;
    QList<SpeechVoice> installed;
    QString failure;
    // Null until start() runs the factory.
    FakeSpeechEngine* engine = nullptr;
};

} // namespace

TEST(SpeechSessionTest, StartMakesTheVoiceOrSaysWhyNot)
{
    Session s;
    // The flags and speaking state are set before start(), so the checks below show start()
    // replacing them with kStartFlags and a silent, unpaused state.
    s.session.setSpeakFlags(64);
    s.session.setSpeakState(true, true);
    QString error;
    ASSERT_TRUE(s.session.start(&error));
    EXPECT_EQ(s.session.voice(), s.engine);
    EXPECT_EQ(s.session.speakFlags(), SpeechSession::kStartFlags);
    EXPECT_EQ(SpeechSession::kStartFlags, 11);
    EXPECT_FALSE(s.session.isSpeaking());
    EXPECT_FALSE(s.session.isPaused());
    EXPECT_EQ(s.session.selectedVoice(), -1); // no voice chosen until the window or the rule chooses one

    Session failing;
    failing.failure = QStringLiteral("no synthesiser");
    // With the fake engine's init error set, start() fails and passes out the engine's own
    // message. It leaves no voice, so speak() and stop() both return false.
    EXPECT_FALSE(failing.session.start(&error));
    EXPECT_EQ(error, "no synthesiser");
    EXPECT_EQ(failing.session.voice(), nullptr);
    EXPECT_EQ(failing.session.speakFlags(), 11); // the flags start all the same
    EXPECT_FALSE(failing.session.speak(QStringLiteral("你好")));
    EXPECT_FALSE(failing.session.stop());

    // With an empty factory, start() has no engine to make and reports that.
    SpeechSession none{platform::SpeechEngineFactory()};
    EXPECT_FALSE(none.start(&error));
    EXPECT_EQ(error, "No speech engine is available.");
}

TEST(SpeechSessionTest, StoredLevelsReachTheVoiceOnlyAtItsStart)
{
    Session kept;
    // keepRate and keepVolume only store levels, and start() copies them into the new engine.
    // After the start, keep* no longer reaches the engine, while setRate and setVolume do.
    kept.session.keepRate(5);
    kept.session.keepVolume(40);
    ASSERT_TRUE(kept.session.start(nullptr));
    EXPECT_EQ(kept.engine->rateValue, 5);
    EXPECT_EQ(kept.engine->volumeValue, 40);
    kept.session.keepRate(-4); // a stored value after the start: the session's, not the voice's
    EXPECT_EQ(kept.session.rate(), -4);
    EXPECT_EQ(kept.engine->rateValue, 5);
    kept.session.setRate(8); // the user's move
    kept.session.setVolume(0);
    EXPECT_EQ(kept.engine->rateValue, 8);
    EXPECT_EQ(kept.engine->volumeValue, 0);

    // The chat server's copy shows the voice's own levels.
    Session own;
    own.session.keepRate(5);
    QSignalSpy rates(&own.session, &SpeechSession::rateChanged);
    // StartLevels::Voice makes the session take the engine's own levels instead, so the stored
    // rate 5 becomes 0 and rateChanged fires once for that change.
    own.session.start(nullptr, SpeechSession::StartLevels::Voice);
    EXPECT_EQ(own.session.rate(), 0);
    EXPECT_EQ(own.engine->rateValue, 0);
    EXPECT_EQ(rates.size(), 1);
}

TEST(SpeechSessionTest, ThePreferredVoiceIsTheLastMandarinOne)
{
    struct Case {
        const char* name;
        QList<SpeechVoice> voices;
        int chosen; // -1: the voice there was stays
    };
    // Each case starts a fresh session over its voices and lets choosePreferredVoice pick; the
    // session's selection and the engine's current index must agree. Only the Mandarin and
    // "Microsoft Simplified Chinese" descriptions count, and with two matches the later index, 3,
    // is taken.
    const Case cases[] = {
        {"none preferred", {voice("A"), voice("B")}, -1},
        {"the Mandarin voice", {voice("A"), voice("Chinese (Mandarin)", "cmn"), voice("B")}, 1},
        {"Pinyin variant is not it", {voice("A"), voice("Chinese (Pinyin)", "cmn-latn-pinyin")}, -1},
        {"last match wins",
         {voice("A"), voice("Microsoft Simplified Chinese"), voice("B"), voice("Microsoft Simplified Chinese")},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.voices);
        ASSERT_TRUE(s.session.start(nullptr));
        s.session.choosePreferredVoice();
        EXPECT_EQ(s.session.selectedVoice(), c.chosen);
        EXPECT_EQ(s.engine->current, c.chosen);
    }
}

TEST(SpeechSessionTest, AVoiceIsChosenByItsExactDescription)
{
    // Descriptions are matched case-sensitively, so "b" picks index 2; of the two "B" entries the
    // first, index 1, is taken.
    Session s({voice("A"), voice("B"), voice("b"), voice("B")});
    ASSERT_TRUE(s.session.start(nullptr));
    QSignalSpy selected(&s.session, &SpeechSession::voiceSelected);
    s.session.selectVoice(QStringLiteral("b"));
    EXPECT_EQ(s.engine->current, 2);
    s.session.selectVoice(QStringLiteral("B"));
    EXPECT_EQ(s.engine->current, 1); // the first of equal entries
    // After the engine's record is cleared, three calls must reach the engine not at all and emit
    // no voiceSelected: re-selecting the current voice, an unknown description, and an index
    // beyond the list. Only the two emissions from the successful selections above remain.
    s.engine->voiceCalls.clear();
    s.session.selectVoice(QStringLiteral("B")); // already the voice
    s.session.selectVoice(QStringLiteral("C")); // unknown
    s.session.selectVoice(7);                   // no such entry
    EXPECT_TRUE(s.engine->voiceCalls.isEmpty());
    EXPECT_EQ(s.session.selectedVoice(), 1);
    EXPECT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.last().at(0).toInt(), 1);
}

TEST(SpeechSessionTest, SpeakStopAndTheVoicesEventsKeepTheSpeakingState)
{
    Session s;
    ASSERT_TRUE(s.session.start(nullptr));
    // The flags set here reach the engine unchanged, together with the text.
    s.session.setSpeakFlags(75);
    ASSERT_TRUE(s.session.speak(QStringLiteral("你好")));
    ASSERT_EQ(s.engine->spoken.size(), 1);
    EXPECT_EQ(s.engine->spoken[0].text, "你好");
    EXPECT_EQ(s.engine->spoken[0].flags, 75);
    EXPECT_TRUE(s.session.isSpeaking());

    // stop() is sent as an empty utterance with SpeakPurgeBeforeSpeak, which the engine records as
    // its second spoken entry.
    EXPECT_TRUE(s.session.stop());
    EXPECT_EQ(s.engine->spoken[1].text, QString());
    EXPECT_EQ(s.engine->spoken[1].flags, platform::SpeakPurgeBeforeSpeak);
    EXPECT_FALSE(s.session.isSpeaking());

    // When the engine fails, speak() returns false and the session stays not speaking.
    s.engine->failSpeak = true;
    EXPECT_FALSE(s.session.speak(QStringLiteral("你好")));
    EXPECT_FALSE(s.session.isSpeaking());

    // Each event is passed on after the state has followed it.
    QList<bool> seen;
    // Reading isSpeaking() inside the handlers captures the state at the moment each signal is
    // emitted.
    QObject::connect(&s.session, &SpeechSession::streamStarted, [&] { seen << s.session.isSpeaking(); });
    QObject::connect(&s.session, &SpeechSession::streamEnded, [&] { seen << s.session.isSpeaking(); });
    QSignalSpy words(&s.session, &SpeechSession::word);
    QSignalSpy changes(&s.session, &SpeechSession::voiceChanged);
    emit s.engine->startStream(3);
    // The word event is passed on with its three arguments in the same order.
    emit s.engine->word(3, 1, 2);
    emit s.engine->voiceChange(3, QStringLiteral("English"));
    emit s.engine->endStream(3);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0], (QList<QVariant>{3, 1, 2}));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(s.engine->current, -1); // a reported change is the listener's to follow

    // release() drops the engine, so voice() is null and speak() fails as it did before start().
    s.session.release();
    EXPECT_EQ(s.session.voice(), nullptr);
    EXPECT_FALSE(s.session.speak(QStringLiteral("你好")));
}

TEST(ProgramStateTest, HoldsWhatTheWindowsShare)
{
    platform::ProgramState state{platform::SpeechEngineFactory()};
    // By default the list table is "List1", simplified characters are on, and there is no word
    // dictionary until one is opened.
    EXPECT_EQ(state.currentListTable(), "List1");
    EXPECT_TRUE(state.simplifiedCharacters());
    EXPECT_EQ(state.wordDictionary(), nullptr);

    // Each setter emits its signal only when the value changes, and the signal carries the new
    // value.
    QSignalSpy tables(&state, &platform::ProgramState::currentListTableChanged);
    QSignalSpy sets(&state, &platform::ProgramState::simplifiedCharactersChanged);
    state.setCurrentListTable(QStringLiteral("Verbs"));
    state.setSimplifiedCharacters(true); // no change, no signal
    state.setSimplifiedCharacters(false);
    EXPECT_EQ(state.currentListTable(), "Verbs");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].at(0).toString(), "Verbs");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_FALSE(sets[0].at(0).toBool());

    // The dictionaries: opened by the state, a missing file left out and
    // said; each opening and each word download is told.
    QTemporaryDir dir;
    // A one-table schema is enough to create the word dictionary file. The returned database is a
    // temporary and is closed at the end of the statement, leaving the file for openDictionaries.
    const platform::Schema schema{{QStringLiteral("CREATE TABLE chinese (chinaid INTEGER)")}};
    ASSERT_TRUE(platform::Database::open(dir.filePath("w.mdb"), &schema));
    QSignalSpy changed(&state, &platform::ProgramState::dictionariesChanged);
    QStringList errors;
    // The character path does not exist. It yields exactly one error and a null character
    // database, while the word dictionary still opens.
    state.openDictionaries(dir.filePath("w.mdb"), dir.filePath("missing.era"), &errors);
    ASSERT_NE(state.wordDictionary(), nullptr);
    EXPECT_EQ(state.wordDictionary()->path(), dir.filePath("w.mdb"));
    EXPECT_EQ(state.characterDatabase(), nullptr);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    // wordsAdded() emits dictionariesChanged a second time, as after a word download.
    state.wordsAdded();
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.era"))); // never made empty
}
