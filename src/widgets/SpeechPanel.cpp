#include "widgets/SpeechPanel.h"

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
    auto* l = new QLabel(text, parent);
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
    if (!tip.isEmpty())
        s->setToolTip(tip);
    return s;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

const QString kPreferredVoice = QStringLiteral("Microsoft Simplified Chinese");

} // namespace

SpeechPanel::SpeechPanel(Variant variant, platform::SpeechEngineFactory factory, QWidget* parent)
    : QGroupBox(QStringLiteral("Voice settings"), parent)
    , m_ui(std::make_unique<Controls>())
    , m_variant(variant)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("FrameVoice"));
    if (variant == Variant::MainWindow)
        buildMainWindowFrame();
    else
        buildChatServerFrame();
    connectControls();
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
    connect(m_ui->chkSpFlagAync, &QCheckBox::toggled, this,
            [this] { onFlagBox(m_ui->chkSpFlagAync, platform::SpeakAsync); });
    connect(m_ui->chkSpFlagPurgeBeforeSpeak, &QCheckBox::toggled, this,
            [this] { onFlagBox(m_ui->chkSpFlagPurgeBeforeSpeak, platform::SpeakPurgeBeforeSpeak); });
    if (m_ui->chkSpFlagNLPSpeakPunc)
        connect(m_ui->chkSpFlagNLPSpeakPunc, &QCheckBox::toggled, this,
                [this] { onFlagBox(m_ui->chkSpFlagNLPSpeakPunc, platform::SpeakPunctuation); });
    connect(m_ui->StopBtn, &QPushButton::clicked, this, &SpeechPanel::StopBtn_Click);
}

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

void SpeechPanel::setSpokenText(std::function<QString()> source)
{
    m_spokenText = std::move(source);
}

void SpeechPanel::setWordMarker(std::function<bool(int, int, int)> marker)
{
    m_wordMarker = std::move(marker);
}

bool SpeechPanel::isPreferredVoice(const platform::SpeechVoice& voice)
{
    return voice.description == kPreferredVoice || voice.language == QLatin1String("cmn");
}

QString SpeechPanel::startFailureText(const QString& description)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Error in initialization: ") + crlf + crlf + description + crlf + crlf
           + QStringLiteral("Shutting down.");
}

bool SpeechPanel::start(QString* error)
{
    const bool main = m_variant == Variant::MainWindow;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };

    // 1. The voice.
    QString reason;
    m_voice = m_factory ? m_factory() : nullptr;
    if (!m_voice)
        reason = QStringLiteral("No speech engine is available.");
    else if (!m_voice->initialize(&reason)) {
        if (reason.isEmpty())
            reason = QStringLiteral("The speech engine could not be started.");
        m_voice.reset();
    }
    if (!m_voice && main)
        return fail(reason);
    if (m_voice) {
        connect(m_voice.get(), &platform::SpeechEngine::startStream, this, &SpeechPanel::Voice_StartStream);
        connect(m_voice.get(), &platform::SpeechEngine::endStream, this, &SpeechPanel::Voice_EndStream);
        connect(m_voice.get(), &platform::SpeechEngine::word, this, &SpeechPanel::Voice_Word);
        connect(m_voice.get(), &platform::SpeechEngine::voiceChange, this, &SpeechPanel::Voice_VoiceChange);
    }

    // 2. The installed voices; the first becomes the voice.
    const QList<platform::SpeechVoice> voices = m_voice ? m_voice->voices() : QList<platform::SpeechVoice>();
    for (const auto& v : voices)
        m_ui->VoiceCB->addItem(v.description);
    if (m_ui->VoiceCB->count() > 0)
        m_ui->VoiceCB->setCurrentIndex(0);

    // 3. The formats.
    FillAudioFormats();

    // 4. Rate and volume: the main window gives the stored values to the
    //    voice, the chat server shows the voice's own.
    if (m_voice) {
        if (main) {
            m_voice->setRate(m_ui->RateSldr->value());
            m_voice->setVolume(m_ui->VolumeSldr->value());
        } else {
            m_ui->RateSldr->setValue(m_voice->rate());
            m_ui->VolumeSldr->setValue(m_voice->volume());
        }
    }

    // 5. The best quality.
    m_ui->FormatCB->setCurrentIndex(m_ui->FormatCB->findText(QStringLiteral("48kHz16BitStereo"), Qt::MatchExactly));

    // 6. The sound devices.
    const QStringList outputs = m_voice ? m_voice->audioOutputs() : QStringList();
    if (m_voice && outputs.isEmpty()) {
        m_ui->AudioOutputCB->addItem(main ? QStringLiteral("No audio ouput object available")
                                          : QStringLiteral("No audio output object available"));
        m_ui->AudioOutputCB->setEnabled(false);
    } else {
        m_ui->AudioOutputCB->addItems(outputs);
    }
    if (m_ui->AudioOutputCB->count() > 0)
        m_ui->AudioOutputCB->setCurrentIndex(0);

    // 7. The speak flags start as 11 whatever the boxes show; the chat
    //    server also ticks its two boxes.
    m_speakFlags = kStartFlags;
    emit speakFlagsChanged(m_speakFlags);
    if (!main) {
        m_ui->chkSpFlagAync->setChecked(true);
        m_ui->chkSpFlagPurgeBeforeSpeak->setChecked(true);
    }
    SetSpeakState(false, false);

    // 8. The preferred voice; the last match wins.
    for (int i = 0; i < m_ui->VoiceCB->count() && i < voices.size(); ++i) {
        if (isPreferredVoice(voices.at(i))) {
            m_voice->setVoice(i);
            m_ui->VoiceCB->setCurrentIndex(i);
        }
    }

    // 9. Let pending window events run.
    QCoreApplication::processEvents();

    if (!m_voice)
        return fail(reason);
    return true;
}

