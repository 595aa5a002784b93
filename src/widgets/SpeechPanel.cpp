/*
 * Builds the voice-settings frame in one of two layouts and ties its controls to a shared speech
 * session. Lists apply their entry to the session whenever their index changes; sliders send only
 * user actions to the voice but keep the session's rate and volume in step both ways; flag boxes
 * switch single bits of the session's speak flags. start() runs after construction to start the
 * voice and fill the lists; session events then select the spoken word in the marked text box and,
 * in the chat-server layout, are also emitted as log lines.
 */
#include "widgets/SpeechPanel.h"

#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/SetFlagBit.h"
#include "widgets/SpeechPanelControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace widgets {

namespace {

QLabel* label(const QString& text, QWidget* parent, double left, double top, double width = 700)
{
    auto* l = new platform::PlainLabel(text, parent);
    platform::place(l, left, top, width, 285);
    return l;
}

QComboBox* dropDownList(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

QSlider* slider(const char* name, int min, int max, const QString& tip, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    // An empty tip leaves the slider without a tool tip, as the chat-server layout builds them.
    if (!tip.isEmpty())
        s->setToolTip(platform::plainTip(tip));
    return s;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// Builds one layout, then wires the controls, then the session; connectSession uses the sliders
// and lists the layout made, so this order matters.
SpeechPanel::SpeechPanel(Variant variant, platform::SpeechSession& session, QWidget* parent)
    : QGroupBox(QStringLiteral("Voice settings"), parent)
    , m_ui(std::make_unique<Controls>())
    , m_variant(variant)
    , m_session(session)
{
    setObjectName(QStringLiteral("FrameVoice"));
    if (variant == Variant::MainWindow)
        buildMainWindowFrame();
    else
        buildChatServerFrame();
    connectControls();
    connectSession();
}

SpeechPanel::~SpeechPanel() = default;

void SpeechPanel::buildMainWindowFrame()
{
    m_ui->VoiceCB = dropDownList("VoiceCB", this);
    platform::place(m_ui->VoiceCB, 840, 330, 2700, 315);
    label(QStringLiteral("Voice"), this, 120, 360);

    m_ui->FormatCB = dropDownList("FormatCB", this);
    platform::place(m_ui->FormatCB, 4200, 330, 2820, 315);
    label(QStringLiteral("Format"), this, 3600, 360);

    m_ui->RateSldr = slider("RateSldr", -10, 10, QStringLiteral("Changes voice playback rate"), this);
    // A little shorter than the combo above, so "Audio Output" fits beside it.
    platform::place(m_ui->RateSldr, 840, 720, 2100, 285);
    label(QStringLiteral("Rate"), this, 120, 720);

    m_ui->AudioOutputCB = dropDownList("AudioOutputCB", this);
    platform::place(m_ui->AudioOutputCB, 4200, 690, 2820, 315);
    label(QStringLiteral("Audio Output"), this, 3000, 720, 1150);

    m_ui->VolumeSldr = slider("VolumeSldr", 0, 100, QStringLiteral("Changes voice playback volume"), this);
    // The volume slider starts full until connectSession copies in the session's volume.
    m_ui->VolumeSldr->setValue(100);
    platform::place(m_ui->VolumeSldr, 840, 1080, 2100, 285);
    label(QStringLiteral("Volume"), this, 120, 1080);

    m_ui->chkSpFlagAync = checkBox("chkSpFlagAync", QStringLiteral("FlagsAsync"), this);
    platform::place(m_ui->chkSpFlagAync, 120, 1440, 1600, 285);
    m_ui->chkSpFlagPurgeBeforeSpeak = checkBox("chkSpFlagPurgeBeforeSpeak", QStringLiteral("PurgeBeforeSpeak"), this);
    platform::place(m_ui->chkSpFlagPurgeBeforeSpeak, 1800, 1440, 1850, 285);
    m_ui->chkSpFlagNLPSpeakPunc = checkBox("chkSpFlagNLPSpeakPunc", QStringLiteral("SpeakPuncuations"), this);
    platform::place(m_ui->chkSpFlagNLPSpeakPunc, 3720, 1440, 1950, 285);
    m_ui->Wspaces = checkBox("Wspaces", QStringLiteral("With spaces"), this);
    platform::place(m_ui->Wspaces, 5760, 1440, 1400, 285);

    // The main window's Stop stays hidden; its state is still kept.
    m_ui->StopBtn = new QPushButton(QStringLiteral("Stop"), this);
    m_ui->StopBtn->setObjectName(QStringLiteral("StopBtn"));
    m_ui->StopBtn->hide();
}

// This layout makes no punctuation or spaces box; connectControls and option() check for that.
void SpeechPanel::buildChatServerFrame()
{
    // The captions beside the lists and sliders get the room their words
    // take, so the controls stand a little further right than in the main
    // window's panel.
    m_ui->VoiceCB = dropDownList("VoiceCB", this);
    platform::place(m_ui->VoiceCB, 120, 300, 3300, 315);

    m_ui->FormatCB = dropDownList("FormatCB", this);
    platform::place(m_ui->FormatCB, 5100, 300, 2520, 315);
    label(QStringLiteral("Quality"), this, 3600, 330, 1440);

    m_ui->RateSldr = slider("RateSldr", -10, 10, QString(), this);
    platform::place(m_ui->RateSldr, 1620, 720, 1800, 285);
    label(QStringLiteral("Voice speed"), this, 120, 720, 1440);

    m_ui->AudioOutputCB = dropDownList("AudioOutputCB", this);
    platform::place(m_ui->AudioOutputCB, 5100, 690, 2520, 315);
    label(QStringLiteral("Audio Output"), this, 3600, 720, 1440);

    m_ui->VolumeSldr = slider("VolumeSldr", 0, 100, QString(), this);
    m_ui->VolumeSldr->setValue(100);
    platform::place(m_ui->VolumeSldr, 1620, 1080, 1800, 285);
    label(QStringLiteral("Volume"), this, 120, 1080, 1440);

    m_ui->chkSpFlagAync = checkBox("chkSpFlagAync", QStringLiteral("FlagsAsync"), this);
    platform::place(m_ui->chkSpFlagAync, 120, 1440, 1600, 285);
    m_ui->chkSpFlagPurgeBeforeSpeak = checkBox("chkSpFlagPurgeBeforeSpeak", QStringLiteral("PurgeBeforeSpeak"), this);
    platform::place(m_ui->chkSpFlagPurgeBeforeSpeak, 1800, 1440, 2400, 285);

    auto* speak = new QPushButton(QStringLiteral("Speak"), this);
    speak->setObjectName(QStringLiteral("Speakbtn"));
    platform::place(speak, 4320, 1410, 1200, 375);
    // Going through setSpeakButton wires its click to SpeakBtn_Click; the main window's layout has
    // no Speak button until one is given.
    setSpeakButton(speak);

    m_ui->StopBtn = new QPushButton(QStringLiteral("Stopp"), this);
    m_ui->StopBtn->setObjectName(QStringLiteral("Stopbtn"));
    platform::place(m_ui->StopBtn, 5640, 1410, 1200, 375);
}

void SpeechPanel::connectControls()
{
    // A list entry chosen by the user or set from code both apply it.
    connect(m_ui->VoiceCB, &QComboBox::currentIndexChanged, this, &SpeechPanel::VoiceCB_Click);
    connect(m_ui->FormatCB, &QComboBox::currentIndexChanged, this, &SpeechPanel::FormatCB_Click);
    connect(m_ui->AudioOutputCB, &QComboBox::currentIndexChanged, this, &SpeechPanel::AudioOutputCB_Click);
    // Only the user's moves reach the voice; values set from code (the stored
    // settings) do not.
    connect(m_ui->RateSldr, &QSlider::actionTriggered, this, &SpeechPanel::RateSldr_Scroll);
    connect(m_ui->VolumeSldr, &QSlider::actionTriggered, this, &SpeechPanel::VolumeSldr_Scroll);
    // Each flag box switches one bit of the session's flags on toggle; setChecked from code, as in
    // start() or setOption, toggles it too when the state changes.
    connect(m_ui->chkSpFlagAync, &QCheckBox::toggled, this,
            [this] { onFlagBox(m_ui->chkSpFlagAync, platform::SpeakAsync); });
    connect(m_ui->chkSpFlagPurgeBeforeSpeak, &QCheckBox::toggled, this,
            [this] { onFlagBox(m_ui->chkSpFlagPurgeBeforeSpeak, platform::SpeakPurgeBeforeSpeak); });
    // Only the main window's layout has this box.
    if (m_ui->chkSpFlagNLPSpeakPunc)
        connect(m_ui->chkSpFlagNLPSpeakPunc, &QCheckBox::toggled, this,
                [this] { onFlagBox(m_ui->chkSpFlagNLPSpeakPunc, platform::SpeakPunctuation); });
    connect(m_ui->StopBtn, &QPushButton::clicked, this, &SpeechPanel::StopBtn_Click);
}

void SpeechPanel::connectSession()
{
    platform::SpeechSession* session = &m_session;
    // Copied before the connections below exist, so this first copy sends nothing back to the
    // session.
    m_ui->RateSldr->setValue(session->rate());
    m_ui->VolumeSldr->setValue(session->volume());
    // A voice chosen by the session moves the list; if that changes the index, VoiceCB_Click
    // passes it back to selectVoice.
    connect(session, &platform::SpeechSession::voiceSelected, m_ui->VoiceCB, &QComboBox::setCurrentIndex);
    connect(session, &platform::SpeechSession::rateChanged, m_ui->RateSldr, &QSlider::setValue);
    connect(session, &platform::SpeechSession::volumeChanged, m_ui->VolumeSldr, &QSlider::setValue);
    // A value the slider shows is the session's; only a user's move reaches the voice.
    connect(m_ui->RateSldr, &QSlider::valueChanged, session, &platform::SpeechSession::keepRate);
    connect(m_ui->VolumeSldr, &QSlider::valueChanged, session, &platform::SpeechSession::keepVolume);
    connect(session, &platform::SpeechSession::speakStateChanged, this,
            [this](bool speaking) { showSpeakState(speaking); });
    connect(session, &platform::SpeechSession::streamStarted, this, &SpeechPanel::Voice_StartStream);
    connect(session, &platform::SpeechSession::streamEnded, this, &SpeechPanel::Voice_EndStream);
    connect(session, &platform::SpeechSession::word, this, &SpeechPanel::Voice_Word);
    connect(session, &platform::SpeechSession::voiceChanged, this, &SpeechPanel::Voice_VoiceChange);
}

// Replacing a button first drops every connection from the old one to this panel, so it no longer
// speaks; a null button just clears it.
void SpeechPanel::setSpeakButton(QAbstractButton* button)
{
    if (m_ui->SpeakBtn)
        disconnect(m_ui->SpeakBtn, nullptr, this, nullptr);
    m_ui->SpeakBtn = button;
    if (m_ui->SpeakBtn)
        connect(m_ui->SpeakBtn, &QAbstractButton::clicked, this, &SpeechPanel::SpeakBtn_Click);
}

void SpeechPanel::setMarkedTextBox(QWidget* box)
{
    m_markedBox = box;
}

// When set, the source supplies what Speak says in place of the marked box's text.
void SpeechPanel::setSpokenText(std::function<QString()> source)
{
    m_spokenText = std::move(source);
}

// The marker gets stream, position and length of each spoken word in the main window's layout;
// returning true stops the panel selecting the word itself.
void SpeechPanel::setWordMarker(std::function<bool(int, int, int)> marker)
{
    m_wordMarker = std::move(marker);
}

bool SpeechPanel::start(QString* error)
{
    const bool main = m_variant == Variant::MainWindow;

    // 1. The voice, with the stored rate and volume (the main window) or
    //    showing the voice's own (the chat server).
    QString reason;
    const bool started = m_session.start(&reason, main ? platform::SpeechSession::StartLevels::Kept
                                                       : platform::SpeechSession::StartLevels::Voice);
    // Only the main window gives up when the voice does not start; the chat server goes on filling
    // its lists and reports the failure at the end.
    if (!started && main) {
        if (error)
            *error = reason;
        return false;
    }

    // 2. The installed voices; the first becomes the voice.
    for (const auto& v : m_session.voices())
        m_ui->VoiceCB->addItem(v.description);
    // The list's move to index 0 reaches VoiceCB_Click, which applies the first voice to the
    // session.
    if (m_ui->VoiceCB->count() > 0)
        m_ui->VoiceCB->setCurrentIndex(0);

    // 3. The formats, and the best quality.
    FillAudioFormats();
    // 48kHz16BitStereo is the last of the 36 entries, so its type is 39; a name not found gives
    // -1, which clears the list and sends no format.
    m_ui->FormatCB->setCurrentIndex(m_ui->FormatCB->findText(QStringLiteral("48kHz16BitStereo"), Qt::MatchExactly));

    // 4. The sound devices.
    const QStringList outputs = m_session.voice() ? m_session.voice()->audioOutputs() : QStringList();
    // A voice with no outputs shows one disabled placeholder entry; with no voice at all the list
    // stays empty.
    if (m_session.voice() && outputs.isEmpty()) {
        m_ui->AudioOutputCB->addItem(main ? QStringLiteral("No audio ouput object available")
                                          : QStringLiteral("No audio output object available"));
        m_ui->AudioOutputCB->setEnabled(false);
    } else {
        m_ui->AudioOutputCB->addItems(outputs);
    }
    // Index 0 reaches AudioOutputCB_Click, which also applies the format once the session accepts
    // the output.
    if (m_ui->AudioOutputCB->count() > 0)
        m_ui->AudioOutputCB->setCurrentIndex(0);

    // 5. The speak flags start as the session's whatever the boxes show; the
    //    chat server also ticks its two boxes.
    if (!main) {
        // Ticking boxes that were clear toggles them, so onFlagBox sets these two bits in the
        // session's flags.
        m_ui->chkSpFlagAync->setChecked(true);
        m_ui->chkSpFlagPurgeBeforeSpeak->setChecked(true);
    }

    // 6. The preferred voice.
    m_session.choosePreferredVoice();

    // 7. Let pending window events run.
    QCoreApplication::processEvents();

    // In the chat server a failed start still reports its reason, after the lists are filled.
    if (!started && error)
        *error = reason;
    return started;
}

void SpeechPanel::release()
{
    m_session.release();
}

void SpeechPanel::AddAudioFormat(const QString& name, int type)
{
    m_ui->FormatCB->addItem(name, type);
}

void SpeechPanel::FillAudioFormats()
{
    // Nine rates, each as 8-bit mono, 8-bit stereo, 16-bit mono and 16-bit
    // stereo; the entry's type is 4 + its place in the list.
    static const char* const rates[] = {"8", "11", "12", "16", "22", "24", "32", "44", "48"};
    static const char* const forms[] = {"8BitMono", "8BitStereo", "16BitMono", "16BitStereo"};
    int type = 4;
    for (const char* rate : rates) {
        for (const char* form : forms) {
            QString name = QLatin1String(rate) + QLatin1String("kHz") + QLatin1String(form);
            if (name == QLatin1String("12kHz16BitMono"))
                name = QStringLiteral("12kHzHz16BitMono"); // the name the list has always shown
            // The type counts up across both loops: 11kHz8BitMono is the fifth entry, type 8.
            AddAudioFormat(name, type++);
        }
    }
}

// Speak stays enabled throughout; Stop is enabled only while the session speaks.
void SpeechPanel::showSpeakState(bool speaking)
{
    if (m_ui->SpeakBtn)
        m_ui->SpeakBtn->setEnabled(true);
    m_ui->StopBtn->setEnabled(speaking);
}

// Reads whichever of the three text box kinds was given; any other widget, or none, gives empty
// text.
QString SpeechPanel::markedText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_markedBox.data()))
        return line->text();
    if (auto* rich = qobject_cast<QTextEdit*>(m_markedBox.data()))
        return rich->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_markedBox.data()))
        return plain->toPlainText();
    return {};
}

