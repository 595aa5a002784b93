#pragma once

// The controls of the auto translator, for frmkina's own files only.
#include "translator/ui/frmkina.h"

class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace translator {

class TilePageView;

struct frmkina::Controls {
    QFrame* OuterPict;
    TilePageView* innerpict;
    QScrollBar* VBar;
    QLineEdit* Txtpinyin;
    QLineEdit* TxtTranslPage;
    QLineEdit* TextBox100; // hidden, holds the spoken selection
    // The caption labels that act as buttons.
    QLabel* CmdBuild;
    QLabel* CmdSpeakTrans;
    QLabel* CmdSpeakAll;
    QLabel* BtnSpeakStop;
    QLabel* CmdStartManual;
    QLabel* BtnForward;
    QLabel* Label2; // "Save entry"
};

} // namespace translator
