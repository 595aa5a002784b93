#include "shell/ui/placeholders/PendingWindows.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/ui/SplashWindows.h"

#include <QLabel>
#include <QTimer>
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

PendingAutoTranslator::PendingAutoTranslator(platform::AppContext& context) : windows::AutoTranslatorWindow(context)
{
    describePendingWindow(this, QStringLiteral("Chinese Auto Translator"),
                          QStringLiteral("The auto translator will read Chinese text copied to the clipboard "
                                         "aloud, word by word, with pinyin and translation."));
    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    Timer1->start();
    shell::globals().currentTestTable = QStringLiteral("List1");
}

void PendingAutoTranslator::CleanUp()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

void PendingAutoTranslator::setClipboardPoll(bool enabled)
{
    if (enabled)
        Timer1->start();
    else
        Timer1->stop();
}

bool PendingAutoTranslator::clipboardPoll() const
{
    return Timer1->isActive();
}

PendingChatServer::PendingChatServer(platform::AppContext& context) : windows::ChatServerWindow(context)
{
    describePendingWindow(this, QStringLiteral("Brushtalk Server"),
                          QStringLiteral("The chat server will let a teacher run a classroom drawing chat: "
                                         "accept students, relay chat and drawings, and run timed tests."));
}

} // namespace shell
