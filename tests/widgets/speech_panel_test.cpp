/*
 * Drives SpeechPanel in both of its layouts against a fake speech engine. It covers the format,
 * voice and output lists that start fills, the boxes that map to the session's speak flags,
 * speaking and stopping, and the engine's word and stream events that mark text. Each test builds
 * a Window, whose session creates the fake engine through a factory and exposes it through a raw
 * pointer; most checks follow a call to start. The main window layout adds a result box, a Listen
 * again button and a spoken-text callback. The chat server layout marks a single test-word line
 * instead.
 */
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/HeadlessTestMain.h"

#include "widgets/SpeechPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using testsupport::FakeSpeechEngine;
using testsupport::hasControl;

using widgets::SpeechPanel;
using Variant = SpeechPanel::Variant;

namespace {

// The description also fills the third field, so one string identifies each fake voice in the
// list, in selectVoice and in voiceChange events.
platform::SpeechVoice voice(const QString& description, const QString& language = QStringLiteral("xx"))
{
    return {description, language, description};
}

// A window with a panel, a marked box and a Speak button, as the main window
// and the chat server have them.
struct Window {
    // The session gets a factory, not an engine. The factory runs setUp on a fresh fake before
    // handing it over and records the raw pointer in engine, so tests can inspect an engine that
    // the session owns.
    explicit Window(Variant variant, std::function<void(FakeSpeechEngine&)> setUp = {})
        : session([this, setUp] {
            auto e = std::make_unique<FakeSpeechEngine>();
            if (setUp)
                setUp(*e);
            // engine stays null until the session calls this factory. Ownership passes to the
            // session through the returned unique_ptr.
            engine = e.get();
            return e;
        })
    {
        // The panel is a child of top, so top deletes it.
        panel = new SpeechPanel(variant, session, &top);
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(panel);
        // Only the main window layout supplies a Speak button, a result box and a spoken-text
        // callback. The chat server panel uses its own Speakbtn and marks testWord.
        if (variant == Variant::MainWindow) {
            textBox = new QTextEdit(&top);
            layout->addWidget(textBox);
            englishBox = new QLineEdit(&top);
            layout->addWidget(englishBox);
            listenAgain = new QPushButton(QStringLiteral("Listen again"), &top);
            panel->setSpeakButton(listenAgain);
            panel->setMarkedTextBox(textBox);
            // The lambda captures this, so each speak reads spokenText at that moment.
            panel->setSpokenText([this] { return spokenText; });
        } else {
            testWord = new QLineEdit(&top);
            layout->addWidget(testWord);
            panel->setMarkedTextBox(testWord);
        }
    }

    // The panel's controls, by their design names.
    QComboBox* list(const char* name) const { return testsupport::control<QComboBox>(panel, name); }
    QSlider* slider(const char* name) const { return testsupport::control<QSlider>(panel, name); }
    QCheckBox* box(const char* name) const { return testsupport::control<QCheckBox>(panel, name); }
    QPushButton* button(const char* name) const { return testsupport::control<QPushButton>(panel, name); }