// Start and length are clamped to the text: in a 5-character line, start 3 with length 10 selects
// from 3 to 5.
void SpeechPanel::setSelection(int start, int length, bool focus)
{
    QWidget* box = m_markedBox.data();
    if (!box)
        return;
    start = qMax(0, start);
    length = qMax(0, length);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        const int size = int(line->text().size());
        start = qMin(start, size);
        line->setSelection(start, qMin(length, size - start));
    } else {
        QTextCursor cursor;
        if (auto* rich = qobject_cast<QTextEdit*>(box))
            cursor = rich->textCursor();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
            cursor = plain->textCursor();
        else
            return;
        // characterCount includes the document's closing paragraph separator, hence the minus one.
        const int size = qMax(0, cursor.document()->characterCount() - 1);
        start = qMin(start, size);
        cursor.setPosition(start);
        cursor.setPosition(qMin(start + length, size), QTextCursor::KeepAnchor);
        // textCursor() hands back a copy, so the moved cursor has to be set on the box for the
        // selection to show.
        if (auto* rich = qobject_cast<QTextEdit*>(box))
            rich->setTextCursor(cursor);
        else
            static_cast<QPlainTextEdit*>(box)->setTextCursor(cursor);
    }
    if (focus)
        box->setFocus();
}

void SpeechPanel::SelectSpokenText(qint32 start, qint32 length)
{
    setSelection(start, length, false);
}

