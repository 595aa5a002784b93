// What a copied text is searched as in the "Auto Lookup" file, word by word:
// the same table of copies over a small fixture with the shape of the
// shipped files and over the shipped files themselves (skipped where the
// set-up has not made them), looking at the line a learner sees first.
#include "dictionary/CedictSearch.h"
#include "dictionary/LongestLine.h"
#include "dictionary/WordForms.h"
#include "dictionary/WordFormsFixture.h"
#include "platform/Big5.h"
#include "platform/Database.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using dictionary::CedictSearch;
using dictionary::WordForms;

namespace {

struct Sources {
    const platform::Database* words = nullptr;
    const platform::Database* characters = nullptr;
    QString cedict;
};

// The lines found, as shown.
QStringList linesOf(const dictionary::CedictOutcome& outcome)
{
    return platform::fromBig5(outcome.result).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A line's headword and reading: "頭髮 [tou2 fa5]".
QString entryOf(const QString& line)
{
    return line.left(line.indexOf(QLatin1Char(']')) + 1);
}

void searchesFindWhatTheCopyMeans(const Sources& s)
{
    const WordForms forms(s.words, s.characters);
    struct Case {
        QString copied;
        QString first;      // the first line shown
        QStringList also;   // lines shown further down
        QStringList absent; // headwords of lines never shown
    };
    const std::vector<Case> cases = {
        // The spelling depends on the word.
        {"面包", "麵包 [mian4 bao1]", {}, {}},
        {"面条", "麵條 [mian4 tiao2]", {}, {}},
        {"里面", "裡面 [li3 mian4]", {}, {}},
        {"制造", "製造 [zhi4 zao4]", {}, {}},
        {"干部", "幹部 [gan4 bu4]", {}, {}},
        {"干活", "幹活 [gan4 huo2]", {}, {}},
        {"头发", "頭髮 [tou2 fa5]", {}, {"頭發"}},
        {"理发", "理髮 [li3 fa4]", {}, {"理發"}},
        {"复杂", "複雜 [fu4 za2]", {}, {}},
        // Mixed and traditional copies find what they spell.
        {"头髮", "頭髮 [tou2 fa5]", {}, {}},
        {"頭髮", "頭髮 [tou2 fa5]", {}, {}},
        // Right as copied, or found today: still found.
        {"皇后", "皇后 [huang2 hou4]", {}, {}},
        {"若干", "若干 [ruo4 gan1]", {}, {"若乾", "若幹"}},
        {"学习", "學習 [xue2 xi2]", {}, {}},
        {"公里", "公里 [gong1 li3]", {}, {"公裡"}},
        {"干净", "乾淨 [gan1 jing4]", {}, {}},
        // Words whose characters keep their form are not turned into others.
        {"制度", "制度 [zhi4 du4]", {}, {"製度"}},
        {"面试", "面試 [mian4 shi4]", {}, {"麵試"}},
        // A character alone: the headword lines of each of its forms, the
        // commonest first; its own stay.
        {"后", "後 [hou4]", {"后 [hou4]", "后 [Hou4]"}, {}},
        {"干", "幹 [gan4]", {"干 [gan1]", "乾 [gan1]"}, {}},
        {"台", "臺 [tai2]", {"台 [tai2]"}, {}},
        {"面", "面 [mian4]", {"麵 [mian4]"}, {}},
        {"发", "發 [fa1]", {"髮 [fa4]"}, {}},
        {"只", "只 [zhi3]", {"只 [zhi1]", "隻 [zhi1]"}, {}},
        {"里", "裡 [li3]", {"里 [li3]"}, {}},
        // A word with two stored spellings, copied alone: each, commonest first.
        {"下面", "下面 [xia4 mian4]", {"下麵 [xia4 mian4]"}, {}},
        {"复习", "復習 [fu4 xi2]", {"複習 [fu4 xi2]"}, {}},
        // Simplified forms that only CC-CEDICT's words give.
        {"周末", "週末 [zhou1 mo4]", {"南方周末 [Nan2 fang1 Zhou1 mo4]"}, {}},
        {"旅游", "旅遊 [lu:3 you2]", {}, {}},
        // Their own simplified forms and another's.
        {"游泳", "游泳 [you2 yong3]", {}, {"遊泳"}},
        {"周", "周 [zhou1]", {"周 [Zhou1]", "週 [zhou1]"}, {}},
        {"游", "遊 [you2]", {"游 [you2]", "游 [You2]"}, {}},
        // Some words keep 昇.
        {"毕昇", "畢昇 [Bi4 Sheng1]", {}, {}},
        // 么 is a simplified form already, though CC-CEDICT writes 幺 for it.
        {"什么", "什麼 [shen2 me5]", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        const auto outcome = CedictSearch::run(s.cedict, CedictSearch::query(c.copied, &forms));
        const QStringList lines = linesOf(outcome);
        ASSERT_FALSE(lines.isEmpty()) << outcome.box.toStdString();
        EXPECT_EQ(entryOf(lines.front()), c.first);
        QStringList entries;
        for (const QString& line : lines)
            entries << entryOf(line);
        for (const QString& entry : c.also)
            EXPECT_TRUE(entries.contains(entry)) << entry.toStdString();
        for (const QString& headword : c.absent)
            for (const QString& line : lines)
                EXPECT_FALSE(line.startsWith(headword + ' ')) << line.toStdString();
    }
}

void longerCopiesTakeTheCommonestSpellingOfEachWord(const Sources& s)
{
    const WordForms forms(s.words, s.characters);
    struct Case {
        QString copied;
        QString traditional;
    };
    const std::vector<Case> cases = {
        {"他理发了", "他理髮了"}, {"头发里面", "頭髮裡面"}, {"我复习面包", "我復習麵包"},
        {"干部干活", "幹部幹活"}, {"学习制度", "學習制度"}, {"面试后", "面試後"}, // no word covers 后: its usual form
        {"他面", "他面"}, // no word covers 面, which has no usual form of its own
        {"周末旅游", "週末旅遊"}, {"什么游泳", "什麼游泳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        const dictionary::Spellings spellings = forms.of(c.copied);
        EXPECT_FALSE(spellings.wholeWord);
        EXPECT_EQ(spellings.forms, QStringList{c.traditional});
    }
}

void aCharacterAloneHasEachOfItsForms(const Sources& s)
{
    const WordForms forms(s.words, s.characters);
    struct Case {
        QString copied;
        QStringList forms; // commonest first; none: it is its own traditional form
    };
    const std::vector<Case> cases = {
        {"周", {"周", "週"}}, {"游", {"遊", "游"}}, {"升", {}}, // some words keep 昇: it is no form of 升
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        EXPECT_EQ(forms.of(c.copied).forms, c.forms);
    }
}

} // namespace

TEST(WordForms, FixtureWithTheShapeOfTheShippedFiles)
{
    wordformsfixture::Files files;
    ASSERT_TRUE(files.words && files.characters);
    const Sources sources{files.words.get(), files.characters.get(), files.cedictPath()};
    searchesFindWhatTheCopyMeans(sources);
    longerCopiesTakeTheCommonestSpellingOfEachWord(sources);
    aCharacterAloneHasEachOfItsForms(sources);
}

TEST(WordForms, ShippedFiles)
{
    const QDir bin(QStringLiteral(VELMORA_BUILD_TREE "/bin"));
    const QString cedict = bin.filePath(dictionary::cedictFile());
    const QString words = bin.filePath(dictionary::wordDictionaryFile());
    const QString characters = bin.filePath(dictionary::characterDatabaseFile());
    if (!QFile::exists(cedict) || !QFile::exists(words) || !QFile::exists(characters))
        GTEST_SKIP() << "the set-up has not made the dictionary files in " << bin.path().toStdString();
    const auto wordDb = platform::Database::open(words, nullptr);
    const auto characterDb = platform::Database::open(characters, nullptr);
    ASSERT_TRUE(wordDb && characterDb);
    const Sources sources{wordDb.get(), characterDb.get(), cedict};
    searchesFindWhatTheCopyMeans(sources);
    longerCopiesTakeTheCommonestSpellingOfEachWord(sources);
    aCharacterAloneHasEachOfItsForms(sources);
}

TEST(WordForms, WithoutTheWordsEachCharacterTakesItsUsualForm)
{
    wordformsfixture::Files files;
    ASSERT_TRUE(files.characters);
    const WordForms charactersOnly(nullptr, files.characters.get());
    EXPECT_EQ(charactersOnly.of("头发").forms, QStringList{"頭發"});
    EXPECT_EQ(charactersOnly.of("后").forms, (QStringList{"后", "後"})); // as copied first: nothing ranks them
    const WordForms nothing(files.words.get(), nullptr);
    EXPECT_TRUE(nothing.of("头发").forms.isEmpty());
    // Text without other forms asks the word dictionary nothing.
    EXPECT_TRUE(WordForms(files.words.get(), files.characters.get()).of("water 頭").forms.isEmpty());
}

// A copy longer than the file's longest line can never be found: it is
// spelled character by character, without a look at the word dictionary.
TEST(WordForms, ACopyLongerThanAnyLineIsSpelledCharacterByCharacter)
{
    wordformsfixture::Files files;
    ASSERT_TRUE(files.words && files.characters);
    const WordForms forms(files.words.get(), files.characters.get());
    const qsizetype longest = dictionary::LongestLine::measure(files.cedictPath());
    ASSERT_GT(longest, 8);
    // 头发 takes four bytes of Big5 once spelled.
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "as long as the longest line" : "a word longer");
        const qsizetype words = longest / 4 + (fits ? 0 : 1);
        const auto query = CedictSearch::query(QString("头发").repeated(words), &forms, longest);
        const QString spelled = QString(fits ? "頭髮" : "頭發").repeated(words);
        EXPECT_EQ(query.texts, std::vector<QByteArray>{platform::toBig5(spelled)});
    }
    EXPECT_EQ(forms.eachCharacter("头发 water").forms, QStringList{"頭發 water"});
    EXPECT_TRUE(forms.eachCharacter("water").forms.isEmpty());
    // Without the file nothing can be found: nothing is spelled word by word.
    EXPECT_EQ(CedictSearch::query("头发", &forms, -1).texts, std::vector<QByteArray>{platform::toBig5("頭發")});
}