    // session is declared before top, so it is built first and destroyed last, after top has
    // deleted the panel.
    platform::SpeechSession session;
    QWidget top;
    SpeechPanel* panel = nullptr;
    FakeSpeechEngine* engine = nullptr;
    QTextEdit* textBox = nullptr;
    QLineEdit* englishBox = nullptr;
    QLineEdit* testWord = nullptr;
    QPushButton* listenAgain = nullptr;
    // Returned by the spoken-text callback. speakAndStop shows that this text is what gets spoken,
    // not the result box's full text.
    QString spokenText = QStringLiteral("你好");
};

// Returns the item texts of a combo box in list order.
QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class SpeechPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Each format entry carries data 4 plus its index. The engine receives that data whenever the
    // selection changes, in both layouts.
    void formatListHoldsTheThirtySixFormats()
    {
        const QStringList expected{"8kHz8BitMono",  "8kHz8BitStereo",  "8kHz16BitMono",    "8kHz16BitStereo",
                                   "11kHz8BitMono", "11kHz8BitStereo", "11kHz16BitMono",   "11kHz16BitStereo",
                                   "12kHz8BitMono", "12kHz8BitStereo", "12kHzHz16BitMono", "12kHz16BitStereo",
                                   "16kHz8BitMono", "16kHz8BitStereo", "16kHz16BitMono",   "16kHz16BitStereo",
                                   "22kHz8BitMono", "22kHz8BitStereo", "22kHz16BitMono",   "22kHz16BitStereo",
                                   "24kHz8BitMono", "24kHz8BitStereo", "24kHz16BitMono",   "24kHz16BitStereo",
                                   "32kHz8BitMono", "32kHz8BitStereo", "32kHz16BitMono",   "32kHz16BitStereo",
                                   "44kHz8BitMono", "44kHz8BitStereo", "44kHz16BitMono",   "44kHz16BitStereo",
                                   "48kHz8BitMono", "48kHz8BitStereo", "48kHz16BitMono",   "48kHz16BitStereo"};
        for (Variant variant : {Variant::MainWindow, Variant::ChatServer}) {
            Window w(variant);
            QVERIFY(w.panel->start(nullptr));
            QCOMPARE(entries(w.list("FormatCB")), expected);
            for (int i = 0; i < w.list("FormatCB")->count(); ++i)
                QCOMPARE(w.list("FormatCB")->itemData(i).toInt(), 4 + i);
            // Start chooses the best quality and hands its type to the voice.
            QCOMPARE(w.list("FormatCB")->currentText(), QStringLiteral("48kHz16BitStereo"));
            // 48kHz16BitStereo is at index 35, so its data is 4 + 35 = 39.
            QCOMPARE(w.engine->format, 39);

            w.list("FormatCB")->setCurrentIndex(0);
            QCOMPARE(w.engine->format, 4);
            w.list("FormatCB")->setCurrentText(QStringLiteral("12kHzHz16BitMono"));
            // The entry at index 10 carries 4 + 10 = 14.
            QCOMPARE(w.engine->format, 14);
        }
    }

    // Each row gives the installed voices and the index that start must pick. When several voices
    // match, the later one wins, and a Chinese Pinyin variant is not taken.
    void startPicksThePreferredVoice_data()
    {
        QTest::addColumn<QList<platform::SpeechVoice>>("voices");
        QTest::addColumn<int>("chosen");
        QTest::newRow("none preferred: the first") << QList{voice("A"), voice("B")} << 0;
        QTest::newRow("the Mandarin voice") << QList{voice("A"), voice("Chinese (Mandarin)", "cmn"), voice("B")} << 1;
        QTest::newRow("Pinyin variant is not it")
            << QList{voice("A"), voice("Chinese (Pinyin)", "cmn-latn-pinyin"), voice("B")} << 0;
        QTest::newRow("last match wins") << QList{voice("A"), voice("Microsoft Simplified Chinese"), voice("B"),
                                                  voice("Microsoft Simplified Chinese")}
                                         << 3;
    }

    void startPicksThePreferredVoice()
    {
        QFETCH(QList<platform::SpeechVoice>, voices);
        QFETCH(int, chosen);
        Window w(Variant::MainWindow, [&](FakeSpeechEngine& e) { e.installed = voices; });
        QVERIFY(w.panel->start(nullptr));
        QCOMPARE(w.list("VoiceCB")->count(), voices.size());
        QCOMPARE(w.list("VoiceCB")->currentIndex(), chosen);
        QCOMPARE(w.engine->voiceIndex(), chosen);
        QCOMPARE(w.engine->voiceCalls.first(), 0); // the first entry was the voice before
    }