// An empty marked box stops Speak even when a text source is set; in the chat server a paused
// voice is resumed instead of speaking anew.
void SpeechPanel::SpeakBtn_Click()
{
    if (markedText().isEmpty())
        return;
    if (m_variant == Variant::ChatServer && m_session.voice() && m_session.isPaused())
        m_session.resume();
    else
        m_session.speak(m_spokenText ? m_spokenText() : markedText());
}

void SpeechPanel::speakText(const QString& text)
{
    if (!text.isEmpty())
        m_session.speak(text);
}

void SpeechPanel::StopBtn_Click()
{
    m_session.stop();
}

void SpeechPanel::VoiceCB_Click()
{
    m_session.selectVoice(m_ui->VoiceCB->currentIndex());
}

void SpeechPanel::AudioOutputCB_Click()
{
    // With only the "no output" entry there is nothing to set.
    if (m_session.setAudioOutput(m_ui->AudioOutputCB->currentIndex()))
        FormatCB_Click();
}

void SpeechPanel::FormatCB_Click()
{
    // The entry's data is its format type from FillAudioFormats; index -1, an empty or cleared
    // list, sends nothing.
    if (m_ui->FormatCB->currentIndex() >= 0)
        m_session.setAudioFormat(m_ui->FormatCB->currentData().toInt());
}

