#pragma once

#include "chat/common/ui/BoardTab.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace chat::common {

// The board's controls, named as the windows' design names them.
struct BoardTab::Controls {
    // The reading page.
    QListWidget* Lista = nullptr;
    QTextEdit* TxtMsg = nullptr;
    QPushButton* NewMsg = nullptr;
    QPushButton* Replymsg = nullptr;
    QPushButton* RefreshButton = nullptr; // Command5 on the teacher's window, Command7 on the student's
    QLabel* lblBoardWait = nullptr;       // the student's board is on its way
    // The compose page.
    QLabel* headingLabel = nullptr;
    QLineEdit* TxtHeading = nullptr;
    QLineEdit* txtHeadingChinese = nullptr;
    QLineEdit* TxtHeadingPinyin = nullptr;
    QLineEdit* TxtHeadingText = nullptr;
    QPlainTextEdit* TxtMessage = nullptr;
    QLineEdit* TxtChineseMessage = nullptr;
    QLineEdit* TxtMsgPinyin = nullptr;
    QLineEdit* TxtMsgEng = nullptr;
    QPushButton* CmdSubject = nullptr;
    QPushButton* CmdReply = nullptr;
};

} // namespace chat::common
