#pragma once

#include "platform/SpeechSession.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;

// The text-to-speech part of a window that has a voice: the frame "Voice
// settings" with the voice, format and output lists, rate and volume, and the
// speak-flag boxes, plus Speak and Stop. The panel shows and sets a speech
// session it is handed, which keeps the voice and its rules. The main window
// has the full panel; the chat server a copy without the punctuation box,
// with its own Speak and Stop buttons in the frame.
//
// The panel knows nothing of its window: the window hands it the text box in
// which spoken words are marked, where the text to speak comes from, its
// Speak button, and listens to streamEnded() for its own end-of-stream work.
namespace widgets {

class SpeechPanel : public QGroupBox {
    Q_OBJECT
public:
    enum class Variant { MainWindow, ChatServer };

    SpeechPanel(Variant variant, platform::SpeechSession& session, QWidget* parent = nullptr);
    ~SpeechPanel() override;

    // Starts the session's voice and fills the lists. False, with the
    // reason, when the voice cannot be created or set up. The chat server's
    // copy passes over failing steps and sets up what it can.
    bool start(QString* error);
    // Lets the voice go (the window unloads).
    void release();

    platform::SpeechSession& session() const { return m_session; }
    Variant variant() const { return m_variant; }

    // --- What the window hands in ---
    // The main window's "Listen again" button (the chat server's copy makes
    // its own "Speak" button).
    void setSpeakButton(QAbstractButton* button);
    // The box whose emptiness decides whether Speak does anything and in
    // which spoken words are marked: a QLineEdit, QTextEdit or QPlainTextEdit.
    void setMarkedTextBox(QWidget* box);
    // The text Speak speaks; without it, the marked box's text.
    void setSpokenText(std::function<QString()> source);
    // Asked first on every spoken word; true when the word is someone else's
    // to mark (the page translator's while it speaks all its tiles), and the
    // box then keeps its selection and the focus stays where it is.
    void setWordMarker(std::function<bool(int stream, int position, int length)> marker);

    // --- Procedures of the window's panel ---
    void AddAudioFormat(const QString& name, int type);
    void FillAudioFormats();
    void SelectSpokenText(qint32 start, qint32 length);

    // --- The values the window keeps with its settings ---
    // The boxes under the sliders; the last two are on the main window's panel only.
    enum class Option { FlagsAsync, PurgeBeforeSpeak, SpeakPunctuation, WithSpaces };
    // Whether the option's box is ticked; a box the panel lacks never is.
    bool option(Option which) const;
    // Ticks or clears the option's box; its speak flag follows, as on a
    // click. A box the panel lacks is passed over.
    void setOption(Option which, bool on);
    // The rate and volume sliders. Values set here reach the voice only at
    // its start (the main window's panel); later, only the user's moves do.
    int rate() const;
    void setRate(int rate);
    int volume() const;
    void setVolume(int volume);
    // Selects the voice of that description exactly (case counts; the first of equal entries).
    void selectVoice(const QString& description);

signals:
    // A stream has ended and the panel has done its part; the main window
    // keeps its results and moves the focus to its English search box.
    void streamEnded();
    // The chat server's voice events, described; nothing relies on them.
    void voiceEventLogged(const QStringList& description);

public slots:
    void SpeakBtn_Click();
    // Says one text with the panel's voice and flags, whatever the marked
    // box holds (a radical of the chart); a failure leaves it not speaking.
    void speakText(const QString& text);
    void StopBtn_Click();
    void VoiceCB_Click();
    void AudioOutputCB_Click();
    void FormatCB_Click();
    void RateSldr_Scroll();
    void VolumeSldr_Scroll();

private:
    struct Controls;

    void buildMainWindowFrame();
    void buildChatServerFrame();
    void connectControls();
    void connectSession();
    void showSpeakState(bool speaking);
    void onFlagBox(QCheckBox* box, qint32 bit);
    QCheckBox* optionBox(Option which) const;
    void setSelection(int start, int length, bool focus);
    QString markedText() const;
    void logVoiceEvent(const QStringList& description);
    void Voice_StartStream(int stream);
    void Voice_EndStream(int stream);
    void Voice_Word(int stream, int position, int length);
    void Voice_VoiceChange(int stream, const QString& description);

    std::unique_ptr<Controls> m_ui;
    Variant m_variant;
    platform::SpeechSession& m_session;
    QPointer<QWidget> m_markedBox;
    std::function<QString()> m_spokenText;
    std::function<bool(int, int, int)> m_wordMarker;
};

} // namespace widgets
