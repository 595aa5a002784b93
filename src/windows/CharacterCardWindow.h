#pragma once

#include "platform/ui/Window.h"

#include <QStringList>

namespace platform {
class Database;
}

namespace windows {

// The character card (FrmInfo), as the "Dictionary" tab's "Character info"
// reaches it: the characters the last search found (each its number as
// text) and the character database to read their values from.
class CharacterCardWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
    // Builds the row of character labels and shows the first one's values.
    virtual void showWord(const QStringList& found, const platform::Database* characters) = 0;
};

} // namespace windows
