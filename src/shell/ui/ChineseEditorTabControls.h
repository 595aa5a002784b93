#pragma once

// The controls of the "Chinese editor" tab, for ChineseEditorTab's own files only.
#include "shell/ui/ChineseEditorTab.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace shell {

struct ChineseEditorTab::Controls {
    QLabel* KinaLabel;
    QPlainTextEdit* TextBox3; // the document
    QLineEdit* Txtenter;      // "Chinese"
    QLineEdit* TextBox9;      // "Pinyin"
    QLineEdit* Text1;         // "English"
};

} // namespace shell
