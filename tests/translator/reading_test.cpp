// The reading steps with a recording voice: what each step marks, shows and
// speaks; the wait for the speech (its end, Stop during it, its time limit,
// no second step inside it); the automatic reading; Speak all with the
// voice's word events; the tile click; and Save.
#include "TranslatorFixture.h"
#include "support/FakeSpeechEngine.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace translator;
using testsupport::FakeSpeechEngine;
using namespace std::chrono_literals;
using testsupport::FakeSpeechEngine;
using translatorfixture::marked;
using translatorfixture::number;
using translatorfixture::rtfOf;

namespace {

struct State {
    QString marked;
    QString pinyin;
    QString translations;
    int readingPosition;
    bool busy;
    bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* os)
{
    *os << '{' << s.marked.toStdString() << " | " << s.pinyin.toStdString() << " | " << s.translations.toStdString()
        << " | " << s.readingPosition << (s.busy ? " busy}" : "}");
}

class ReadingTest : public ::testing::Test {
protected:
    std::unique_ptr<PageTranslator> make(TranslatorVariant variant)
    {
        auto t = std::make_unique<PageTranslator>(variant, m_voice, m_files.data());
        t->paste(rtfOf("中文大人好丁乙"));
        return t;
    }
    State state(const PageTranslator& t) const
    {
        return {marked(t.page()), t.pinyinLine(), t.translationLine(), t.readingPosition(), t.isBusy()};
    }
    QString lastSpoken() const { return m_voice.spoken.isEmpty() ? QString("<none>") : m_voice.spoken.last().text; }
    // The voice finishes the last text it was given.
    void endOfSpeech() { emit m_voice.endStream(int(m_voice.spoken.size())); }

    translatorfixture::Files m_files;
    testsupport::FakeSpeechEngine m_voice;
    std::unique_ptr<PageTranslator> m_tab = make(TranslatorVariant::translatorTab());
};

} // namespace

