// How an answer is compared with the open question.
#include "chat/classroom/AnswerScoring.h"

#include <gtest/gtest.h>

using namespace chat::classroom::scoring;

namespace {

TEST(Scoring, PinyinAsALearnerMeansIt)
{
    struct Case {
        QString answer, expected;
        bool right;
    } cases[] = {
        {"nǐ hǎo", "nǐ hǎo", true},
        {"nǐhǎo", "nǐ hǎo", true},              // blanks between syllables
        {" NǏ  HǍO ", "nǐ hǎo", true},          // case and outer blanks
        {"nǐ hăo", "nǐ hǎo", true},             // breve for the tone-3 caron
        {"ni\u030C ha\u0306o", "nǐ hǎo", true}, // combining marks, breve among them
        {"lu\u0308\u0306", "lǚ", true},         // ü with a breve
        {"nǐ hào", "nǐ hǎo", false},            // another tone
        {"ni hao", "nǐ hǎo", false},            // no tone
        {"nǐ hǎo ma", "nǐ hǎo", false},
        {"", "", false}, // nothing asked, nothing right
        {"  ", "nǐ hǎo", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyinMatches(c.answer, c.expected), c.right)
            << c.answer.toStdString() << " / " << c.expected.toStdString();
}

TEST(Scoring, TranslationIsOneOfTheMeanings)
{
    struct Case {
        QString answer, translations;
        bool right;
    } cases[] = {
        {"hello", "hello; hi", true},
        {"Hi ", "hello; hi", true},
        {"HELLO", "Hello", true},
        {"to eat", "to eat, to have a meal; food", true},
        {"food", "to eat, to have a meal; food", true},
        {"hello; hi", "hello; hi", false}, // the whole gloss is no meaning
        {"hell", "hello; hi", false},
        {"", "hello; ; hi", false},
        {"to  eat", "to eat", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translationMatches(c.answer, c.translations), c.right)
            << c.answer.toStdString() << " / " << c.translations.toStdString();
}

TEST(Scoring, ChineseAnswersAreTheirCodeItemsDecoded)
{
    struct Case {
        QString code, characters;
    } cases[] = {
        {"20320:22909:", "\u4F60\u597D"},
        {"20320:22909", "\u4F60"},         // text after the last ":" is no item
        {"-27073:", "\u963F"},             // a signed 16-bit code
        {"&H4F60:&H304:", "\u4F60\u0304"}, // hexadecimal, a tone mark
        {"x:20320:99999:", "\u4F60"},      // items that are no code give nothing
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeCodeItems(c.code), c.characters) << c.code.toStdString();
    EXPECT_TRUE(chineseMatches(u"20320:22909:", u"\u4F60\u597D"));
    EXPECT_FALSE(chineseMatches(u"22909:20320:", u"\u4F60\u597D"));
    EXPECT_FALSE(chineseMatches(u"", u""));
}

} // namespace
