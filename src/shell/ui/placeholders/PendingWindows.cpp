/*
 * Fills a window with one word-wrapped, centred label under the given caption and sizes it to 420
 * by 160; the layout and label are parented to the window.
 */
#include "shell/ui/placeholders/PendingWindows.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

void describePendingWindow(platform::Window* window, const QString& caption, const QString& text)
{
    window->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(text, window);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window->resize(420, 160);
}

} // namespace shell
