/*
 * Builds the "Voice settings" group and holds the speech engine the window speaks with. The
 * constructor only lays out controls. The engine exists only after start gets one from the
 * factory, and release destroys it, so voice() is null before start, after a failed factory call
 * and after release. Which boxes exist depends on the variant given at construction.
 */
#include "shell/SpeechPanel.h"

#include "platform/TwipsLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

namespace shell {

namespace {

// Makes a caption owned by parent at the given spot with a fixed 700 by 285 size, and returns it
// so a caller can widen a longer caption.
QLabel* label(const QString& text, QWidget* parent, double left, double top)
{
    auto* l = new QLabel(text, parent);
    platform::place(l, left, top, 700, 285);
    return l;
}

} // namespace

SpeechPanel::SpeechPanel(Variant variant, platform::SpeechEngineFactory factory, QWidget* parent)
    : QGroupBox(QStringLiteral("Voice settings"), parent), m_variant(variant), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("FrameVoice"));
    VoiceCB = new QComboBox(this);
    VoiceCB->setObjectName(QStringLiteral("VoiceCB"));
    platform::place(VoiceCB, 840, 330, 2700, 315);
    label(QStringLiteral("Voice"), this, 120, 360);

    FormatCB = new QComboBox(this);
    FormatCB->setObjectName(QStringLiteral("FormatCB"));
    platform::place(FormatCB, 4200, 330, 2820, 315);
    label(QStringLiteral("Format"), this, 3600, 360);

    RateSldr = new QSlider(Qt::Horizontal, this);
    RateSldr->setObjectName(QStringLiteral("RateSldr"));
    // Rate runs from -10 to 10 and starts at 0, the middle.
    RateSldr->setRange(-10, 10);
    RateSldr->setToolTip(QStringLiteral("Changes voice playback rate"));
    platform::place(RateSldr, 840, 720, 2700, 285);
    label(QStringLiteral("Rate"), this, 120, 720);

    AudioOutputCB = new QComboBox(this);
    AudioOutputCB->setObjectName(QStringLiteral("AudioOutputCB"));
    platform::place(AudioOutputCB, 4200, 690, 2820, 315);
    // The shared caption size is too narrow for this longer text, so its width is set to 1150
    // converted to pixels for this widget.
    label(QStringLiteral("Audio Output"), this, 3000, 720)->setFixedWidth(platform::twipsToPixels(this, 1150));

    VolumeSldr = new QSlider(Qt::Horizontal, this);
    VolumeSldr->setObjectName(QStringLiteral("VolumeSldr"));
    VolumeSldr->setRange(0, 100);
    VolumeSldr->setValue(100);
    VolumeSldr->setToolTip(QStringLiteral("Changes voice playback volume"));
    platform::place(VolumeSldr, 840, 1080, 2700, 285);
    label(QStringLiteral("Volume"), this, 120, 1080);

    chkSpFlagAync = new QCheckBox(QStringLiteral("FlagsAsync"), this);
    chkSpFlagAync->setObjectName(QStringLiteral("chkSpFlagAync"));
    chkSpFlagAync->setChecked(true);
    platform::place(chkSpFlagAync, 120, 1440, 1600, 285);

    chkSpFlagPurgeBeforeSpeak = new QCheckBox(QStringLiteral("PurgeBeforeSpeak"), this);
    chkSpFlagPurgeBeforeSpeak->setObjectName(QStringLiteral("chkSpFlagPurgeBeforeSpeak"));
    chkSpFlagPurgeBeforeSpeak->setChecked(true);
    platform::place(chkSpFlagPurgeBeforeSpeak, 1800, 1440, 1850, 285);

    // Only the MainWindow variant gets these two boxes; for ChatServer both pointers stay nullptr,
    // so code that reads them must check.
    if (variant == Variant::MainWindow) {
        chkSpFlagNLPSpeakPunc = new QCheckBox(QStringLiteral("SpeakPuncuations"), this);
        chkSpFlagNLPSpeakPunc->setObjectName(QStringLiteral("chkSpFlagNLPSpeakPunc"));
        platform::place(chkSpFlagNLPSpeakPunc, 3720, 1440, 1950, 285);

        Wspaces = new QCheckBox(QStringLiteral("With spaces"), this);
        Wspaces->setObjectName(QStringLiteral("Wspaces"));
        platform::place(Wspaces, 5760, 1440, 1400, 285);
    }
}

SpeechPanel::~SpeechPanel() = default;

bool SpeechPanel::start(QString* error)
{
    // An empty factory and a factory that yields no engine end the same way, with the same
    // message.
    if (!m_factory) {
        if (error)
            *error = QStringLiteral("No speech engine is available.");
        return false;
    }
    // Assigning destroys any engine from an earlier start before the new one is kept.
    m_voice = m_factory();
    if (!m_voice) {
        if (error)
            *error = QStringLiteral("No speech engine is available.");
        return false;
    }
    // The result is the engine's own setup result; on failure the engine is still kept.
    return m_voice->initialize(error);
}

void SpeechPanel::release()
{
    m_voice.reset();
}

} // namespace shell
