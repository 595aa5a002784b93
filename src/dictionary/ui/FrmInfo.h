#pragma once

#include "dictionary/CharacterCard.h"
#include "windows/CharacterCardWindow.h"

#include <QStringList>
#include <memory>

namespace widgets {
class BorderlessSkin;
}

namespace dictionary {

// The character card (FrmInfo): a borderless window with a label for each
// character of the word the last search found and ten value lines for one of
// them; a click on a character label shows that character's values. Dragged
// by its background, closed with its close image, centred on the screen.
class FrmInfo : public windows::CharacterCardWindow {
    Q_OBJECT
public:
    explicit FrmInfo(platform::AppContext& context);
    ~FrmInfo() override;

    void onLoad() override;
    void showWord(const QStringList& found, const platform::Database* characters) override;

    // Clears the ten lines and fills them for one found entry.
    void ShowCharacterInfo(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
    QStringList m_found;
    const platform::Database* m_characters = nullptr;
    widgets::BorderlessSkin* m_skin = nullptr;
};

} // namespace dictionary
