#pragma once

#include "windows/CharacterCaptureWindow.h"

#include <memory>

namespace authoring {

// The capture window (createanimation): a borderless window that shows one
// character very large; a capture draws the window into the work folder's
// "0.bmp", the picture the stroke editor's pad is traced over.
class createanimation : public windows::CharacterCaptureWindow {
    Q_OBJECT
public:
    explicit createanimation(platform::AppContext& context);
    ~createanimation() override;

    void onLoad() override;
    bool captureCharacter(const QString& text) override;

    // Draws the window as shown into the capture file and unloads the window.
    bool cmdCaptureActive_Click(QString* error = nullptr);

    // The font as designed, before CaptureFontName.
    static QString designedFontName() { return QStringLiteral("STSong Std Acro Light"); }

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    int m_busy = 0;
};

} // namespace authoring
