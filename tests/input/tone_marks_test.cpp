#include "input/ToneMarks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {
const QChar kMacron(0x304), kAcute(0x301), kBreve(0x306), kGrave(0x300);

// "\uXXXX" in the table stands for that character.
QString unescaped(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral(R"(\\u([0-9A-Fa-f]{4}))"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}
} // namespace

// The table is shared with the study-list builder, which must give the same.
TEST(PinyinTransTest, FollowsTheSharedTableOfCases)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_TREE "/tests/input/tone_marks.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    int cases = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList columns = line.split(u'\t');
        ASSERT_EQ(columns.size(), 2) << line.toStdString();
        EXPECT_EQ(input::PinyinTrans(columns[0]), unescaped(columns[1])) << columns[0].toStdString();
        ++cases;
    }
    EXPECT_GT(cases, 0) << "no cases read";
    EXPECT_EQ(input::PinyinTrans(""), "");
}

TEST(PinyinTransTest, MarksAreTheCombiningCharactersOfEachTone)
{
    EXPECT_EQ(input::PinyinTrans("ma1 ma2 ma3 ma4"),
              QString("ma") + kMacron + " ma" + kAcute + " ma" + kBreve + " ma" + kGrave);
}

TEST(ToneMarksTest, TypedMarksArePrecomposedWhereTheyCanBe)
{
    EXPECT_EQ(input::appendToneMark("ma", 3), QString::fromUtf8("mă"));
    EXPECT_EQ(input::appendToneMark("ma", 1), QString::fromUtf8("mā"));
    EXPECT_EQ(input::appendToneMark("n", 1), QString("n") + kMacron);
    EXPECT_EQ(input::appendToneMark("", 4), QString(kGrave));
    EXPECT_EQ(input::appendToneMark("ma", 5), "ma");
}

TEST(ToneMarksTest, AVowelKeyThenADigitGivesTheTonedVowel)
{
    input::ToneKeys keys;
    QString text;
    auto press = [&](QChar c) {
        if (!keys.keyPress(c, text))
            text += c;
    };
    press('a');
    press('1');
    EXPECT_EQ(text, QString::fromUtf8("ā"));
    press('2');
    EXPECT_EQ(text, QString::fromUtf8("á"));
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

// The mark goes on the vowel just typed before the caret, wherever the caret
// stands, and the letters after it stay.
TEST(ToneMarksTest, TheDigitMarksTheVowelBeforeTheCaret)
{
    struct Case {
        const char* before; // text with the vowel typed, "|" at the caret
        char digit;
        const char* after;
    };
    const Case cases[] = {
        {"ma|n", '1', "mān"},
        {"a|bc", '4', "àbc"},
        {"ny|", '3', "nǚ"},
        {"xia|o", '2', "xiáo"},
    };
    for (const Case& c : cases) {
        input::ToneKeys keys;
        QString text = QString::fromUtf8(c.before);
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        keys.keyPress(text.at(caret - 1), text, caret); // the vowel key
        EXPECT_TRUE(keys.keyPress(QChar(c.digit), text, caret)) << c.before;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.before;
    }
}
