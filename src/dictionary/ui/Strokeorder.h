#pragma once

#include "windows/StrokeOrderViewerWindow.h"

#include <memory>

namespace widgets {
class BorderlessSkin;
}

namespace dictionary {

// The stroke-order viewer (Strokeorder): a borderless window that plays the
// stroke order of the character whose "Strokes" button was pressed, from the
// page stored in the character database.
class Strokeorder : public windows::StrokeOrderViewerWindow {
    Q_OBJECT
public:
    explicit Strokeorder(platform::AppContext& context);
    ~Strokeorder() override;

    void onLoad() override;
    // Writes the character's page into "strokes.html" and plays it; an open
    // viewer switches to the new character.
    void Writehtml(const QString& code) override;

private:
    struct Controls;

    // Plays the page, or says plainly why there is nothing to play.
    void showPage(const QString& page, const QString& character);
    // The database could not be opened or read ("opened", "read"): nothing
    // to play, and no page left in the page file.
    void showUnavailable(const QString& character, const QString& failed);

    std::unique_ptr<Controls> m_ui;
    widgets::BorderlessSkin* m_skin = nullptr;
};

} // namespace dictionary
