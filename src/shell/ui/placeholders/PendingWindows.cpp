#include "shell/ui/placeholders/PendingWindows.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/SplashWindows.h"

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

PendingChatServer::PendingChatServer(platform::AppContext& context) : windows::ChatServerWindow(context)
{
    describePendingWindow(this, QStringLiteral("Brushtalk Server"),
                          QStringLiteral("The chat server will let a teacher run a classroom drawing chat: "
                                         "accept students, relay chat and drawings, and run timed tests."));
}

} // namespace shell
