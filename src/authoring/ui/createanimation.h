#pragma once

#include "windows/CharacterCaptureWindow.h"

class QLabel;
class QPushButton;

namespace authoring {

// The capture window (createanimation): a borderless window that shows one
// character very large; a capture draws the window into the work folder's
// "0.bmp", the picture the stroke editor's pad is traced over.
class createanimation : public windows::CharacterCaptureWindow {
    Q_OBJECT
public:
    explicit createanimation(platform::AppContext& context);

    void onLoad() override;
    bool captureCharacter(const QString& text) override;

    // Draws the window as shown into the capture file and unloads the window.
    bool cmdCaptureActive_Click(QString* error = nullptr);

    // The font as designed, before CaptureFontName.
    static QString designedFontName() { return QStringLiteral("STSong Std Acro Light"); }

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* TextBox1;
    QPushButton* cmdCaptureActive;
    // NOLINTEND(readability-identifier-naming)

private:
    int m_busy = 0;
};

} // namespace authoring
