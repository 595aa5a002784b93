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

// The student's pinyin answer box: a tone digit marks the character
// before the caret when it takes a tone (a e i o u, and y for "ü"), plain
// or already marked; otherwise nothing changes. The digit is never typed.
TEST(ToneMarksTest, AToneDigitMarksTheVowelBeforeTheCaret)
{
    struct Case {
        const char* before; // "|" at the caret
        char digit;
        const char* after;
    };
    const Case cases[] = {
        {"a|", '1', "ā"},     {"ā|", '2', "á"},         {"ny|", '3', "nǚ"},     {"ǚ|", '4', "ǜ"},
        {"ma|n", '1', "mān"}, {"a|bc", '4', "àbc"},     {"xia|o", '2', "xiáo"}, {"ni|hao", '3', "nǐhao"},
        {"x|a", '1', "xa"},   {"nihao|", '3', "nihaǒ"}, {"b|", '1', "b"},       {"A|", '1', "A"},
        {"|ma", '2', "ma"},   {"|", '4', ""},           {"lv|", '4', "lv"},     {"hu|", '5', "hu"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.before);
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        const bool digit = c.digit >= '1' && c.digit <= '4';
        EXPECT_EQ(input::ApplyToneMark(QChar(c.digit), text, caret), digit) << c.before;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.before;
    }
    // Any other key is left to the box.
    QString text = "ma";
    EXPECT_FALSE(input::ApplyToneMark('a', text));
    EXPECT_EQ(text, "ma");
}

// A tone digit after "v" marks the "ü" it stands for, so the tone is never
// lost on a keyboard without "ü".
TEST(ToneMarksTest, ATypedMarkAfterVGoesOnUe)
{
    EXPECT_EQ(input::appendToneMark("lv", 4), QString::fromUtf8("lǜ"));
    EXPECT_EQ(input::appendToneMark("nV", 3), QString::fromUtf8("nÜ") + kBreve); // no precomposed form
    EXPECT_EQ(input::appendToneMark(QString::fromUtf8("lü"), 2), QString::fromUtf8("lǘ"));
    EXPECT_EQ(input::appendToneMark("lve", 4), QString::fromUtf8("lvè"));
}
