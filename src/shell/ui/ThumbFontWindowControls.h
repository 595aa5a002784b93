#pragma once

// The controls of a "Thumb font" window, for ThumbFontWindow's own files only.
#include "shell/ui/ThumbFontWindow.h"

#include <QFont>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class ColorSwatch;
}

namespace shell {

struct ThumbFontWindow::Controls {
    QLabel* Label1;
    QLineEdit* TxtChineseFontName;
    QLabel* Label2;
    QLineEdit* TxtChineseFontSize;
    QCheckBox* bold;
    QCheckBox* italic;
    QPushButton* Command1;
    QLabel* Label3;
    widgets::ColorSwatch* color;
    QPushButton* Command2;
    QLabel* Image15;
    QWidget* client; // the area under the menu, tiled with the background picture

    QFont cd1; // the font dialog's font
};

} // namespace shell
