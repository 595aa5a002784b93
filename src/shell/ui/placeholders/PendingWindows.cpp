#include "shell/ui/placeholders/PendingWindows.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/ui/SplashWindows.h"
#include "webservice/MissingWordsFile.h"

#include <QLabel>
#include <QListWidget>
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

PendingMissingWords::PendingMissingWords(platform::AppContext& context) : windows::MissingWordsWindow(context)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Words the dictionary could not find. Uploading them and "
                                            "downloading new words will be possible from here."),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    List1 = new QListWidget(this);
    layout->addWidget(List1);
    resize(420, 320);
}

void PendingMissingWords::onLoad()
{
    setWindowTitle(QString::number(FyllLista()));
}

void PendingMissingWords::Adda(const QString& word)
{
    webservice::MissingWordsFile::append(context().folder.path(), word);
}

int PendingMissingWords::FyllLista()
{
    List1->clear();
    QStringList words;
    if (!webservice::MissingWordsFile::read(context().folder.path(), &words))
        return -1;
    List1->addItems(words);
    return List1->count();
}

} // namespace shell
