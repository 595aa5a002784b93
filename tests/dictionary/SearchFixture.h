#pragma once

// A small word dictionary and character database for the dictionary tab's
// searches, made from the real schemas in a folder of the test's own.

#include "dictionary/CharacterCode.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "platform/Database.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace searchfixture {

struct Character {
    char16_t unit;
    QString simplified; // code of the simplified form, or ""
    QString radicalStrokes;
    int summa;
    QVariant animation;
    QStringList pinyin;
    QStringList meanings;
};

struct Word {
    qint64 id;
    QString text; // the characters; a word of codes a character row may lack
    QString pinyin;
    QStringList meanings;
};

// Characters beyond these: 60 of 20 strokes from U+9F00 on, for the stroke list's limit.
inline constexpr int kTwentyStrokeCharacters = 60;

inline const std::vector<Character>& characters()
{
    static const std::vector<Character> rows = {
        {u'水', "", "85.0", 4, QStringLiteral("<applet>water</applet>"), {"shui3"}, {"water"}},
        {u'果', "", "75.4", 8, QVariant(), {"guo3"}, {"fruit", "result"}},
        {u'國', "&H56fd", "31.8", 11, QStringLiteral("  "), {"guo2"}, {"country"}},
        {u'国', "", "31.5", 8, QStringLiteral("<applet>guo</applet>"), {"guo2"}, {"country"}},
        {u'中', "", "2.3", 4, QVariant(), {"zhong1", "zhong4"}, {"middle", "center"}},
        {u'丨', "", "2.0", 1, QVariant(), {"gun3"}, {"line"}},
        {u'丰', "", "2.3", 4, QVariant(), {"feng1"}, {"abundant"}},
        {u'八', "", "12.0", 2, QVariant(), {"ba1"}, {"eight"}},
        {u'勹', "", "20.0", 2, QVariant(), {"bao1"}, {"wrap"}},
        {u'你', "", "9.5", 7, QVariant(), {"ni3"}, {"you"}},
        {u'阿', "", "170.5", 7, QVariant(), {"a1"}, {"prefix"}},
        {u'口', "", "30", 3, QStringLiteral("<applet>kou</applet>"), {"kou3"}, {"mouth"}},
        {u'边', "", "162.2", 5, QVariant(), {"bian1"}, {"edge"}},
        {u'千', "", "24.1", 3, QVariant(), {"qian1"}, {"thousand"}},
        {u'丅', "", "1.1", 6, QVariant(), {"xia4"}, {"", "below"}},
    };
    return rows;
}

inline const std::vector<Word>& words()
{
    static const std::vector<Word> rows = {
        {1, "水", "shui3", {"water", "river"}},
        {2, "水果", "shui3 guo3", {"fruit", "fresh fruit"}},
        {3, "中國", "Zhong1 guo2", {"China", "Middle Kingdom"}},
        {4, "你阿", "ni3 a1", {"you there"}},
        {5, "乙水", "yi3 shui3", {"odd water"}},
        {6, "中中中中中中中中中中中中", "zhong1 x12", {"twelve middles"}},
        {7, "水边", "shui3 bian1", {"water's edge", "100% water"}},
        {8, "果", "guo3", {"fruit", "result"}},
        {9, "千", "qian1", {"1000 years"}},
        {10, "口", "kou3", {"mouth"}},
    };
    return rows;
}

// Makes both files in the folder under the program's names.
inline void create(const QString& folder)
{
    QString error;
    const platform::Schema wordSchema = dictionary::wordDictionarySchema();
    const platform::Schema characterSchema = dictionary::characterDatabaseSchema();
    auto wordsDb =
        platform::Database::open(QDir(folder).filePath(dictionary::wordDictionaryFile()), &wordSchema, &error);
    wordsDb->handle().transaction();
    for (const Word& w : words()) {
        wordsDb->run("INSERT INTO chinese VALUES (?, ?, ?)", {w.id, dictionary::wordOf(w.text), w.pinyin});
        for (const QString& m : w.meanings)
            wordsDb->run("INSERT INTO transl VALUES (?, ?)", {w.id, m});
    }
    wordsDb->handle().commit();
    auto charsDb =
        platform::Database::open(QDir(folder).filePath(dictionary::characterDatabaseFile()), &characterSchema, &error);
    qint64 id = 1;
    auto add = [&](const Character& c) {
        charsDb->run("INSERT INTO chinese VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {dictionary::numberOf(c.unit), id, dictionary::codeOf(c.unit), c.simplified, QString(),
                      c.radicalStrokes, c.summa, c.animation});
        for (const QString& p : c.pinyin)
            charsDb->run("INSERT INTO pinyin VALUES (?, ?)", {id, p});
        for (const QString& m : c.meanings)
            charsDb->run("INSERT INTO transl VALUES (?, ?)", {id, m});
        ++id;
    };
    charsDb->handle().transaction();
    for (const Character& c : characters())
        add(c);
    for (int i = 0; i < kTwentyStrokeCharacters; ++i)
        add({char16_t(0x9F00 + i), "", "214.8", 20, QVariant(), {"x"}, {QStringLiteral("m%1").arg(i)}});
    charsDb->handle().commit();
}

// A character's number as text, as the found-characters list keeps it.
inline QString number(char16_t unit)
{
    return QString::number(dictionary::numberOf(unit));
}

// Both files made in a temporary folder of the test's own, and opened.
struct Files {
    Files()
    {
        if (!dir.isValid())
            return;
        create(dir.path());
        words = platform::Database::open(dir.filePath(dictionary::wordDictionaryFile()), nullptr);
        characters = platform::Database::open(dir.filePath(dictionary::characterDatabaseFile()), nullptr);
    }
    bool isOpen() const { return words && characters; }

    QTemporaryDir dir;
    std::unique_ptr<platform::Database> words;
    std::unique_ptr<platform::Database> characters;
};

// The same files as a test fixture that stops when they cannot be made.
class SearchFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_files.isOpen()); }

    Files m_files;
    QTemporaryDir& m_dir = m_files.dir;
    std::unique_ptr<platform::Database>& m_words = m_files.words;
    std::unique_ptr<platform::Database>& m_characters = m_files.characters;
};

} // namespace searchfixture
