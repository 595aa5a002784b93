#pragma once

#include "platform/SpeechEngine.h"

#include <QGroupBox>
#include <memory>

class QCheckBox;
class QComboBox;
class QSlider;

// The text-to-speech settings of a window that owns a voice: the frame
// "Voice settings" with the voice, format and output lists, rate and volume,
// and the speak-flag boxes. The main window has the full panel; the chat
// server a copy without the punctuation box.
namespace shell {

class SpeechPanel : public QGroupBox {
    Q_OBJECT
public:
    enum class Variant { MainWindow, ChatServer };

    SpeechPanel(Variant variant, platform::SpeechEngineFactory factory, QWidget* parent = nullptr);
    ~SpeechPanel() override;

    // Creates the voice and fills the lists. False, with the reason, when
    // the voice cannot be created or set up.
    bool start(QString* error);
    // Lets the voice go (the window unloads).
    void release();

    platform::SpeechEngine* voice() const { return m_voice.get(); }
    Variant variant() const { return m_variant; }

    QComboBox* VoiceCB = nullptr;
    QComboBox* FormatCB = nullptr;
    QComboBox* AudioOutputCB = nullptr;
    QSlider* RateSldr = nullptr;
    QSlider* VolumeSldr = nullptr;
    QCheckBox* chkSpFlagAync = nullptr;
    QCheckBox* chkSpFlagPurgeBeforeSpeak = nullptr;
    QCheckBox* chkSpFlagNLPSpeakPunc = nullptr; // main window only
    QCheckBox* Wspaces = nullptr;               // main window only

private:
    Variant m_variant;
    platform::SpeechEngineFactory m_factory;
    std::unique_ptr<platform::SpeechEngine> m_voice;
};

} // namespace shell
