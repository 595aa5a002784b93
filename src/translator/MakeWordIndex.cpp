// velmora-wordindex: the set-up's maker of the word index file beside the
// word dictionary of a program folder, so the program's first reading step
// maps it. Makes the file only when it is missing or was made from other
// databases. Args: <program-folder>
#include "dictionary/DictionaryFiles.h"
#include "platform/Database.h"
#include "translator/WordIndexFile.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velmora-wordindex <program-folder>\n");
        return 2;
    }
    const QDir folder(args[1]);
    QString error;
    const auto words = platform::Database::open(folder.filePath(dictionary::wordDictionaryFile()), nullptr, &error);
    if (!words) {
        std::fprintf(stderr, "velmora-wordindex: %s\n", qPrintable(error));
        return 1;
    }
    const auto characters = platform::Database::open(folder.filePath(dictionary::characterDatabaseFile()), nullptr);
    translator::WordIndexFile::Made made = translator::WordIndexFile::Made::Built;
    const translator::WordIndex index = translator::WordIndexFile::loadOrMake(*words, characters.get(), &made, &error);
    const QString file = translator::WordIndexFile::pathOf(words->path());
    switch (made) {
    case translator::WordIndexFile::Made::Mapped: return 0;
    case translator::WordIndexFile::Made::BuiltAndSaved:
        std::printf("velmora-wordindex: wrote %s (%lld words)\n", qPrintable(file), qlonglong(index.wordCount()));
        return 0;
    case translator::WordIndexFile::Made::Built: break;
    }
    std::fprintf(stderr, "velmora-wordindex: %s not written: %s\n", qPrintable(file), qPrintable(error));
    return 1;
}