    // Start in the main window takes rate, volume and the async box from controls set beforehand.
    // The speak flags, however, stay at 11 despite the unchecked async box and the checked purge
    // box.
    void startOfTheMainWindowKeepsStoredValues()
    {
        Window w(Variant::MainWindow);
        // The stored settings go into the controls before the voice exists.
        w.slider("RateSldr")->setValue(5);
        w.slider("VolumeSldr")->setValue(40);
        w.box("chkSpFlagAync")->setChecked(false);
        w.box("chkSpFlagPurgeBeforeSpeak")->setChecked(true);
        QVERIFY(w.panel->start(nullptr));
        QCOMPARE(w.engine->rate(), 5);
        QCOMPARE(w.engine->volume(), 40);
        QVERIFY(!w.box("chkSpFlagAync")->isChecked());
        QCOMPARE(w.session.speakFlags(), 11); // until a box is clicked
        QVERIFY(!w.session.isSpeaking());
        QVERIFY(!w.button("StopBtn")->isEnabled());
        QVERIFY(w.listenAgain->isEnabled());
        QVERIFY(hasControl<QCheckBox>(*w.panel, "chkSpFlagNLPSpeakPunc"));

        w.box("chkSpFlagNLPSpeakPunc")->setChecked(true);
        // Checking punctuation ORs in 64: 11 + 64 = 75.
        QCOMPARE(w.session.speakFlags(), 75);
        w.box("chkSpFlagAync")->setChecked(true);
        // Toggling async on and then off clears its bit, worth 1: 75 becomes 74.
        w.box("chkSpFlagAync")->setChecked(false);
        QCOMPARE(w.session.speakFlags(), 74);
        w.box("chkSpFlagPurgeBeforeSpeak")->setChecked(false);
        // Unchecking purge clears its bit, worth 2: 74 becomes 72.
        QCOMPARE(w.session.speakFlags(), 72);
    }

    // Start in the chat server reads rate and volume from the voice into the sliders, and it
    // checks the async box even though the box was unchecked beforehand.
    void startOfTheChatServerShowsTheVoicesValues()
    {
        Window w(Variant::ChatServer, [](FakeSpeechEngine& e) {
            e.rateValue = 3;
            e.volumeValue = 70;
        });
        w.box("chkSpFlagAync")->setChecked(false);
        QVERIFY(w.panel->start(nullptr));
        QCOMPARE(w.slider("RateSldr")->value(), 3);
        QCOMPARE(w.slider("VolumeSldr")->value(), 70);
        QVERIFY(w.box("chkSpFlagAync")->isChecked());
        QVERIFY(w.box("chkSpFlagPurgeBeforeSpeak")->isChecked());
        QCOMPARE(w.session.speakFlags(), 11);
        // The chat server panel has no punctuation or spaces box, and it shows its own Speak and
        // Stop buttons.
        QVERIFY(!hasControl<QCheckBox>(*w.panel, "chkSpFlagNLPSpeakPunc"));
        QVERIFY(!hasControl<QCheckBox>(*w.panel, "Wspaces"));
        QVERIFY(w.button("Speakbtn")->isVisibleTo(w.panel));
        QCOMPARE(w.button("Speakbtn")->text(), QStringLiteral("Speak"));
        QCOMPARE(w.button("Stopbtn")->text(), QStringLiteral("Stopp"));
        QVERIFY(w.button("Stopbtn")->isVisibleTo(w.panel));
    }

