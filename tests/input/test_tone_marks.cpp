/*
 * Checks three things. PinyinTrans turns tone-numbered syllables into combining marks, and
 * appendToneMark adds a tone to text, precomposed where Unicode has a form. ToneKeys turns a vowel
 * key followed by a digit into the toned vowel.
 */
#include "input/ToneMarks.h"

#include <gtest/gtest.h>

namespace {
const QChar macron(0x304), acute(0x301), breve(0x306), grave(0x300);
}

TEST(PinyinTransTest, MarksTheStandardVowelAndKeepsTheRest)
{
    struct Case { QString numbered, marked; };
    // The mark goes after a or e, after o in "ou", and otherwise after the last vowel, e.g. "liu2"
    // marks u; tone 5 and a syllable without a vowel get none.
    const Case cases[] = {
        {"ni3 hao3", QString("ni") + breve + " ha" + breve + "o"},
        {"Zhong1 guo2", QString("Zho") + macron + "ng guo" + acute},
        {"xue2", QString("xue") + acute},
        {"lu:4", QString("lu") + grave + ":"},
        {"mei2", QString("me") + acute + "i"},
        {"liu2", QString("liu") + acute},
        {"gou3", QString("go") + breve + "u"},
        {"ma5 ma1", QString("ma ma") + macron},
        {"a12", QString("a") + macron},
        {"wo3 men5", QString("wo") + breve + " men"},
        {"hm4", QString("hm")},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::PinyinTrans(c.numbered), c.marked) << c.numbered.toStdString();
}

TEST(ToneMarksTest, TypedMarksArePrecomposedWhereTheyCanBe)
{
    EXPECT_EQ(input::appendToneMark("ma", 3), QString::fromUtf8("mă"));
    EXPECT_EQ(input::appendToneMark("ma", 1), QString::fromUtf8("mā"));
    EXPECT_EQ(input::appendToneMark("n", 1), QString("n") + macron);
    EXPECT_EQ(input::appendToneMark("", 4), QString(grave));
    EXPECT_EQ(input::appendToneMark("ma", 5), "ma");
}

TEST(ToneMarksTest, AVowelKeyThenADigitGivesTheTonedVowel)
{
    input::ToneKeys keys;
    QString text;
    // A key that keyPress uses up is not appended; otherwise it is typed as is.
    auto press = [&](QChar c) {
        if (!keys.keyPress(c, text))
            text += c;
    };
    press('a');
    press('1');
    EXPECT_EQ(text, QString::fromUtf8("ā"));
    press('2');
    EXPECT_EQ(text, QString::fromUtf8("á"));
    // After a consonant or a capital the digit is used up and changes nothing; "y" then 3 gives ǚ,
    // and a digit on empty text is used up too.
    press('b');
    press('1');
    EXPECT_EQ(text, QString::fromUtf8("áb"));
    press('A');
    press('1');
    EXPECT_EQ(text, QString::fromUtf8("ábA"));
    press('y');
    press('3');
    EXPECT_EQ(text, QString::fromUtf8("ábAǚ"));
    QString empty;
    EXPECT_TRUE(keys.keyPress('4', empty));
    EXPECT_EQ(empty, "");
}