void SpeechPanel::RateSldr_Scroll()
{
    // When actionTriggered fires, sliderPosition already holds where the user's action takes the
    // slider, before value follows.
    m_session.setRate(m_ui->RateSldr->sliderPosition());
}

void SpeechPanel::VolumeSldr_Scroll()
{
    m_session.setVolume(m_ui->VolumeSldr->sliderPosition());
}

void SpeechPanel::onFlagBox(QCheckBox* box, qint32 bit)
{
    // A partly checked box counts as on; the flags are read fresh each time, so only this bit
    // changes.
    m_session.setSpeakFlags(SetFlagBit(box->checkState() == Qt::Unchecked ? 0 : 1, m_session.speakFlags(), bit));
}

// Returns null for a box the layout did not build.
QCheckBox* SpeechPanel::optionBox(Option which) const
{
    switch (which) {
    case Option::FlagsAsync: return m_ui->chkSpFlagAync;
    case Option::PurgeBeforeSpeak: return m_ui->chkSpFlagPurgeBeforeSpeak;
    case Option::SpeakPunctuation: return m_ui->chkSpFlagNLPSpeakPunc;
    case Option::WithSpaces: return m_ui->Wspaces;
    }
    return nullptr;
}

bool SpeechPanel::option(Option which) const
{
    const QCheckBox* box = optionBox(which);
    return box && box->isChecked();
}