    // What the main window's settings read and write through the panel:
    // each option is its own box, the sliders, and a voice by its exact name.
    void theWindowsSettingsReachTheControls()
    {
        // The duplicate name and the name that differs only in case exercise selectVoice's
        // matching.
        Window w(Variant::MainWindow, [](FakeSpeechEngine& e) {
            e.installed = {voice("A"), voice("B"), voice("b"), voice("B")};
        });
        QVERIFY(w.panel->start(nullptr));
        using Option = SpeechPanel::Option;
        const struct {
            Option option;
            const char* box;
        } options[] = {{Option::FlagsAsync, "chkSpFlagAync"},
                       {Option::PurgeBeforeSpeak, "chkSpFlagPurgeBeforeSpeak"},
                       {Option::SpeakPunctuation, "chkSpFlagNLPSpeakPunc"},
                       {Option::WithSpaces, "Wspaces"}};
        // Each option round-trips: setting it checks its box, and unchecking the box turns the
        // option off again.
        for (const auto& o : options) {
            w.panel->setOption(o.option, true);
            QVERIFY2(w.box(o.box)->isChecked(), o.box);
            QVERIFY2(w.panel->option(o.option), o.box);
            w.box(o.box)->setChecked(false);
            QVERIFY2(!w.panel->option(o.option), o.box);
        }

        w.panel->setRate(-4);
        w.panel->setVolume(55);
        QCOMPARE(w.slider("RateSldr")->value(), -4);
        QCOMPARE(w.slider("VolumeSldr")->value(), 55);
        QCOMPARE(w.panel->rate(), -4);
        QCOMPARE(w.panel->volume(), 55);
        QCOMPARE(w.engine->rate(), 0); // set from code after the start: not the voice's

        // Matching is case-sensitive and takes the first exact match, so "B" picks index 1, not 3.
        // An unknown name leaves the selection where it was.
        w.panel->selectVoice(QStringLiteral("b"));
        QCOMPARE(w.list("VoiceCB")->currentIndex(), 2);
        w.panel->selectVoice(QStringLiteral("B"));
        QCOMPARE(w.list("VoiceCB")->currentIndex(), 1);
        w.panel->selectVoice(QStringLiteral("C"));
        QCOMPARE(w.list("VoiceCB")->currentIndex(), 1);

        // The chat server's panel has no punctuation or spaces box.
        Window chat(Variant::ChatServer);
        // Without a spaces box, setting the option has no effect and the option reads false.
        chat.panel->setOption(Option::WithSpaces, true);
        QVERIFY(!chat.panel->option(Option::WithSpaces));
        QVERIFY(!chat.panel->option(Option::SpeakPunctuation));
    }

