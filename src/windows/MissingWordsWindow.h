#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The missing-words window (Nots), as the main window and the searches reach it.
class MissingWordsWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
    // Appends a word that was not found to the missing-words file.
    virtual void Adda(const QString& word) = 0;
    // Reloads the list from the file; the number of words, or -1 when the
    // file cannot be read.
    virtual int FyllLista() = 0;

signals:
    // The list changed by the window's own hand ("Send", "Erase"): the
    // main window shows the new count.
    void missingCountChanged(int count);
};

} // namespace windows