TEST_F(ReadingTest, ManualStepsMarkShowSpeakAndWait)
{
    struct Step {
        const char* what;
        std::function<bool()> action;
        State during;   // right after the call
        QString spoken; // "<none>" when the step speaks nothing new
        State after;    // once the voice has finished
    };
    auto forward = [&] { return m_tab->forward(); };
    const std::vector<Step> steps = {
        {"Start",
         [&] { return m_tab->start(); },
         {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, true},
         "中文",
         {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, false}},
        {"Backward right after Start reads the first word again",
         [&] { return m_tab->backward(); },
         {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, true},
         "中文",
         {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, false}},
        {"Forward",
         forward,
         {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, true},
         "大人",
         {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, false}},
        {"Backward starts one tile before the word",
         [&] { return m_tab->backward(); },
         {"文", "wen2", "script ,", 2, true},
         "文",
         {"文", "wen2", "script ,", 2, false}},
        {"Forward",
         forward,
         {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, true},
         "大人",
         {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, false}},
        {"a single character",
         forward,
         {"好", "hao3", "good ,well ,fine ,", 5, true},
         "好",
         {"好", "hao3", "good ,well ,fine ,", 5, false}},
        {"a word without translation: the character alone",
         forward,
         {"丁", "ding1", "nail ,", 6, true},
         "丁",
         {"丁", "ding1", "nail ,", 6, false}},
        {"a character neither database has: nothing, and the reading stays",
         forward,
         {"", "", "", 6, false},
         "<none>",
         {"", "", "", 6, false}},
        {"and stays", forward, {"", "", "", 6, false}, "<none>", {"", "", "", 6, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const qsizetype before = m_voice.spoken.size();
        EXPECT_TRUE(step.action());
        EXPECT_EQ(state(*m_tab), step.during);
        EXPECT_EQ(m_voice.spoken.size() > before ? lastSpoken() : QString("<none>"), step.spoken);
        if (m_voice.spoken.size() > before) {
            EXPECT_EQ(m_voice.spoken.last().flags, 11);
        }
        if (m_tab->isBusy())
            endOfSpeech();
        EXPECT_EQ(state(*m_tab), step.after);
    }
}

TEST_F(ReadingTest, NoSecondReadingStepStartsWhileOneWaits)
{
    m_tab->start();
    ASSERT_TRUE(m_tab->isBusy());
    const qsizetype spoken = m_voice.spoken.size();
    EXPECT_FALSE(m_tab->forward());
    EXPECT_FALSE(m_tab->start());
    EXPECT_FALSE(m_tab->backward());
    EXPECT_FALSE(m_tab->speakWithTranslation());
    EXPECT_FALSE(m_tab->speakAll());
    EXPECT_FALSE(m_tab->clickTile(2));
    EXPECT_EQ(m_voice.spoken.size(), spoken);
    EXPECT_EQ(state(*m_tab).marked, "中文");
    // The end of an earlier stream is not the end of this one.
    emit m_voice.endStream(int(spoken) - 1);
    EXPECT_TRUE(m_tab->isBusy());
    // Saving and pasting still work inside the wait.
    EXPECT_TRUE(m_tab->save().stored);
    m_tab->paste(rtfOf("好"));
    endOfSpeech();
    EXPECT_FALSE(m_tab->isBusy());
    EXPECT_TRUE(m_tab->forward());
}

TEST_F(ReadingTest, StopEndsTheWaitAndClearsTheMarking)
{
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    struct Case {
        PageTranslator* translator;
        QString pinyinAfterStop;
    };
    for (const Case& c : {Case{m_tab.get(), ""}, Case{autoTranslator.get(), "Zhong1 wen2"}}) {
        SCOPED_TRACE(c.translator->variant().stopClearsLines ? "tab" : "auto translator");
        QSignalSpy busy(c.translator, &PageTranslator::busyChanged);
        c.translator->start();
        emit m_voice.startStream(int(m_voice.spoken.size()));
        ASSERT_TRUE(c.translator->isSpeaking());
        c.translator->stop();
        EXPECT_FALSE(c.translator->isBusy());
        EXPECT_EQ(busy.count(), 2);
        EXPECT_TRUE(c.translator->stopRequested());
        EXPECT_FALSE(c.translator->isSpeaking());
        EXPECT_EQ(m_voice.spoken.last().text, "");
        EXPECT_EQ(m_voice.spoken.last().flags, platform::SpeakPurgeBeforeSpeak);
        EXPECT_EQ(
            state(*c.translator),
            (State{"", c.pinyinAfterStop, c.pinyinAfterStop.isEmpty() ? "" : " ,Chinese ,written Chinese", 2, false}));
        // The stream's end after the purge starts nothing; Forward reads on.
        endOfSpeech();
        EXPECT_TRUE(c.translator->forward());
        EXPECT_EQ(marked(c.translator->page()), "大人");
        c.translator->stop();
    }
}

TEST_F(ReadingTest, AVoiceThatNeverEndsIsPurgedAfterItsTime)
{
    EXPECT_EQ(SpeechWait(m_voice).limitFor(3), 5000ms); // 2 s and 1 s per character
    m_tab->setSpeechLimit(20ms, 10ms);
    QSignalSpy busy(m_tab.get(), &PageTranslator::busyChanged);
    m_tab->speakWithTranslation();
    ASSERT_TRUE(m_tab->isBusy());
    EXPECT_EQ(lastSpoken(), "中文");
    // Each item times out in turn; the walk reads on after each.
    ASSERT_TRUE(busy.wait(5000));
    EXPECT_FALSE(m_tab->isBusy());
    QStringList spoken;
    for (const auto& s : m_voice.spoken)
        spoken << (s.text.isEmpty() ? QStringLiteral("<purge %1>").arg(s.flags) : s.text);
    EXPECT_EQ(spoken, (QStringList{"中文", "<purge 2>", "大人", "<purge 2>", "好", "<purge 2>", "丁", "<purge 2>"}));
}

TEST_F(ReadingTest, TheAutomaticReadingWalksThePage)
{
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    for (PageTranslator* t : {m_tab.get(), autoTranslator.get()}) {
        const bool unmarks = t->variant().unmarkAfterSpeaking;
        SCOPED_TRACE(unmarks ? "auto translator" : "tab");
        m_voice.spoken.clear();
        QSignalSpy scroll(t, &PageTranslator::scrollToTile);
        ASSERT_TRUE(t->speakWithTranslation());
        EXPECT_EQ(scroll.count(), 1);
        for (const QString word : {"中文", "大人", "好", "丁"}) {
            ASSERT_TRUE(t->isBusy());
            EXPECT_EQ(lastSpoken(), word);
            EXPECT_EQ(marked(t->page()), word);
            endOfSpeech();
        }
        // 乙 begins no word and has no row: it is stepped over, and the walk
        // ends at the page's end, all white, lines empty.
        EXPECT_EQ(state(*t), (State{"", "", "", 7, false}));
        EXPECT_FALSE(t->stopRequested());
        EXPECT_EQ(m_voice.spoken.size(), 4);
    }
}

TEST_F(ReadingTest, EveryReadingStepsOverTilesWithoutAnEntryToThePagesEnd)
{
    // "，" and "1" have rows without readings, "。" and "；" none, 乙 is
    // unknown; none of them ends a reading, and none is taken into the word
    // before it (a word may still begin with a tile without codes).
    const QByteArray page = rtfOf("我们，1学习。，好中文乙；");
    const QStringList items{"我们", "学习", "好", "中文"};
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    for (PageTranslator* t : {m_tab.get(), autoTranslator.get()}) {
        SCOPED_TRACE(t->variant().unmarkAfterSpeaking ? "auto translator" : "tab");
        t->paste(page);

        m_voice.spoken.clear();
        ASSERT_TRUE(t->start());
        EXPECT_EQ(t->pinyinLine(), "wo3 men5");
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(t->forward());
            }
            EXPECT_EQ(lastSpoken(), items[i]);
            EXPECT_EQ(marked(t->page()), items[i]);
            endOfSpeech();
        }
        EXPECT_TRUE(t->forward()); // nothing left: the position stays behind the last item
        EXPECT_EQ(state(*t), (State{"", "", "", 11, false}));
        EXPECT_EQ(m_voice.spoken.size(), items.size());

        m_voice.spoken.clear();
        ASSERT_TRUE(t->speakWithTranslation());
        for (const QString& item : items) {
            ASSERT_TRUE(t->isBusy());
            EXPECT_EQ(lastSpoken(), item);
            EXPECT_EQ(marked(t->page()), item);
            endOfSpeech();
        }
        EXPECT_EQ(state(*t), (State{"", "", "", 13, false}));
        EXPECT_EQ(m_voice.spoken.size(), items.size());

        ASSERT_TRUE(t->speakAll());
        EXPECT_EQ(lastSpoken(), "我们，1学习。，好中文乙；");
    }
}

