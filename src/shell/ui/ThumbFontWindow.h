#pragma once

#include "platform/ui/Window.h"
#include "shell/ThumbSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class ColorSwatch;
}

namespace shell {

// A "Thumb font" window: one Chinese display font and one colour kept in
// "settings.mdb". `Thumb` edits the plain columns, `Thumb2` those ending in "2".
class ThumbFontWindow : public platform::Window {
    Q_OBJECT
public:
    ThumbFontWindow(platform::AppContext& context, ThumbSettings::Set set, const QString& exitCaption);

    void onLoad() override;

    // "Choose Chinese Font settings" and "Choose color".
    void chooseFont();
    void chooseColor();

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
    QWidget* client;

    QFont cd1; // the font dialog's font

private:
    ThumbSettings::Set m_set;
};

class Thumb : public ThumbFontWindow {
    Q_OBJECT
public:
    explicit Thumb(platform::AppContext& context);
};

class Thumb2 : public ThumbFontWindow {
    Q_OBJECT
public:
    explicit Thumb2(platform::AppContext& context);
};

} // namespace shell
