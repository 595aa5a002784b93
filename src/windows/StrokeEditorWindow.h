#pragma once

#include "platform/ui/Window.h"

#include <QString>
#include <optional>

namespace windows {

// A character picked on a missing-animation list page or in the character
// finder. The picker has already captured the character's picture into the
// program folder's "inkorg/0.bmp"; fields left unset keep what the editor shows.
struct HandedCharacter {
    QString key; // the character's number, the key its upload delivers under
    std::optional<QString> translation;
    std::optional<QString> pinyin;
    std::optional<QString> traditionalRadical;
    std::optional<QString> simplifiedRadical;
};

// The stroke editor (Frmstrokes), as the main window's launcher and the
// windows that pick a character for it reach it.
class StrokeEditorWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    // Loads the captured picture onto the pad, enables "Start stroke", takes
    // the key for the upload and fills the translation, pinyin and radicals.
    // Sends nothing to the service and keeps the traced stroke data.
    virtual void takeCharacter(const HandedCharacter& character) = 0;
};

} // namespace windows