    // Each row pairs the engine's outputs with the list text and enabled state expected. With no
    // device, the list holds a single message and is disabled.
    void outputList_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("main window, no device")
            << int(Variant::MainWindow) << QStringList() << QStringList{"No audio ouput object available"} << false;
        QTest::newRow("chat server, no device")
            << int(Variant::ChatServer) << QStringList() << QStringList{"No audio output object available"} << false;
        QTest::newRow("devices") << int(Variant::MainWindow) << QStringList{"Speakers", "Headphones"}
                                 << QStringList{"Speakers", "Headphones"} << true;
    }

    void outputList()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, shown);
        QFETCH(bool, enabled);
        Window w(Variant(variant), [&](FakeSpeechEngine& e) { e.outputs = outputs; });
        QVERIFY(w.panel->start(nullptr));
        QCOMPARE(entries(w.list("AudioOutputCB")), shown);
        QCOMPARE(w.list("AudioOutputCB")->isEnabled(), enabled);
        QCOMPARE(w.list("AudioOutputCB")->currentIndex(), 0);
        // The output is set on the engine only when devices exist, and start sets index 0.
        QCOMPARE(w.engine->outputCalls, enabled ? QList<int>{0} : QList<int>{});
        if (enabled) {
            // Choosing an output applies the chosen format to it again.
            w.list("FormatCB")->setCurrentIndex(0);
            w.engine->formatCalls.clear();
            w.list("AudioOutputCB")->setCurrentIndex(1);
            QCOMPARE(w.engine->outputCalls, (QList<int>{0, 1}));
            QCOMPARE(w.engine->formatCalls, QList<int>{4});
        }
    }

    // Start in the main window passes the engine's error back and leaves no voice. The chat server
    // still fills its list and flags when start fails, but speaking then does nothing.
    void startFailure()
    {
        Window main(Variant::MainWindow, [](FakeSpeechEngine& e) { e.initError = QStringLiteral("no synthesiser"); });
        QString error;
        QVERIFY(!main.panel->start(&error));
        QCOMPARE(error, QStringLiteral("no synthesiser"));
        QVERIFY(!main.session.voice());

        // An engine without voices fails its own start; one that starts
        // anyway leaves an empty list.
        Window noVoices(Variant::MainWindow, [](FakeSpeechEngine& e) { e.installed.clear(); });
        // An engine that starts without voices still reports success, and the voice list stays
        // empty.
        QVERIFY(noVoices.panel->start(&error));
        QCOMPARE(noVoices.list("VoiceCB")->count(), 0);

        // The chat server sets up what it can.
        Window chat(Variant::ChatServer, [](FakeSpeechEngine& e) { e.initError = QStringLiteral("no synthesiser"); });
        QVERIFY(!chat.panel->start(&error));
        QCOMPARE(chat.list("FormatCB")->count(), 36);
        QCOMPARE(chat.session.speakFlags(), 11);
        QVERIFY(chat.box("chkSpFlagAync")->isChecked());
        chat.testWord->setText(QStringLiteral("你"));
        chat.panel->SpeakBtn_Click();
        QVERIFY(!chat.session.isSpeaking());
    }

    void speakAndStop()
    {
        Window w(Variant::MainWindow);
        QVERIFY(w.panel->start(nullptr));

        // An empty result box: nothing is spoken, nothing changes.
        w.listenAgain->click();
        QVERIFY(w.engine->spoken.isEmpty());
        QVERIFY(!w.session.isSpeaking());
        QCOMPARE(w.session.speakFlags(), 11);

        w.textBox->setPlainText(QStringLiteral("你好 nǐ hǎo hello"));
        w.listenAgain->click();
        QCOMPARE(w.engine->spoken.size(), 1);
        // The text comes from the spoken-text callback, and the flags are the session's current
        // flags.
        QCOMPARE(w.engine->spoken[0].text, QStringLiteral("你好"));
        QCOMPARE(w.engine->spoken[0].flags, 11);
        QVERIFY(w.session.isSpeaking());
        QVERIFY(w.button("StopBtn")->isEnabled());

        // Stop speaks an empty text with flags 2, the purge bit alone. This ends the speaking and
        // disables Stop.
        w.panel->StopBtn_Click();
        QCOMPARE(w.engine->spoken.size(), 2);
        QCOMPARE(w.engine->spoken[1].text, QString());
        QCOMPARE(w.engine->spoken[1].flags, 2);
        QVERIFY(!w.session.isSpeaking());
        QVERIFY(!w.button("StopBtn")->isEnabled());

        // A failed speak call leaves the session not speaking.
        w.engine->failSpeak = true;
        w.listenAgain->click();
        QVERIFY(!w.session.isSpeaking());

        Window chat(Variant::ChatServer);
        QVERIFY(chat.panel->start(nullptr));
        chat.testWord->setText(QStringLiteral("中国"));
        chat.button("Speakbtn")->click();
        QCOMPARE(chat.engine->spoken.size(), 1);
        QCOMPARE(chat.engine->spoken[0].text, QStringLiteral("中国"));
        QVERIFY(chat.button("Stopbtn")->isEnabled());
        chat.button("Stopbtn")->click();
        QVERIFY(!chat.session.isSpeaking());
    }

    // Only user actions reach the voice. setValue from code changes nothing on the engine, while a
    // single step moves the rate from 7 to 8 and going to the minimum sets the volume to 0.
    void slidersReachTheVoiceOnlyWhenTheUserMovesThem()
    {
        Window w(Variant::MainWindow);
        QVERIFY(w.panel->start(nullptr));
        w.slider("RateSldr")->setValue(7);
        QCOMPARE(w.engine->rate(), 0);
        w.slider("RateSldr")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(w.engine->rate(), 8);
        w.slider("VolumeSldr")->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(w.engine->volume(), 0);
    }

    // Word events select the spoken range in the result box and move the focus there from the
    // English box.
    void wordsAreMarkedWhereTheyAreSpoken()
    {
        Window w(Variant::MainWindow);
        QVERIFY(w.panel->start(nullptr));
        w.top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.top));
        w.textBox->setPlainText(QStringLiteral("我们是中国人"));
        w.englishBox->setFocus();

        emit w.engine->startStream(1);
        QVERIFY(w.session.isSpeaking());
        // The arguments are stream, position and length: position 3 with length 2 selects the
        // fourth and fifth characters, 中国.
        emit w.engine->word(1, 3, 2);
        QCOMPARE(w.textBox->textCursor().selectionStart(), 3);
        QCOMPARE(w.textBox->textCursor().selectedText(), QStringLiteral("中国"));
        QVERIFY(w.textBox->hasFocus());

        // While the page translator speaks all tiles, the word is its to mark.
        QList<QList<int>> marked;
        // A marker that returns true takes over the word, so the box keeps its earlier selection.
        w.panel->setWordMarker([&](int stream, int position, int length) {
            marked.append({stream, position, length});
            return true;
        });
        emit w.engine->word(1, 5, 1);
        QCOMPARE(marked, (QList<QList<int>>{{1, 5, 1}}));
        QCOMPARE(w.textBox->textCursor().selectedText(), QStringLiteral("中国"));

        // A word past the end of the box selects what there is.
        w.panel->setWordMarker({});
        // After the marker is cleared, a position past the end of the text selects nothing.
        emit w.engine->word(1, 40, 3);
        QCOMPARE(w.textBox->textCursor().selectedText(), QString());

        QSignalSpy ended(w.panel, &SpeechPanel::streamEnded);
        // Ending the stream emits streamEnded once, stops speaking and collapses the selection to
        // position 0, while the text stays.
        emit w.engine->endStream(1);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!w.session.isSpeaking());
        QVERIFY(!w.textBox->textCursor().hasSelection());
        QCOMPARE(w.textBox->textCursor().position(), 0);
        QCOMPARE(w.textBox->toPlainText(), QStringLiteral("我们是中国人")); // the result stays
    }

    // In the chat server, a word event selects within testWord, and the end of the stream selects
    // the whole word. Over the start, word and end, the spy counts three logged events.
    void chatServerMarksItsTestWord()
    {
        Window w(Variant::ChatServer);
        QVERIFY(w.panel->start(nullptr));
        QSignalSpy logged(w.panel, &SpeechPanel::voiceEventLogged);
        w.testWord->setText(QStringLiteral("中国人"));
        emit w.engine->startStream(4);
        emit w.engine->word(4, 1, 1);
        QCOMPARE(w.testWord->selectionStart(), 1);
        QCOMPARE(w.testWord->selectedText(), QStringLiteral("国"));
        emit w.engine->endStream(4);
        QCOMPARE(w.testWord->selectedText(), QStringLiteral("中国人"));
        QVERIFY(!w.session.isSpeaking());
        QCOMPARE(logged.size(), 3);
    }

    // voiceChange selects the first entry with that name, index 1 rather than 3. An unknown name
    // changes nothing, and choosing an entry in the list reaches the engine.
    void voiceChangeSelectsTheFirstMatchingEntry()
    {
        Window w(Variant::MainWindow, [](FakeSpeechEngine& e) {
            e.installed = {voice("A"), voice("B"), voice("C"), voice("B")};
        });
        QVERIFY(w.panel->start(nullptr));
        emit w.engine->voiceChange(1, QStringLiteral("B"));
        QCOMPARE(w.list("VoiceCB")->currentIndex(), 1);
        QCOMPARE(w.engine->voiceIndex(), 1);
        emit w.engine->voiceChange(1, QStringLiteral("Unknown"));
        QCOMPARE(w.list("VoiceCB")->currentIndex(), 1);
        w.list("VoiceCB")->setCurrentIndex(2);
        QCOMPARE(w.engine->voiceIndex(), 2);
    }
};

// Runs the Qt test class through the support library's headless runner.
int main(int argc, char** argv)
{
    return testsupport::runHeadless<SpeechPanelTest>(argc, argv);
}

#include "speech_panel_test.moc"
