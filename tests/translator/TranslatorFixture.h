#pragma once

// A small word dictionary, character database and study-list file made from
// the real schemas in a folder of the test's own, with the page translator's
// cases: a ten-character word beside an eleven-character one, a character
// with two readings, a word with two that share a meaning, simplified and
// traditional forms, a character only the
// character database knows, and one neither knows (乙). Like the shipped
// dictionary, the word dictionary spells every word in traditional characters.

#include "dictionary/CharacterCode.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "platform/ClipboardContent.h"
#include "platform/Database.h"
#include "platform/SpeechEngine.h"
#include "translator/PageTranslator.h"
#include "translator/WordIndex.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace translatorfixture {

struct Character {
    char16_t unit;
    char16_t simplified = 0;  // its simplified form, where another character
    char16_t traditional = 0; // its traditional form, where another character
    QStringList pinyin;
    QStringList meanings;
};

struct Word {
    QString text;
    QString pinyin;
    QStringList meanings;
};

inline const std::vector<Character>& characters()
{
    static const std::vector<Character> rows = {
        {u'中', 0, 0, {"zhong1"}, {"middle"}},
        {u'文', 0, 0, {"wen2"}, {"script"}},
        {u'国', 0, u'國', {"guo2"}, {"country"}},
        {u'國', u'国', 0, {"guo2"}, {"country (trad.)"}},
        {u'大', 0, 0, {"da4"}, {"big"}},
        {u'人', 0, 0, {"ren2"}, {"person"}},
        {u'好', 0, 0, {"hao3", "hao4"}, {"good", "well", "fine"}},
        {u'阿', 0, 0, {"a1"}, {"prefix"}},
        {u'丁', 0, 0, {"ding1"}, {"nail"}},
        {u'一', 0, 0, {"yi1"}, {"one"}},
        {u'二', 0, 0, {"er4"}, {"two"}},
        {u'三', 0, 0, {"san1"}, {"three"}},
        {u'四', 0, 0, {"si4"}, {"four"}},
        {u'五', 0, 0, {"wu3"}, {"five"}},
        {u'六', 0, 0, {"liu4"}, {"six"}},
        {u'七', 0, 0, {"qi1"}, {"seven"}},
        {u'八', 0, 0, {"ba1"}, {"eight"}},
        {u'九', 0, 0, {"jiu3"}, {"nine"}},
        {u'十', 0, 0, {"shi2"}, {"ten"}},
        {u'我', 0, 0, {"wo3"}, {"I"}},
        {u'们', 0, u'們', {"men5"}, {"plural"}},
        {u'們', u'们', 0, {"men5"}, {"plural (trad.)"}},
        {u'学', 0, u'學', {"xue2"}, {"study"}},
        {u'學', u'学', 0, {"xue2"}, {"study (trad.)"}},
        {u'习', 0, u'習', {"xi2"}, {"practice"}},
        {u'習', u'习', 0, {"xi2"}, {"practice (trad.)"}},
        // Rows without readings, as the shipped database has them for
        // punctuation and digits; "。" and "；" have no row at all.
        {u'，', 0, 0, {}, {}},
        {u'1', 0, 0, {}, {}},
    };
    return rows;
}

inline const std::vector<Word>& words()
{
    static const std::vector<Word> rows = {
        {"中文", "Zhong1 wen2", {"Chinese", "written Chinese"}},
        {"中國", "Zhong1 guo2", {"China"}},
        {"我們", "wo3 men5", {"we"}},
        {"學習", "xue2 xi2", {"to learn"}},
        {"大人", "da4 ren2", {"adult"}},
        {"大人", "dai4 ren2", {"Your Excellency"}},
        {"好", "hao3 (word)", {"good (word)"}},
        {"們", "men5 (word)", {"plural (word)"}},
        {"丁", "ding1", {}}, // no translation: never shown
        {"一二", "yi1 er4", {"one two"}},
        {"一二", "yi1 er4 (2)", {"one two", "a few"}}, // a second reading that shares a meaning
        {"一二三四五六七八九十", "yi1 ... shi2", {"ten digits"}},
        {"一二三四五六七八九十一", "yi1 ... yi1", {"eleven digits"}},
        {"阿大", "a1 da4", {"big brother"}},
    };
    return rows;
}

struct Files {
    Files()
    {
        const platform::Schema wordSchema = dictionary::wordDictionarySchema();
        const platform::Schema characterSchema = dictionary::characterDatabaseSchema();
        const platform::Schema listSchema = dictionary::studyListSchema();
        words = platform::Database::open(dir.filePath(dictionary::wordDictionaryFile()), &wordSchema);
        characters = platform::Database::open(dir.filePath(dictionary::characterDatabaseFile()), &characterSchema);
        lists = platform::Database::open(dir.filePath(dictionary::studyListFile()), &listSchema);
        qint64 id = 1;
        for (const Word& w : translatorfixture::words()) {
            words->run("INSERT INTO chinese VALUES (?, ?, ?)", {id, dictionary::wordOf(w.text), w.pinyin});
            for (const QString& m : w.meanings)
                words->run("INSERT INTO transl VALUES (?, ?)", {id, m});
            ++id;
        }
        id = 1;
        for (const Character& c : translatorfixture::characters()) {
            // Upper-case digits here, lower case in the word dictionary: codes match either way.
            auto code = [](char16_t unit) {
                return unit ? QStringLiteral("&H") + dictionary::codeOf(unit).mid(2).toUpper() : QString();
            };
            characters->run("INSERT INTO chinese VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            {dictionary::numberOf(c.unit), id, code(c.unit), code(c.simplified), code(c.traditional),
                             QString("1.0"), 1, QVariant()});
            for (const QString& p : c.pinyin)
                characters->run("INSERT INTO pinyin VALUES (?, ?)", {id, p});
            for (const QString& m : c.meanings)
                characters->run("INSERT INTO transl VALUES (?, ?)", {id, m});
            ++id;
        }
        index = translator::WordIndex::build(*words, characters.get());
    }

    translator::TranslatorData data() const { return {&index, words.get(), characters.get(), lists.get()}; }

    QTemporaryDir dir;
    std::unique_ptr<platform::Database> words, characters, lists;
    translator::WordIndex index;
};

// A voice that takes every text and never speaks.
class QuietVoice : public platform::SpeechEngine {
public:
    bool initialize(QString*) override { return true; }
    int speak(const QString&, int, QString*) override { return ++streams; }
    int streams = 0;
};

// The rich text the clipboard watcher makes from plain text.
inline QByteArray rtfOf(const QString& text)
{
    return platform::bareRtfOf(text);
}

inline QString number(char16_t unit)
{
    return QString::number(dictionary::numberOf(unit));
}

// The characters of the tiles marked red.
inline QString marked(const translator::TilePage& page)
{
    QString text;
    for (const int i : page.marked())
        text += page.captionAt(i);
    return text;
}

} // namespace translatorfixture