TEST_F(ReadingTest, NoWordReachesAcrossPunctuationOrALineBreak)
{
    // 中文 is a word. "。" and a line break have no codes, "，" has a row
    // of its own: each ends the word before it, while a word may still begin
    // on a tile without codes and is marked with it.
    struct Case {
        QString page;
        QStringList items;
    };
    const std::vector<Case> cases = {
        {"中。文", {"中", "文"}},   {"中，文", {"中", "文"}}, {"中\n文", {"中", "文"}},
        {"中\r\n文", {"中", "文"}}, {"學。習", {"學", "習"}}, {"。中文", {"。中文"}},
        {"\n中文", {"\n中文"}},     {"，中文", {"中文"}},     {"中文。中文", {"中文", "。中文"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        m_tab->paste(rtfOf(c.page));
        QStringList items;
        ASSERT_TRUE(m_tab->start());
        while (!marked(m_tab->page()).isEmpty() && items.size() < 10) {
            items << marked(m_tab->page());
            endOfSpeech();
            ASSERT_TRUE(m_tab->forward());
        }
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(ReadingTest, StopAndPasteDuringTheAutomaticReading)
{
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    m_tab->speakWithTranslation();
    endOfSpeech();
    m_tab->stop();
    EXPECT_EQ(state(*m_tab), (State{"", "", "", 4, false}));
    EXPECT_TRUE(m_tab->stopRequested());

    autoTranslator->speakWithTranslation();
    endOfSpeech();
    autoTranslator->stop();
    EXPECT_EQ(state(*autoTranslator), (State{"", "da4 ren2", " ,adult ,Your Excellency", 4, false}));

    // A shorter page pasted while an item is spoken: the walk reads what is
    // there and never past it.
    m_tab->speakWithTranslation();
    m_tab->paste(rtfOf("好"));
    endOfSpeech();
    EXPECT_EQ(state(*m_tab), (State{"", "", "", 2, false}));
}

TEST_F(ReadingTest, SpeakAllMarksTheWordsTheVoiceBegins)
{
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    // 乙 has no codes and " A" is plain text: each still speaks as itself, one unit per tile.
    const QByteArray rtf = R"(\uc2\u20013\u25991\u20057\u22823\u20154\fs24 A)";
    for (PageTranslator* t : {m_tab.get(), autoTranslator.get()}) {
        const bool isTab = t->variant().speakAllEndsWithSpeech;
        SCOPED_TRACE(isTab ? "tab" : "auto translator");
        t->paste(rtf);
        t->clickTile(3);
        ASSERT_FALSE(t->pinyinLine().isEmpty());
        QSignalSpy scroll(t, &PageTranslator::scrollToTile);
        ASSERT_TRUE(t->speakAll());
        EXPECT_EQ(lastSpoken(), "中文乙大人 A");
        EXPECT_EQ(m_voice.spoken.last().flags, 11);
        EXPECT_TRUE(t->speakAllMode());
        EXPECT_FALSE(t->isBusy());
        EXPECT_EQ(marked(t->page()), "");
        EXPECT_EQ(t->pinyinLine().isEmpty(), !isTab);
        const int stream = int(m_voice.spoken.size());
        emit m_voice.word(stream, 0, 2);
        emit m_voice.word(stream, 3, 2);
        emit m_voice.word(stream, 99, 1);    // no such tile
        emit m_voice.word(stream - 1, 6, 1); // an earlier stream
        EXPECT_EQ(marked(t->page()), "中大");
        EXPECT_EQ(scroll.count(), 3);
        EXPECT_EQ(scroll.at(2).at(0).toInt(), 3);
        // The marks are what Save stores.
        const SaveResult saved = t->save();
        EXPECT_TRUE(saved.stored);
        EXPECT_EQ(saved.message, isTab ? PageTranslator::savedMessage() : QString());
        emit m_voice.endStream(stream);
        EXPECT_EQ(t->speakAllMode(), !isTab);
    }
    // No page: nothing is spoken and the mode stays as it was.
    const qsizetype spoken = m_voice.spoken.size();
    autoTranslator->paste({});
    EXPECT_TRUE(autoTranslator->speakAll());
    EXPECT_EQ(m_voice.spoken.size(), spoken);
    EXPECT_TRUE(autoTranslator->speakAllMode());
    // A manual step ends the mode.
    autoTranslator->paste(rtfOf("中文"));
    autoTranslator->start();
    EXPECT_FALSE(autoTranslator->speakAllMode());
}

TEST_F(ReadingTest, AClickOnATileLooksUpAndSpeaksWithoutWaiting)
{
    struct Click {
        int tile;
        State after; // never busy: the click does not wait
        QString spoken;
    };
    const std::vector<Click> clicks = {
        {2, {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, false}, "大人"},
        {2, {"大人", "da4 ren2", " ,adult ,Your Excellency", 4, false}, "大人"}, // again: spoken, not looked up
        {3, {"", ", (ren2)", "( ,person)", 4, false}, ""},                       // character database only: not marked
        {4, {"好", "hao3 (word), (hao3)", "good (word) ,( ,good ,well ,fine)", 5, false}, "好"},
        {5, {"", ", (ding1)", "( ,nail)", 5, false}, ""},
        {6, {"", "", "", 5, false}, ""}, // neither
        {7, {"", "", "", 5, false}, ""}, // the end tile
        {0, {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, false}, "中文"},
        {0, {"中文", "Zhong1 wen2", " ,Chinese ,written Chinese", 2, false}, "中文"}, // tile 0: looked up again
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.tile);
        EXPECT_TRUE(m_tab->clickTile(c.tile));
        EXPECT_EQ(state(*m_tab), c.after);
        EXPECT_EQ(lastSpoken(), c.spoken);
        EXPECT_EQ(m_tab->lastClickedTile(), c.tile);
    }
    EXPECT_FALSE(m_tab->clickTile(8));
    EXPECT_FALSE(m_tab->clickTile(-1));

    // The last clicked tile outlives a paste: the same index then only speaks what is marked.
    m_tab->clickTile(2);
    m_tab->paste(rtfOf("中文大人"));
    m_tab->clickTile(2);
    EXPECT_EQ(lastSpoken(), "");
    EXPECT_EQ(state(*m_tab).marked, "");
}

TEST_F(ReadingTest, SaveStoresTheMarkedTilesWithTheLines)
{
    auto autoTranslator = make(TranslatorVariant::autoTranslator());
    EXPECT_EQ(m_tab->save().message, "No characters selected, nothing saved");
    EXPECT_FALSE(m_tab->save().stored);
    EXPECT_EQ(autoTranslator->save().message, "");

    m_tab->paste(rtfOf("阿大中文"));
    m_tab->start();
    endOfSpeech();
    for (int i = 0; i < 2; ++i) {
        const SaveResult saved = m_tab->save();
        EXPECT_TRUE(saved.stored);
        EXPECT_EQ(saved.message, "Charater/s saved");
    }
    m_tab->clickTile(2);
    EXPECT_TRUE(m_tab->save().stored);
    // The auto translator unmarks a spoken word: nothing to save.
    autoTranslator->start();
    endOfSpeech();
    EXPECT_FALSE(autoTranslator->save().stored);

    QSqlQuery rows = m_files.lists->run("SELECT Chinese, Pinyin, Translations FROM List1 ORDER BY ID");
    QStringList stored;
    while (rows.next())
        stored << rows.value(0).toString() + " | " + rows.value(1).toString() + " | " + rows.value(2).toString();
    EXPECT_EQ(stored, (QStringList{"-27073:" + number(u'大') + " | a1 da4 |  ,big brother",
                                   "-27073:" + number(u'大') + " | a1 da4 |  ,big brother",
                                   "20013:25991 | Zhong1 wen2 |  ,Chinese ,written Chinese"}));

    // No list to store in: nothing stored, and the reason, in either host.
    for (PageTranslator* t : {m_tab.get(), autoTranslator.get()}) {
        t->setListTable("List9");
        t->clickTile(0);
        const SaveResult failed = t->save();
        EXPECT_FALSE(failed.stored);
        EXPECT_TRUE(failed.message.contains("List9")) << failed.message.toStdString();
    }
}
