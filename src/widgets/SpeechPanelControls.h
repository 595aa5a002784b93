#pragma once

// The controls of the speech panel, for SpeechPanel's own files only.
#include "widgets/SpeechPanel.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;

namespace widgets {

struct SpeechPanel::Controls {
    QComboBox* VoiceCB = nullptr;
    QComboBox* FormatCB = nullptr;
    QComboBox* AudioOutputCB = nullptr;
    QSlider* RateSldr = nullptr;
    QSlider* VolumeSldr = nullptr;
    QCheckBox* chkSpFlagAync = nullptr;
    QCheckBox* chkSpFlagPurgeBeforeSpeak = nullptr;
    QCheckBox* chkSpFlagNLPSpeakPunc = nullptr; // main window only
    QCheckBox* Wspaces = nullptr;               // main window only
    QAbstractButton* SpeakBtn = nullptr;        // handed in (main window) or "Speakbtn" (chat server)
    QPushButton* StopBtn = nullptr;             // hidden "StopBtn" (main window) or "Stopbtn" (chat server)
};

} // namespace widgets