void SpeechPanel::setOption(Option which, bool on)
{
    if (QCheckBox* box = optionBox(which))
        box->setChecked(on);
}

int SpeechPanel::rate() const
{
    return m_session.rate();
}

void SpeechPanel::setRate(int rate)
{
    // Uses keepRate, the call the slider's value changes make, not the setRate that user moves
    // send.
    m_session.keepRate(rate);
}

int SpeechPanel::volume() const
{
    return m_session.volume();
}

void SpeechPanel::setVolume(int volume)
{
    m_session.keepVolume(volume);
}

void SpeechPanel::selectVoice(const QString& description)
{
    m_session.selectVoice(description);
}

void SpeechPanel::logVoiceEvent(const QStringList& description)
{
    // Only the chat-server layout reports voice events; the main window drops them.
    if (m_variant == Variant::ChatServer)
        emit voiceEventLogged(description);
}

void SpeechPanel::Voice_StartStream(int stream)
{
    logVoiceEvent({QStringLiteral("StartStream"), QString::number(stream)});
}

void SpeechPanel::Voice_EndStream(int stream)
{
    // At the end of a stream the main window clears the selection, while the chat server selects
    // the whole marked text.
    if (m_variant == Variant::MainWindow)
        SelectSpokenText(0, 0);
    else
        SelectSpokenText(0, qint32(markedText().size()));
    logVoiceEvent({QStringLiteral("EndStream"), QString::number(stream)});
    emit streamEnded();
}

void SpeechPanel::Voice_Word(int stream, int position, int length)
{
    if (m_variant == Variant::MainWindow) {
        // A marker that handles the word stops the default selection; otherwise the word is
        // selected and its box takes the focus.
        if (m_wordMarker && m_wordMarker(stream, position, length))
            return;
        setSelection(position, length, true);
    } else {
        // The chat server selects the word without moving the focus, then logs it.
        setSelection(position, length, false);
        logVoiceEvent(
            {QStringLiteral("Word"), QString::number(stream), QString::number(position), QString::number(length)});
    }
}

void SpeechPanel::Voice_VoiceChange(int stream, const QString& description)
{
    // The voice the stream switched to is selected by its description before the change is logged.
    m_session.selectVoice(description);
    logVoiceEvent({QStringLiteral("VoiceChange"), QString::number(stream), description});
}

} // namespace widgets