void SpeechPanel::release()
{
    if (m_voice)
        disconnect(m_voice.get(), nullptr, this, nullptr);
    m_voice.reset();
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
            AddAudioFormat(name, type++);
        }
    }
}

void SpeechPanel::SetSpeakState(bool speaking, bool paused)
{
    if (m_ui->SpeakBtn)
        m_ui->SpeakBtn->setEnabled(true);
    m_ui->StopBtn->setEnabled(speaking);
    m_speaking = speaking;
    if (m_variant == Variant::MainWindow)
        m_paused = paused;
}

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
        const int size = qMax(0, cursor.document()->characterCount() - 1);
        start = qMin(start, size);
        cursor.setPosition(start);
        cursor.setPosition(qMin(start + length, size), QTextCursor::KeepAnchor);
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

void SpeechPanel::SpeakBtn_Click()
{
    if (markedText().isEmpty())
        return;
    if (!m_voice) {
        SetSpeakState(false, m_paused);
        return;
    }
    if (m_variant == Variant::ChatServer && m_paused) {
        m_voice->resume();
    } else {
        const QString text = m_spokenText ? m_spokenText() : markedText();
        if (m_voice->speak(text, m_speakFlags, nullptr) == 0) {
            SetSpeakState(false, m_paused);
            return;
        }
    }
    SetSpeakState(true, false);
}

void SpeechPanel::speakText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (!m_voice || m_voice->speak(text, m_speakFlags, nullptr) == 0) {
        SetSpeakState(false, m_paused);
        return;
    }
    SetSpeakState(true, false);
}

void SpeechPanel::StopBtn_Click()
{
    if (!m_voice)
        return;
    if (m_voice->speak(QString(), platform::SpeakPurgeBeforeSpeak, nullptr) == 0)
        return;
    SetSpeakState(false, false);
}

void SpeechPanel::VoiceCB_Click()
{
    if (m_voice && m_ui->VoiceCB->currentIndex() >= 0)
        m_voice->setVoice(m_ui->VoiceCB->currentIndex());
}

bool SpeechPanel::hasAudioOutput() const
{
    return m_voice && !m_voice->audioOutputs().isEmpty();
}

void SpeechPanel::AudioOutputCB_Click()
{
    // With only the "no output" entry there is nothing to set.
    if (!m_voice || !m_voice->setAudioOutput(m_ui->AudioOutputCB->currentIndex(), nullptr))
        return;
    FormatCB_Click();
}

void SpeechPanel::FormatCB_Click()
{
    if (!m_voice || m_ui->FormatCB->currentIndex() < 0)
        return;
    m_voice->setAudioFormat(m_ui->FormatCB->currentData().toInt(), nullptr);
}

void SpeechPanel::RateSldr_Scroll()
{
    if (m_voice)
        m_voice->setRate(m_ui->RateSldr->sliderPosition());
}

void SpeechPanel::VolumeSldr_Scroll()
{
    if (m_voice)
        m_voice->setVolume(m_ui->VolumeSldr->sliderPosition());
}

void SpeechPanel::onFlagBox(QCheckBox* box, qint32 bit)
{
    m_speakFlags = SetFlagBit(box->checkState() == Qt::Unchecked ? 0 : 1, m_speakFlags, bit);
    emit speakFlagsChanged(m_speakFlags);
}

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
    return m_ui->RateSldr->value();
}

void SpeechPanel::setRate(int rate)
{
    m_ui->RateSldr->setValue(rate);
}

int SpeechPanel::volume() const
{
    return m_ui->VolumeSldr->value();
}

void SpeechPanel::setVolume(int volume)
{
    m_ui->VolumeSldr->setValue(volume);
}

void SpeechPanel::selectVoice(const QString& description)
{
    QComboBox* list = m_ui->VoiceCB;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == description) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

void SpeechPanel::logVoiceEvent(const QStringList& description)
{
    if (m_variant == Variant::ChatServer)
        emit voiceEventLogged(description);
}

void SpeechPanel::Voice_StartStream(int stream)
{
    SetSpeakState(true, m_paused);
    logVoiceEvent({QStringLiteral("StartStream"), QString::number(stream)});
}

void SpeechPanel::Voice_EndStream(int stream)
{
    if (m_variant == Variant::MainWindow)
        SelectSpokenText(0, 0);
    else
        SelectSpokenText(0, qint32(markedText().size()));
    SetSpeakState(false, m_paused);
    logVoiceEvent({QStringLiteral("EndStream"), QString::number(stream)});
    emit streamEnded();
}

void SpeechPanel::Voice_Word(int stream, int position, int length)
{
    if (m_variant == Variant::MainWindow) {
        if (m_wordMarker && m_wordMarker(stream, position, length))
            return;
        setSelection(position, length, true);
    } else {
        setSelection(position, length, false);
        logVoiceEvent(
            {QStringLiteral("Word"), QString::number(stream), QString::number(position), QString::number(length)});
    }
}

void SpeechPanel::Voice_VoiceChange(int stream, const QString& description)
{
    selectVoice(description);
    logVoiceEvent({QStringLiteral("VoiceChange"), QString::number(stream), description});
}

} // namespace widgets
