#pragma once

// The controls of the "Translator" tab, for TranslatorTab's own files only.
#include "translator/ui/TranslatorTab.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace translator {

class TilePageView;

struct TranslatorTab::Controls {
    QFrame* OuterPict;
    TilePageView* innerpict;
    QScrollBar* VBar;
    QPushButton* BtnSpeakStop;
    QPushButton* BtnBackward;
    QPushButton* CmdStartManual;
    QPushButton* BtnForward;
    QPushButton* CmdBuild;
    QPushButton* CmdSpeakTrans;
    QPushButton* CmdSpeakAll;
    QPushButton* Command23; // "Save"
    QLineEdit* Txtpinyin;
    QLineEdit* TxtTranslPage;
};

} // namespace translator
